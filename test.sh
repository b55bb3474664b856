#!/usr/bin/env bash
# Installs what is missing, checks the format, builds with ASan+UBSan and runs every test, then
# builds the release configuration without sanitizers and runs every test in it as well.
set -euo pipefail
cd "$(dirname "$0")"
./tools/install-deps.sh

files=$(git ls-files '*.cpp' '*.h' 2>/dev/null || true)
if [ -n "$files" ]; then
  echo "== format check"
  echo "$files" | xargs clang-format-14 --dry-run --Werror
fi

BUILD=${BUILD_DIR:-build/asan}
JOBS=$(nproc)
echo "== configure ($BUILD)"
# Line tables are all the sanitizers' reports need, and the build takes a fifth less disk.
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DCMAKE_C_FLAGS_DEBUG=-g1 \
  -DGAME_SANITIZE=ON -DGAME_BENCH=ON >/dev/null
echo "== build"
cmake --build "$BUILD" -j "$JOBS"
echo "== test"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir "$BUILD" --output-on-failure -j "$JOBS" --timeout 300

# The build users run (the one ./run.sh builds): optimised, without sanitizers, whose allocator
# reuses addresses at once and whose frames run many times faster. The whole suite again.
RELEASE_BUILD=${RELEASE_BUILD_DIR:-build/release}
echo "== configure ($RELEASE_BUILD)"
cmake -S . -B "$RELEASE_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DGAME_SANITIZE=OFF -DGAME_BENCH=OFF >/dev/null
echo "== build ($RELEASE_BUILD)"
cmake --build "$RELEASE_BUILD" -j "$JOBS"
echo "== test ($RELEASE_BUILD)"
ctest --test-dir "$RELEASE_BUILD" --output-on-failure -j "$JOBS" --timeout 300

# libFuzzer targets under fuzz/: a clang build of their own and one bounded run each.
if [ -d fuzz ] && command -v clang++ >/dev/null; then
  FUZZ_BUILD=${FUZZ_BUILD_DIR:-build/fuzz}
  echo "== fuzz ($FUZZ_BUILD, ${GAME_FUZZ_SECONDS:-60} s per target)"
  CC=clang CXX=clang++ cmake -S . -B "$FUZZ_BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON \
    -DGAME_FUZZ=ON -DGAME_BENCH=OFF -DGAME_FUZZ_SECONDS="${GAME_FUZZ_SECONDS:-60}" >/dev/null
  cmake --build "$FUZZ_BUILD" -j "$JOBS" --target fuzz_all
  # The bounded runs go four at a time: one core and at most a few GB each.
  ctest --test-dir "$FUZZ_BUILD" -L fuzz --output-on-failure -j "$(( JOBS < 4 ? JOBS : 4 ))"
fi
