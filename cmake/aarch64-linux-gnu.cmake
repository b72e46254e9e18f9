# Cross-compiles the tools and their tests for 64-bit ARM Linux with Debian's
# g++-aarch64-linux-gnu; the tests run under qemu-user (package qemu-user):
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DPROMTOOLS_TESTS=ON
# GoogleTest is then built from its sources (package googletest), and CTest
# starts every test program, and the tests every tool, through the emulator.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(PROMTOOLS_CROSS_PREFIX aarch64-linux-gnu)
find_program(CMAKE_CXX_COMPILER NAMES ${PROMTOOLS_CROSS_PREFIX}-g++ REQUIRED)
find_program(CMAKE_C_COMPILER NAMES ${PROMTOOLS_CROSS_PREFIX}-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/${PROMTOOLS_CROSS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The emulator finds the ARM C and C++ libraries of dynamically linked
# programs (the test programs) under the cross compiler's root.
find_program(PROMTOOLS_QEMU NAMES qemu-aarch64-static qemu-aarch64 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${PROMTOOLS_QEMU} -L ${CMAKE_FIND_ROOT_PATH})
