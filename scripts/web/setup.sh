#!/usr/bin/env bash
# Installs the Debian packages the web build needs on top of the native ones: emscripten (with
# its own clang, LLVM tools and Node), and what scripts/web/deps.sh uses to unpack and prepare
# Debian source packages. Kept apart from scripts/setup.sh so the native build never waits on it.
set -euo pipefail

packages=(emscripten dpkg-dev xz-utils tcl ninja-build cmake)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "The web build needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
