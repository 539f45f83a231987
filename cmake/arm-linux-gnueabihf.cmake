# Cross build for 32-bit ARM Linux with hardware floating point (armhf) with
# Debian's g++-arm-linux-gnueabihf; the tests run under qemu-arm.
set(CMAKE_SYSTEM_PROCESSOR armv7l)
set(WUG_CROSS_TRIPLE arm-linux-gnueabihf)
set(WUG_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
