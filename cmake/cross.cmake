# The toolchain file of every cross build: MOCKTEST_TARGET is the target
# triple of a line of cmake/targets.cmake, whose cross compiler is
# installed as TRIPLE-g++, such as Debian's g++-aarch64-linux-gnu or
# mingw-w64's g++-mingw-w64-x86-64. The target's own headers and libraries
# live under /usr/TRIPLE.
if(NOT MOCKTEST_TARGET)
	message(FATAL_ERROR "cross.cmake: set MOCKTEST_TARGET to a target triple")
endif()
# The compiler checks read this file again, in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MOCKTEST_TARGET)
include(${CMAKE_CURRENT_LIST_DIR}/targets.cmake)
mocktest_target_of(${MOCKTEST_TARGET} target)
if(target_system STREQUAL "windows")
	set(CMAKE_SYSTEM_NAME Windows)
	set(CMAKE_RC_COMPILER ${MOCKTEST_TARGET}-windres)
else()
	set(CMAKE_SYSTEM_NAME Linux)
endif()
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${MOCKTEST_TARGET})
set(CMAKE_CXX_COMPILER ${MOCKTEST_TARGET}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${MOCKTEST_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
