set(CMAKE_SYSTEM_PROCESSOR i686)
set(linux_triple i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
