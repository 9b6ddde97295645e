#!/usr/bin/env bash
# Installs the Debian packages the web build needs on top of the native ones: emscripten (with
# its own clang, LLVM tools and Node), and what scripts/web/deps.sh uses to unpack and prepare
# Debian source packages. Kept apart from scripts/setup.sh so the native build never waits on it.
set -euo pipefail

packages=(emscripten dpkg-dev xz-utils tcl ninja-build cmake)

source "$(dirname "${BASH_SOURCE[0]}")/../packages.sh"
install_missing_packages "The web build"
