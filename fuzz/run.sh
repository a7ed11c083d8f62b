#!/usr/bin/env bash
# Builds the file-parser fuzz targets with clang (libFuzzer, ASan, UBSan) and
# runs each for a bounded time, starting from the seed corpus in corpus/.
# Exits non-zero when a target finds a crash, a leak, undefined behaviour or
# a broken expectation; the input that did it is kept in the build folder.
#   fuzz/run.sh [seconds per target, default 60]
set -euo pipefail
seconds=${1:-60}
here=$(cd "$(dirname "$0")" && pwd)
build=${KELO_FUZZ_BUILD_DIR:-$here/../build/fuzz}

cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" -j"$(nproc)" >/dev/null

# New inputs go to a scratch corpus; the seeds in the tree stay as they are.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for parser in config_file lut_file; do
  mkdir -p "$scratch/$parser"
  log="$build/$parser.log"
  echo "fuzzing the ${parser/_/-} parser for ${seconds}s"
  if ! "$build/${parser}_fuzzer" -max_total_time="$seconds" -timeout=10 -print_final_stats=1 \
      -artifact_prefix="$build/$parser-" "$scratch/$parser" "$here/corpus/$parser" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "the ${parser/_/-} parser failed under fuzzing; log: $log" >&2
    exit 1
  fi
  grep -E '^(stat::number_of_executed_units|stat::new_units_added)' "$log" || true
done
