#!/usr/bin/env bash
# Builds every fuzz target with clang and libFuzzer and runs each for the given number of seconds,
# starting from its checked-in corpus (fuzz/<layer>/<name>_corpus). What a run finds is kept in a
# folder of the run's own under build-fuzz/findings, which the script names at its start and end:
# the new inputs in <name>/, to merge into the corpus (HACKING.md), and each input that crashed,
# leaked or timed out as <name>-crash-<hash> (or -leak-, -timeout-, -oom-). The checked-in corpus
# is never written. A target that fails does not stop the others; the script then fails.
# clang 16 is the first whose front end gives the standard library's std::source_location what
# it needs (the fuzz preset names it; FUZZ_CXX overrides).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
cmake --preset fuzz ${FUZZ_CXX:+-DCMAKE_CXX_COMPILER="$FUZZ_CXX"} >/dev/null
cmake --build --preset fuzz -j "${JOBS:-$(nproc)}"
mkdir -p build-fuzz/findings
found=$(mktemp -d "$PWD/build-fuzz/findings/$(date -u +%Y%m%dT%H%M%S)-XXXX")
echo "== what the runs find is kept in $found"
failed=()
for source in fuzz/*/*.cpp; do
  layer=$(basename "$(dirname "$source")")
  name=$(basename "$source" .cpp)
  binary=build-fuzz/fuzz/$layer/$name
  [ -x "$binary" ] || continue
  corpus=fuzz/$layer/${name}_corpus
  mkdir -p "$found/$name"
  echo "== $name for ${seconds}s"
  "$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$found/$name-" "$found/$name" "$corpus" || failed+=("$name")
done
echo "== kept in $found; to merge the new inputs that add coverage into a corpus:"
echo "   build-fuzz/fuzz/<layer>/<name> -set_cover_merge=1 fuzz/<layer>/<name>_corpus $found/<name>"
if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: ${failed[*]} failed; the inputs that failed are in $found" >&2
  exit 1
fi
