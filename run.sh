#!/usr/bin/env bash
# Builds the program and starts it on a demo home folder kept under the repository.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh
cmake -S . -B build -G Ninja >/dev/null
cmake --build build -j "$(nproc)" --target rarove-cli
HOME_DIR="$PWD/demo-home"
mkdir -p "$HOME_DIR/Data"
CLI=./build/rarove-cli
if [ ! -f "$HOME_DIR/Data/Demo.dbf" ]; then
  "$CLI" --home "$HOME_DIR" create-table Demo "(NUME CHAR(20), SUMA DECIMAL(6,0), DATA DATE)"
  "$CLI" --home "$HOME_DIR" sql "INSERT INTO Demo (NUME, SUMA, DATA) VALUES (?, ?, ?)" "Popescu Ion" 120 2010-03-31
  "$CLI" --home "$HOME_DIR" sql "INSERT INTO Demo (NUME, SUMA, DATA) VALUES (?, ?, ?)" "Ionescu Maria" -15 2010-09-30
fi
echo "Demo data folder: $HOME_DIR/Data"
"$CLI" --home "$HOME_DIR" sql "SELECT NUME, SUMA, DATA FROM Demo ORDER BY NUME"
