#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer and runs each for the given number of seconds,
# starting from its checked-in corpus (fuzz/<layer>/<name>_corpus). New inputs go to a temporary
# folder, never into the work tree. clang 16 is the first whose front end gives the standard
# library's std::source_location what it needs (the fuzz preset names it; FUZZ_CXX overrides).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz ${FUZZ_CXX:+-DCMAKE_CXX_COMPILER="$FUZZ_CXX"} >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for source in fuzz/*/*.cpp; do
  layer=$(basename "$(dirname "$source")")
  name=$(basename "$source" .cpp)
  binary=build-fuzz/fuzz/$layer/$name
  [ -x "$binary" ] || continue
  corpus=fuzz/$layer/${name}_corpus
  mkdir -p "$scratch/$name"
  echo "== $name for ${seconds}s"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$scratch/" "$scratch/$name" "$corpus"
done
