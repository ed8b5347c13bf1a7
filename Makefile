# Set-up commands for a fresh clone:  make run  (build and start the program)
#                                     make test (build and run every test)
# In CI (CI=true) warnings are errors. Every build kind is a preset of CMakePresets.json; the
# targets here only pick one. A target that needs packages the machine lacks installs them first
# (scripts/install-dependencies.sh, Debian and Ubuntu).
JOBS   ?= $(shell nproc)
PREFIX ?= /usr/local
WERROR := $(if $(filter true 1 yes,$(CI)),ON,OFF)
CMAKE_FLAGS = -DQUARVEL_WERROR=$(WERROR)
# Make's own "Entering directory" lines would only hide the compiler's messages.
MAKEFLAGS += --no-print-directory

# $(call configure,PRESET[,FLAGS]): configure quietly; CMake's own warnings and errors still show.
configure = cmake --preset $(1) $(CMAKE_FLAGS) $(2) >/dev/null
# $(call build_and_test,PRESET): the tests are what is asked for, so a machine without GoogleTest
# fails at configure with a message instead of passing on the few tests that need none.
define build_and_test
	@$(call configure,$(1),-DQUARVEL_REQUIRE_TESTS=ON)
	cmake --build --preset $(1) -j $(JOBS)
	ctest --preset $(1) -j $(JOBS)
endef
dependencies = bash scripts/install-dependencies.sh

.PHONY: all build run test test-sanitize test-aarch64 test-s390x fuzz fuzz-smoke bench \
        bench-smoke release install package format format-check clean

all: build

build:
	@$(dependencies) build
	@$(call configure,default,-DQUARVEL_REQUIRE_TESTS=OFF)
	cmake --build --preset default -j $(JOBS)

# Only the program, and only the compiler's messages: the build's progress lines go nowhere.
# Nothing before the program reads standard input or writes to standard output (the set-up prints
# on standard error), so `make run < numbers.txt > out.txt` puts only the conversions in out.txt.
run:
	@$(dependencies) build
	@$(call configure,default,-DQUARVEL_REQUIRE_TESTS=OFF)
	@cmake --build --preset default -j $(JOBS) --target quarvel >/dev/null
	@./build/quarvel

test:
	@$(dependencies) test
	$(call build_and_test,default)

# Address and undefined-behaviour sanitizers over the whole test suite.
test-sanitize:
	@$(dependencies) test
	$(call build_and_test,sanitize)

# The whole program built for aarch64 (a 128-bit long double) and for s390x (big-endian), with
# that architecture's terminfo library and GMP unpacked into the build, and its tests run under
# qemu-user (all but the runs in a real terminal).
test-aarch64:
	@$(dependencies) aarch64
	@bash scripts/cross-libraries.sh arm64 build-aarch64
	$(call build_and_test,aarch64)

test-s390x:
	@$(dependencies) s390x
	@bash scripts/cross-libraries.sh s390x build-s390x
	$(call build_and_test,s390x)

# libFuzzer targets, built with clang; fuzz-smoke runs each for a short while.
fuzz:
	@$(dependencies) fuzz
	JOBS=$(JOBS) bash scripts/fuzz.sh 60

fuzz-smoke:
	@$(dependencies) fuzz
	JOBS=$(JOBS) bash scripts/fuzz.sh 10

# The release build: what is installed and packaged, and the benchmarks.
release:
	@$(dependencies) build
	@$(call configure,release)
	cmake --build --preset release -j $(JOBS)

bench: release
	@$(dependencies) bench
	bash scripts/bench.sh

bench-smoke: release
	@$(dependencies) bench
	bash scripts/bench.sh --smoke

# Only what is installed is built: the program and its compressed documents, not the benchmarks.
installed_targets = --target quarvel quarvel_documents
define release_program
	@$(dependencies) build
	@$(call configure,release)
	cmake --build --preset release -j $(JOBS) $(installed_targets)
endef

# make install [PREFIX=/usr/local] [DESTDIR=/staging/root]; the program is stripped.
install:
	$(release_program)
	DESTDIR="$(DESTDIR)" cmake --install build-release --prefix "$(PREFIX)" --strip

# build-release/quarvel_<version>_<architecture>.deb
package:
	@$(dependencies) package
	$(release_program)
	cd build-release && cpack -G DEB

format:
	clang-format -i $$(git ls-files '*.cpp' '*.hpp')

# Fails on any file that clang-format would change.
format-check:
	@$(dependencies) format
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.hpp')

clean:
	rm -rf build build-sanitize build-release build-fuzz build-aarch64 build-s390x
