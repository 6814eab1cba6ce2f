#!/usr/bin/env bash
# Runs every fuzz target for a bounded time over its kept fixtures; a crash
# fails the run and leaves its input in tests/fixtures/<target>/ to keep.
set -euo pipefail
dir=$1
seconds=$2
root=$(realpath "$(dirname "$0")/..")
for exe in "$dir"/*_fuzz; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe" _fuzz)
  fixtures="$root/tests/fixtures/$name"
  mkdir -p "$fixtures"
  corpus=$(mktemp -d)
  cp -r "$fixtures"/. "$corpus"/ 2>/dev/null || true
  echo "fuzz: $name for ${seconds}s"
  if ! "$exe" -max_total_time="$seconds" -artifact_prefix="$fixtures/crash-" "$corpus" >"$corpus.log" 2>&1; then
    tail -40 "$corpus.log"
    echo "fuzz: $name found a crash, kept in $fixtures"
    exit 1
  fi
  rm -rf "$corpus" "$corpus.log"
done
