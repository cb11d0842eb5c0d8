set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(linux_triple riscv64-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/linux-cross.cmake)
