#!/usr/bin/env bash
# Runs every tests_* binary of a build directory as one process with its tests
# in shuffled order, so that state one test leaves behind shows up as another
# test's failure. Usage: tools/shuffle_tests.sh [build-dir] [seed]
# Without a seed one is picked at random; it is printed either way, so a
# failing order can be run again. Binaries run in parallel (TX_SHUFFLE_JOBS,
# default 6), each from the build directory as ctest runs them.
set -uo pipefail
build=${1:-build-tests}
seed=${2:-$(( (RANDOM << 15 | RANDOM) % 99999 + 1 ))}
jobs=${TX_SHUFFLE_JOBS:-6}
build=$(cd "$build" && pwd) || exit 2
mapfile -t bins < <(find "$build" -maxdepth 1 -type f -name 'tests_*' -perm -u+x | sort)
if [ ${#bins[@]} -eq 0 ]; then
  echo "shuffle_tests: no tests_* binaries in $build" >&2
  exit 2
fi
echo "shuffle_tests: seed $seed, ${#bins[@]} binaries"
logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
start=$(date +%s)
printf '%s\n' "${bins[@]}" | xargs -P "$jobs" -I{} sh -c \
  'cd "$1" && "$2" --gtest_shuffle --gtest_random_seed="$3" --gtest_brief=1 >"$4/$(basename "$2").log" 2>&1; echo $? >"$4/$(basename "$2").rc"' \
  _ "$build" {} "$seed" "$logs"
failed=0
for b in "${bins[@]}"; do
  name=$(basename "$b")
  rc=$(cat "$logs/$name.rc" 2>/dev/null || echo 1)
  if [ "$rc" != 0 ]; then
    failed=1
    echo "---- $name failed (seed $seed) ----"
    cat "$logs/$name.log"
  fi
done
echo "shuffle_tests: seed $seed, $(( $(date +%s) - start )) s, $([ $failed = 0 ] && echo passed || echo FAILED)"
exit $failed
