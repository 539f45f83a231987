# What both ARM toolchain files share: Debian's cross compiler for
# WUG_CROSS_TRIPLE, its folder as the only place to find the target's
# libraries and headers, and qemu-user (WUG_CROSS_QEMU) to run the tests,
# which finds the target's C library and loader in that folder.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_LIBRARY_ARCHITECTURE ${WUG_CROSS_TRIPLE})
set(CMAKE_C_COMPILER ${WUG_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${WUG_CROSS_TRIPLE}-g++)
set(CMAKE_FIND_ROOT_PATH /usr/${WUG_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_CROSSCOMPILING_EMULATOR /usr/bin/${WUG_CROSS_QEMU} -L /usr/${WUG_CROSS_TRIPLE})
