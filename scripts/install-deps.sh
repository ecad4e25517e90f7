#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when any is missing.
set -euo pipefail
need=()
for pkg in cmake g++ clang libclang-rt-14-dev libncurses-dev libgtest-dev libbenchmark-dev libcairo2-dev \
           fonts-dejavu-core poppler-utils libsqlite3-dev tmux groff-base man-db strace; do
  dpkg -s "$pkg" >/dev/null 2>&1 || need+=("$pkg")
done
if [ ${#need[@]} -gt 0 ]; then
  echo "installing: ${need[*]}"
  SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${need[@]}"
fi

# The independent GEDCOM reader the export tests check kinged's files with
# (read-gedcom from the npm registry, kept in .deps/npm of the source tree).
# Without it those tests try the same install themselves and skip if it fails.
npm_dir="$(cd "$(dirname "$0")/.." && pwd)/.deps/npm"
if [ ! -f "$npm_dir/node_modules/read-gedcom/package.json" ]; then
  if ! command -v npm >/dev/null 2>&1; then
    SUDO=""; [ "$(id -u)" -ne 0 ] && SUDO=sudo
    { $SUDO apt-get update -qq && DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq nodejs npm; } \
      || echo "npm could not be installed: the GEDCOM reader check will be skipped"
  fi
  if command -v npm >/dev/null 2>&1; then
    mkdir -p "$npm_dir"
    npm install --silent --no-audit --no-fund --prefix "$npm_dir" read-gedcom@0.3.2 >/dev/null 2>&1 \
      || echo "read-gedcom could not be installed: the GEDCOM reader check will be skipped"
  fi
fi
