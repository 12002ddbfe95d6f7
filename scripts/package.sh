#!/usr/bin/env bash
# Builds the Debian package, build/package/siltbox_VERSION_ARCH.deb, with CPack: installs any
# missing Debian packages, builds the program with full optimisation, makes its manual page and
# icons, and packs everything `cmake --install` would install under /usr.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake -S . -B build/package -DCMAKE_BUILD_TYPE=Release \
    -DSILTBOX_BUILD_TESTS=OFF -DSILTBOX_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build build/package -j "$(nproc)"
(cd build/package && cpack -G DEB)
ls build/package/siltbox_*.deb
