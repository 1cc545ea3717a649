#!/usr/bin/env bash
# Builds the program and starts it on a home folder of its own kept under the repository
# (demo-home/, created on the first run; the start-up creates its Data folder and tables).
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target rarove rarove-cli
HOME_DIR="$PWD/demo-home"
# The demo keeps its settings (the registry stand-in) beside its data, away from the
# user's own installation.
export RAROVE_REGISTRY="${RAROVE_REGISTRY:-$HOME_DIR/registry}"
if [ ! -f "$HOME_DIR/Data/Gospodar.dbf" ]; then
  echo "Creating a demo commune in $HOME_DIR ..."
  ./build/rarove-cli --home "$HOME_DIR" demo --households 600 --villages 5 --seed 2010
fi
echo "Program folder: $HOME_DIR (data folder $HOME_DIR/Data)"
echo "Demo users: ADMIN, password 123 (administrator); CASIER, password 1234 (cashier, receipt series DM)"
exec ./build/rarove --home "$HOME_DIR" "$@"
