# Cross-building for Linux with Debian's cross compilers (g++-<triple>);
# linux_triple names the target, as set by linux-aarch64.cmake and the files
# beside it. The target's C library lives under /usr/<triple>.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_CXX_COMPILER ${linux_triple}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${linux_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
