set(CMAKE_SYSTEM_PROCESSOR ppc64le)
set(linux_triple powerpc64le-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
