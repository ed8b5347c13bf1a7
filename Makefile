# Set-up commands for a fresh clone:  make run  (build and start the program)
#                                     make test (build and run every test)
# In CI (CI=true) warnings are errors.
JOBS  ?= $(shell nproc)
WERROR := $(if $(filter true 1 yes,$(CI)),ON,OFF)
CMAKE_FLAGS = -DQUARVEL_WERROR=$(WERROR)

.PHONY: all build run test test-sanitize test-aarch64 fuzz fuzz-smoke bench bench-smoke bench-batch format format-check clean

all: build

build:
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null
	cmake --build build -j $(JOBS)

run: build
	./build/quarvel

test: build
	ctest --test-dir build --output-on-failure --no-tests=error --timeout 600 -j $(JOBS)

# Address and undefined-behaviour sanitizers over the whole test suite.
test-sanitize:
	cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DQUARVEL_SANITIZE=ON -DQUARVEL_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-sanitize -j $(JOBS)
	ctest --test-dir build-sanitize --output-on-failure --no-tests=error --timeout 600 -j $(JOBS)

# The number-text tests built for aarch64 (a 128-bit long double) and run under qemu-user.
test-aarch64:
	bash scripts/test-aarch64.sh

# libFuzzer targets, built with clang; fuzz-smoke runs each for a short while.
fuzz:
	bash scripts/fuzz.sh 60

fuzz-smoke:
	bash scripts/fuzz.sh 10

bench:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-release -j $(JOBS)
	bash scripts/bench.sh

bench-smoke:
	cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DQUARVEL_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	cmake --build build-release -j $(JOBS)
	bash scripts/bench.sh --smoke

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

# Fails on any file that clang-format would change.
format-check:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf build build-sanitize build-release build-fuzz build-aarch64
