#!/usr/bin/env bash
# Builds the number-text layer and its tests for aarch64, where long double is a 128-bit format,
# and runs them under qemu-user: the results must be the same as on x86-64.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-aarch64 \
  -DCMAKE_TOOLCHAIN_FILE=scripts/aarch64-toolchain.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DQUARVEL_NUMTEXT_ONLY=ON -DQUARVEL_BENCH=OFF \
  -DQUARVEL_GTEST_SOURCE=/usr/src/googletest \
  -DQUARVEL_WERROR="$( [ "${CI:-}" = true ] && echo ON || echo OFF )" >/dev/null
cmake --build build-aarch64 -j "$(nproc)"
ctest --test-dir build-aarch64 --output-on-failure --no-tests=error -j "$(nproc)"
