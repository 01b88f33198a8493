# A build for arm64 (a Raspberry Pi with a 64-bit Debian) on an amd64 machine
# with Debian's cross compiler and the arm64 libraries of multiarch
# (dpkg --add-architecture arm64; libgtest-dev:arm64 and the others).
# The tests run through qemu's user emulation with the cross compiler's
# libraries as its root, and start their programs through it too.
#   cmake -S . -B build-arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-linux-gnu.cmake -DSOLTRAZA_BENCHMARKS=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(SOLTRAZA_ARM64_ROOT /usr/aarch64-linux-gnu)
find_program(SOLTRAZA_QEMU NAMES qemu-aarch64 qemu-aarch64-static REQUIRED)
# The C library of that root first: its loader must never meet the arm64 C
# library of multiarch, another release of it (a fork then never returns).
set(CMAKE_CROSSCOMPILING_EMULATOR ${SOLTRAZA_QEMU} -L ${SOLTRAZA_ARM64_ROOT} -E LD_LIBRARY_PATH=${SOLTRAZA_ARM64_ROOT}/lib)
# Libraries and headers of arm64 only: the multiarch folders and the cross
# compiler's own root; programs (pkg-config, the emulator) of the machine.
set(CMAKE_FIND_ROOT_PATH ${SOLTRAZA_ARM64_ROOT} /usr/lib/aarch64-linux-gnu)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)
