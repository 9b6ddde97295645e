#!/usr/bin/env bash
# Installs what `make web-test` and `make web-bench` drive the page with: Debian's Chromium and
# Node.js (with npm where the system's Node.js lacks it), then Playwright's driver from npm into
# tests/web/node_modules as package-lock.json pins it. Playwright's own browser download is never
# used: the tests start the system's Chromium.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

packages=(chromium nodejs)
command -v npm >/dev/null 2>&1 || packages+=(npm)
source "$here/../packages.sh"
install_missing_packages "The web test"

tests=$here/../../tests/web
# Installed again only when the lock file changed since the last install.
if [ ! -f "$tests/node_modules/.package-lock.json" ] ||
   [ "$tests/package-lock.json" -nt "$tests/node_modules/.package-lock.json" ]; then
    (cd "$tests" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)
fi
