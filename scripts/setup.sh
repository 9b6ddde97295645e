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
    libmimalloc-dev  # the desktop game's allocator
    parallel gnuplot-nox  # driftholm balance: runs handed to GNU parallel, its curve drawn by gnuplot
    python3  # make soak's driver (its sqlite3 module reads the stores back)
)

source "$(dirname "${BASH_SOURCE[0]}")/packages.sh"
install_missing_packages "Driftholm"
