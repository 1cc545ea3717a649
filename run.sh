#!/usr/bin/env bash
# Builds the program and starts it on a home folder of its own kept under the repository
# (demo-home/, created on the first run; the start-up creates its Data folder and tables).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target rarove
HOME_DIR="$PWD/demo-home"
mkdir -p "$HOME_DIR"
echo "Program folder: $HOME_DIR (data folder $HOME_DIR/Data)"
exec ./build/rarove --home "$HOME_DIR" "$@"
