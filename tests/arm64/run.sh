#!/usr/bin/env bash
# Builds the tools and the whole test suite for 64-bit ARM Linux with
# Debian's cross compiler and runs it under qemu-user: a platform without
# the x86 vector units, where the plain forms of the kernels are the only
# ones built.
#
#   tests/arm64/run.sh            (from anywhere in the checkout)
#
# On a fresh Debian machine run it as root: it installs what is missing
# (cmake, the cross compiler, qemu-user, GoogleTest's sources, binutils and
# srecord for the tests that compare with them). CTest starts the test
# programs through the emulator, and the end-to-end tests start the ARM
# tools through it too.
set -euo pipefail
cd "$(dirname "$0")/../.."
. tests/install_missing.sh

arm_build=${PROMTOOLS_ARM64_BUILD:-build-arm64}
jobs=${PROMTOOLS_JOBS:-$(nproc)}

need=()
command -v cmake >/dev/null || need+=(cmake)
command -v aarch64-linux-gnu-g++ >/dev/null || need+=(g++-aarch64-linux-gnu)
command -v qemu-aarch64 >/dev/null || command -v qemu-aarch64-static >/dev/null || need+=(qemu-user)
[ -f /usr/src/googletest/CMakeLists.txt ] || need+=(googletest)
command -v objcopy >/dev/null || need+=(binutils)
command -v srec_cat >/dev/null || need+=(srecord)
install_missing "${need[@]}"

cmake -S . -B "$arm_build" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DPROMTOOLS_TESTS=ON \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_COMPILE_WARNING_AS_ERROR=ON "${launcher[@]}"
cmake --build "$arm_build" -j"$jobs"
ctest --test-dir "$arm_build" --output-on-failure -j"$jobs"
