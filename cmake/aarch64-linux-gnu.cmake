# Cross build for 64-bit ARM Linux (arm64) with Debian's g++-aarch64-linux-gnu;
# the tests run under qemu-aarch64.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(WUG_CROSS_TRIPLE aarch64-linux-gnu)
set(WUG_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
