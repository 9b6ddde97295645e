#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, test and run.
# Quiet and quick when everything is already there. As root it installs what is missing;
# otherwise it prints the exact command to run and fails.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config
    libgtest-dev libgmock-dev libbenchmark-dev
    libglm-dev libbullet-dev nlohmann-json3-dev libsqlite3-dev libsqlitecpp-dev
    libglfw3-dev libgles-dev libegl-dev libgl-dev xvfb xauth
    libopenal-dev libstb-dev fonts-dejavu-core libspdlog-dev libfmt-dev libcli11-dev libimgui-dev
    libfreetype-dev libharfbuzz-dev libfribidi-dev fonts-droid-fallback fonts-wqy-microhei
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    [ "$status" = "installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Driftholm needs these Debian packages. Install them with:" >&2
    echo "  sudo apt-get install ${missing[*]}" >&2
    exit 1
fi

echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -q >/dev/null
apt-get install -y -q --no-install-recommends "${missing[@]}" >/dev/null
