set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(linux_triple arm-linux-gnueabihf)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
