# The toolchain file of every cross build: MOCKTEST_TARGET is the target
# triple of a cross compiler installed as TRIPLE-g++, such as Debian's
# g++-aarch64-linux-gnu or mingw-w64's g++-mingw-w64-x86-64. The target's
# own headers and libraries live under /usr/TRIPLE.
if(NOT MOCKTEST_TARGET)
	message(FATAL_ERROR "cross.cmake: set MOCKTEST_TARGET to a target triple")
endif()
# The compiler checks read this file again, in projects of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES MOCKTEST_TARGET)
if(MOCKTEST_TARGET MATCHES "-mingw32$")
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
