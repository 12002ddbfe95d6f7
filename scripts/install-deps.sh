#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing Siltbox need.
# Quiet and quick when everything is present; refreshes the package lists only when something
# is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config   # compiler and build
    libsfml-dev                        # window, graphics, system
    zlib1g-dev                         # scene files and undo history: compression, checksums
    libpng-dev                         # screenshots: PNG encoding with every error reported
    libtomlplusplus-dev                # the catalogue files (materials and reactions): TOML
    libx11-dev                         # asking for the X display before the window opens
    libgtest-dev googletest            # unit tests; googletest's sources for the libc++ build
    libbenchmark-dev                   # benchmarks
    clang libclang-rt-14-dev           # the fuzzer: libFuzzer and clang's sanitizer runtimes
    libc++-14-dev libc++abi-14-dev     # the core built with LLVM's standard library
    xvfb xdotool                       # headless display and end-to-end driving
    x11-utils                          # xmessage: a second window over the program in tests
    python3 python3-xlib               # end-to-end test harness: pixels and close requests
    libglib2.0-dev                     # the XDG pictures and documents folders
    help2man gzip                      # the manual page, made from --help
    dpkg-dev file                      # the Debian package: dpkg-shlibdeps, and CPack's ELF check
    lintian desktop-file-utils appstream libxml2-utils man-db
                                       # checks of the package, desktop entry, metadata, man page
    shared-mime-info libglib2.0-bin    # the package test's MIME database and its reader (gio)
)

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} == 0)); then
    exit 0
fi

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
