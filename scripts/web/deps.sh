#!/usr/bin/env bash
# Builds the libraries the web build links and emscripten does not bring itself, from Debian's
# source packages, into a cache outside the clone. Prints the install prefix on its last line.
#
#   scripts/web/deps.sh            build what is missing (quiet and quick when cached)
#   JOBS=2 scripts/web/deps.sh     limit the parallel compiles
#
# The cache lives under ${XDG_CACHE_HOME:-$HOME/.cache}/driftholm-web/ and is keyed by the
# emscripten version and every source package's version, so a Debian update rebuilds only then.
# Header-only libraries (GLM, nlohmann-json, CLI11, stb) are copied from their installed -dev
# packages. Nothing is fetched from outside Debian: emscripten's own ports are never asked for.
set -euo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
jobs=${JOBS:-$(nproc)}
cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/driftholm-web
# Source packages (Debian names) built for the web; their versions make the cache key.
source_packages=(bullet sqlite3 freetype harfbuzz fribidi imgui fmtlib)
header_packages=(libglm-dev nlohmann-json3-dev libcli11-dev libstb-dev libfribidi-dev)

log() { echo "web deps: $*" >&2; }

# A private apt configuration with deb-src entries for the same suites as the system's, so
# fetching sources needs neither root nor a change to /etc/apt.
apt_dir=$cache_root/apt
setup_apt() {
    mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
    local sources
    for sources in /etc/apt/sources.list.d/*.sources; do
        [ -f "$sources" ] || continue
        sed -n '/^Types:/s/.*/Types: deb-src/;p' "$sources" >"$apt_dir/parts/$(basename "$sources")"
    done
    if [ -f /etc/apt/sources.list ]; then
        sed -n 's/^deb \(.*\)/deb-src \1/p' /etc/apt/sources.list >"$apt_dir/parts/system.list"
    fi
    cat >"$apt_dir/apt.conf" <<EOF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt_dir/parts";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "$(id -un)";
EOF
    export APT_CONFIG=$apt_dir/apt.conf
    # Refresh the source index at most once a day.
    if [ -z "$(find "$apt_dir/lists" -maxdepth 1 -name '*Sources*' -mtime -1 2>/dev/null | head -1)" ]; then
        log "updating the source package index"
        apt-get update -qq >/dev/null
    fi
}

source_version() { apt-cache showsrc --only-source "$1" 2>/dev/null | sed -n 's/^Version: //p' | sort -V | tail -1; }
header_version() { dpkg-query -W -f='${Version}' "$1"; }

setup_apt
key="emscripten-$(emcc -dumpversion)"
for p in "${source_packages[@]}"; do
    v=$(source_version "$p")
    [ -n "$v" ] || { log "no Debian source package for $p"; exit 1; }
    key+="_$p-$v"
done
for p in "${header_packages[@]}"; do key+="_$p-$(header_version "$p")"; done
key_hash=$(printf '%s' "$key" | sha256sum | cut -c1-16)
prefix=$cache_root/deps-$key_hash
if [ -f "$prefix/.complete" ]; then
    echo "$prefix"
    exit 0
fi

log "building the web libraries into $prefix (first time for these versions)"
start=$(date +%s)
work=$cache_root/work-$key_hash
# An interrupted build resumes: each finished library leaves a stamp in the prefix.
mkdir -p "$work/src" "$prefix/include" "$prefix/lib"
printf '%s\n' "$key" | tr '_' '\n' >"$prefix/versions.txt"
# Emscripten's system libraries (libc, libc++) come prebuilt in Debian's package, whose cache is
# frozen: nothing here points EM_CACHE elsewhere.

[ -n "$(ls "$work"/src/*.dsc 2>/dev/null)" ] ||
    (cd "$work/src" && apt-get source -qq --download-only "${source_packages[@]}" >/dev/null 2>&1)
if [ -z "$(find "$work/src" -mindepth 1 -maxdepth 1 -type d)" ]; then
    for dsc in "$work"/src/*.dsc; do
        (cd "$work/src" && dpkg-source -q --no-check -x "$(basename "$dsc")" >/dev/null 2>&1)
    done
fi
srcdir() { find "$work/src" -maxdepth 1 -type d -name "$1-*" | head -1; }

cflags=(-O2)
emcmake_build() { # name source-dir cmake-args...
    local name=$1 dir=$2
    shift 2
    emcmake cmake -S "$dir" -B "$work/build-$name" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" >"$work/$name.log" 2>&1
    cmake --build "$work/build-$name" -j "$jobs" >>"$work/$name.log" 2>&1
    cmake --install "$work/build-$name" >>"$work/$name.log" 2>&1
}
# Compiles a list of sources into one static library, in parallel.
compile_lib() { # name compiler flags... -- sources...
    local name=$1 cc=$2
    shift 2
    local flags=() objs=()
    while [ "$1" != "--" ]; do flags+=("$1"); shift; done
    shift
    mkdir -p "$work/obj-$name"
    local s i=0 commands=()
    for s in "$@"; do
        objs+=("$work/obj-$name/$i.o")
        commands+=("$cc ${cflags[*]} ${flags[*]} -c $s -o $work/obj-$name/$i.o")
        i=$((i + 1))
    done
    printf '%s\n' "${commands[@]}" | xargs -P "$jobs" -I{} sh -c '{}' >"$work/$name.log" 2>&1 ||
        { cat "$work/$name.log" >&2; exit 1; }
    emar rcs "$prefix/lib/lib$name.a" "${objs[@]}"
}

# Bullet: only the three libraries the game links.
if [ ! -f "$prefix/.built-bullet" ]; then
    log "bullet"
    emcmake_build bullet "$(srcdir bullet)" -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
        -DBUILD_BULLET3=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DUSE_GRAPHICAL_BENCHMARK=OFF
    touch "$prefix/.built-bullet"
fi

# fmt.
if [ ! -f "$prefix/.built-fmt" ]; then
    log "fmt"
    emcmake_build fmt "$(srcdir fmtlib)" -DFMT_TEST=OFF -DFMT_DOC=OFF -DFMT_INSTALL=ON
    touch "$prefix/.built-fmt"
fi

# SQLite: the amalgamation is generated natively from the source tree, then compiled for the web.
if [ ! -f "$prefix/.built-sqlite" ]; then
    log "sqlite"
    sq=$(srcdir sqlite3)
    mkdir -p "$work/sqlite-native"
    (cd "$work/sqlite-native" && "$sq/configure" -q >/dev/null 2>&1 && make -s sqlite3.c >/dev/null 2>&1)
    cp "$work/sqlite-native/sqlite3.h" "$work/sqlite-native/sqlite3ext.h" "$prefix/include/"
    compile_lib sqlite3 emcc -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 \
        -DSQLITE_DEFAULT_MEMSTATUS=0 -- "$work/sqlite-native/sqlite3.c"
    touch "$prefix/.built-sqlite"
fi

# FreeType without the optional compressors and image codecs (fonts are plain TrueType/OpenType).
if [ ! -f "$prefix/.built-freetype" ]; then
    log "freetype"
    emcmake_build freetype "$(srcdir freetype)" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    touch "$prefix/.built-freetype"
fi

# HarfBuzz: its single-file build, over our FreeType.
if [ ! -f "$prefix/.built-harfbuzz" ]; then
    log "harfbuzz"
    hb=$(srcdir harfbuzz)
    compile_lib harfbuzz em++ -DHAVE_FREETYPE=1 -DHB_NO_MT -I"$prefix/include/freetype2" -- "$hb/src/harfbuzz.cc"
    mkdir -p "$prefix/include/harfbuzz"
    cp "$hb"/src/hb.h "$hb"/src/hb-*.h "$prefix/include/harfbuzz/"
    touch "$prefix/.built-harfbuzz"
fi

# FriBidi: the release tarball carries its generated tables; only the two config headers are made.
if [ ! -f "$prefix/.built-fribidi" ]; then
    log "fribidi"
    fb=$(srcdir fribidi)
    fbv=$(sed -n 's/^Version: //p' "$(ls "$work"/src/fribidi_*.dsc)" | cut -d- -f1)
    mkdir -p "$work/fribidi-gen" "$prefix/include/fribidi"
    sed -e "s/@FRIBIDI_VERSION@/$fbv/" -e "s/@FRIBIDI_MAJOR_VERSION@/${fbv%%.*}/" \
        -e "s/@FRIBIDI_MINOR_VERSION@/$(echo "$fbv" | cut -d. -f2)/" \
        -e "s/@FRIBIDI_MICRO_VERSION@/$(echo "$fbv" | cut -d. -f3)/" \
        -e "s/@FRIBIDI_INTERFACE_VERSION@/4/" -e "s/@SIZEOF_INT@/4/" -e "s/@PACKAGE@/fribidi/" \
        -e "s/@PACKAGE_NAME@/GNU FriBidi/" -e "s/@PACKAGE_BUGREPORT@//" -e "s/@configure_input@//" \
        -e "s/@FRIBIDI_MSVC_BUILD_PLACEHOLDER@//" \
        "$fb/lib/fribidi-config.h.in" >"$work/fribidi-gen/fribidi-config.h"
    # The Unicode version header is generated from the character database, which the tarball lacks;
    # the installed -dev package of the same release has it.
    cp /usr/include/fribidi/fribidi-unicode-version.h "$work/fribidi-gen/"
    printf '#define HAVE_STRINGIZE 1\n#define HAVE_STDLIB_H 1\n#define HAVE_STRING_H 1\n#define HAVE_MEMORY_H 1\n#define STDC_HEADERS 1\n' \
        >"$work/fribidi-gen/config.h"
    compile_lib fribidi emcc -DHAVE_CONFIG_H -DFRIBIDI_LIB_STATIC -I"$work/fribidi-gen" -I"$fb/lib" \
        -I"$fb/gen.tab" -- "$fb"/lib/fribidi*.c
    cp "$fb"/lib/fribidi*.h "$prefix/include/fribidi/"
    cp -f "$work"/fribidi-gen/fribidi-*.h "$prefix/include/fribidi/"
    touch "$prefix/.built-fribidi"
fi

# Dear ImGui with its GLFW backend and the std::string helpers, as the native package has them.
if [ ! -f "$prefix/.built-imgui" ]; then
    log "imgui"
    ig=$(srcdir imgui)
    mkdir -p "$prefix/include/imgui"
    compile_lib imgui em++ -I"$ig" -I"$ig/backends" -- "$ig"/imgui*.cpp "$ig/backends/imgui_impl_glfw.cpp" \
        "$ig/misc/cpp/imgui_stdlib.cpp"
    cp "$ig"/*.h "$ig/backends/imgui_impl_glfw.h" "$ig/misc/cpp/imgui_stdlib.h" "$prefix/include/imgui/"
    touch "$prefix/.built-imgui"
fi

# stb's image reader and PNG writer: Debian builds them into a library of their own from the
# headers its -dev package installs; so does this.
if [ ! -f "$prefix/.built-stb" ]; then
    log "stb"
    mkdir -p "$work/stb"
    printf '#define STB_IMAGE_IMPLEMENTATION\n#include <stb_image.h>\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb_image_write.h>\n' \
        >"$work/stb/stb.c"
    compile_lib stb emcc -I/usr/include/stb -- "$work/stb/stb.c"
    touch "$prefix/.built-stb"
fi

# Header-only libraries from their installed -dev packages.
cp -r /usr/include/glm /usr/include/nlohmann /usr/include/CLI "$prefix/include/"
cp -r /usr/include/stb "$prefix/include/"

rm -rf "$work"
touch "$prefix/.complete"
log "done in $(($(date +%s) - start)) s"
echo "$prefix"
