#!/usr/bin/env bash
# Builds the page into build/web/ and serves it on http://127.0.0.1:8000/ (PORT to change it),
# with the headers that give a page cross-origin isolation. `bash scripts/web.sh build` stops
# after the build. Installs what it needs first (scripts/install-deps.sh, scripts/web-deps.sh);
# the build itself fetches nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
bash scripts/web-deps.sh

deps=$PWD/build/web-deps
objects=$PWD/build/web-objects
out=build/web
jobs=$(nproc)
# Debian's emscripten runs its tools on the system's node, which finds acorn only here.
export NODE_PATH=/usr/share/nodejs

# zlib, compiled from Debian's sources with emcc: the library alone, no examples or tests.
zlib_source=$deps/zlib
zlib=$objects/zlib
if [[ ! -f $zlib/libz.a || $(cat "$zlib/source" 2>/dev/null) != $(readlink "$zlib_source") ]]; then
    rm -rf "$zlib"
    mkdir -p "$zlib/objects"
    for file in adler32 compress crc32 deflate infback inffast inflate inftrees trees uncompr zutil; do
        emcc -O2 -c "$zlib_source/$file.c" -o "$zlib/objects/$file.o" &
    done
    wait
    emar rcs "$zlib/libz.a" "$zlib"/objects/*.o
    cp "$zlib_source"/zlib.h "$zlib_source"/zconf.h "$zlib"/
    readlink "$zlib_source" >"$zlib/source"
fi

# The TOML reader is header-only, from Debian's libtomlplusplus-dev: its headers alone, in a folder
# of their own, since the rest of /usr/include is the desktop's and must not reach emcc.
toml=$objects/toml
mkdir -p "$toml"
ln -sfn /usr/include/toml++ "$toml/toml++"

emcmake cmake -S . -B "$objects/siltbox" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DSILTBOX_PORTABLE_CORE=ON -DSILTBOX_BUILD_TESTS=OFF \
    -DZLIB_INCLUDE_DIR="$zlib" -DZLIB_LIBRARY="$zlib/libz.a" \
    -DSILTBOX_TOMLPLUSPLUS_INCLUDE="$toml" >/dev/null
cmake --build "$objects/siltbox" -j "$jobs"

mkdir -p "$out"
cp web/index.html web/page.css web/page.js web/interface.js "$objects/siltbox/web/siltbox.js" "$out"/

if [[ ${1:-} == build ]]; then
    exit 0
fi
exec python3 web/serve.py "$out" "${PORT:-8000}"
