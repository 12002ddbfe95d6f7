#!/usr/bin/env bash
# Installs what the page's build and its tests need, beyond scripts/install-deps.sh: Debian's
# emscripten and chromium, zlib's sources from Debian's source package (emscripten's own ports
# would download them at build time), and puppeteer-core from npm, which drives the system's
# Chromium and never downloads a browser. The sources and the npm modules are kept under
# build/web-deps/ (git-ignored); a second run finds them there and fetches nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

deps=build/web-deps
packages=(emscripten chromium)
if ! command -v npm >/dev/null; then
    packages+=(npm)
fi

sudo=()
if ((EUID != 0)); then
    sudo=(sudo)
fi
missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$package")
    fi
done
if ((${#missing[@]} > 0)); then
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    "${sudo[@]}" apt-get update -q
    "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# zlib's sources: the version Debian builds the desktop's zlib from, so that the page compresses
# a scene to the same bytes, unpacked as build/web-deps/zlib-VERSION/ and named by the link
# build/web-deps/zlib. apt reads a sources list of its own here, with its own lists and cache,
# and leaves the system's alone.
zlib_version=$(dpkg-query -W -f='${source:Upstream-Version}' zlib1g)
if [[ ! -f $deps/zlib-$zlib_version/zlib.h ]]; then
    apt_dir=$PWD/$deps/apt
    mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$deps/sources"
    keyring="[signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]"
    {
        echo "deb-src $keyring http://deb.debian.org/debian bookworm main"
        echo "deb-src $keyring http://deb.debian.org/debian bookworm-updates main"
        echo "deb-src $keyring http://deb.debian.org/debian-security bookworm-security main"
    } >"$apt_dir/sources.list"
    apt_options=(-o "Dir::Etc::SourceList=$apt_dir/sources.list" -o Dir::Etc::SourceParts=/dev/null
                 -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache"
                 -o APT::Sandbox::User=root)
    apt-get "${apt_options[@]}" update -q
    (cd "$deps/sources" && apt-get "${apt_options[@]}" source -q --download-only \
        "zlib=$(dpkg-query -W -f='${source:Version}' zlib1g)")
    # The upstream sources, which unpack as zlib-VERSION/.
    tar --no-same-owner -xf "$deps/sources/zlib_$zlib_version.orig.tar."* -C "$deps"
fi
ln -sfn "zlib-$zlib_version" "$deps/zlib"

# The test driver, at the version web/package.json names.
node_dir=$deps/node
if ! cmp -s web/package.json "$node_dir/package.json" ||
    [[ ! -d $node_dir/node_modules/puppeteer-core ]]; then
    mkdir -p "$node_dir"
    cp web/package.json "$node_dir/package.json"
    PUPPETEER_SKIP_DOWNLOAD=1 npm install --prefix "$node_dir" --no-audit --no-fund --quiet
fi
