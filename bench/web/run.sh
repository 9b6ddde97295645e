#!/usr/bin/env bash
# The web build's size and speed (`make web-bench`):
#   - what the first visit downloads, gzipped as a server sends it: code (page, JavaScript,
#     WebAssembly, service worker), data (the content bundle with DejaVu Sans in it; the font's
#     own share shown beside), the install files; then the CJK fonts a Chinese, Japanese or Korean
#     player fetches on top;
#   - the page's frame time in headless Chromium (software WebGL) on the game scene with a full
#     stage, and the native game's on the same scene drawn offscreen (bench/web/scene_bench.cpp).
# Usage: bench/web/run.sh [WEB_BUILD_DIR] [NATIVE_BUILD_DIR]
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
web=${1:-$here/../../build-web}
native=${2:-$here/../../build}

gz() { gzip -9 -c "$@" | wc -c; }
kb() { awk -v b="$1" 'BEGIN { printf "%8.1f kB", b / 1000 }'; }

code=$(( $(gz "$web/index.html") + $(gz "$web/driftholm.js") + $(gz "$web/driftholm.wasm") + $(gz "$web/sw.js") ))
data=$(gz "$web/driftholm.data")
font=$(gz /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
install=$(( $(gz "$web/manifest.webmanifest") + $(gz "$web/icon.svg") + $(gz "$web/icon-192.png") + $(gz "$web/icon-512.png") ))
first=$(( code + data + install ))
han=$(gz "$web/fonts/DroidSansFallbackFull.ttf")
hangul=$(gz "$web/fonts/wqy-microhei.ttc")
echo "first download (gzipped)"
echo "  code    $(kb $code)   index.html, driftholm.js, driftholm.wasm, sw.js"
echo "  data    $(kb $data)   driftholm.data: content + DejaVu Sans ($(kb $font | sed 's/^ *//') of it)"
echo "  install $(kb $install)   manifest and icons"
echo "  total   $(kb $first)   (aim: under 5000 kB)"
echo "on demand"
echo "  Chinese, Japanese $(kb $han)   fonts/DroidSansFallbackFull.ttf"
echo "  Korean            $(kb $hangul)   fonts/wqy-microhei.ttc"
echo "frame time, game scene with a full stage, a 390x844 page at density 2 (the native game at the page's pixels)"
page=$(cd "$here" && node frame.mjs)
echo "  $page"
pixels=$(sed -n 's/.* pixels=\([0-9]*x[0-9]*\).*/\1/p' <<<"$page")
if [ -x "$native/bench/web/web_scene_bench" ]; then
    "$native/bench/web/web_scene_bench" "${pixels:-780x1688}" | sed 's/^/  /'
else
    echo "  native: $native/bench/web/web_scene_bench is not built (make build)"
fi
