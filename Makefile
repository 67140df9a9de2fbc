# Thin front door over CMake; see README.md.
BUILD_TYPE ?= Release
BUILD_DIR  ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test test-sanitize bench artwork package-files package package-test package-check fuzz fuzz-deps clean

all: build

deps:
	@scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ] || \
	    ! grep -q "CMAKE_BUILD_TYPE:STRING=$(BUILD_TYPE)$$" $(BUILD_DIR)/CMakeCache.txt; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS); \
	fi

build: configure
	@cmake --build $(BUILD_DIR)

# Only what the program needs, so the window shows on first use long before
# the tests and benchmarks would have been built.
run: configure
	@cmake --build $(BUILD_DIR) --target tessaro
	$(BUILD_DIR)/tessaro

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j2

# The whole suite again, built with AddressSanitizer and UndefinedBehaviorSanitizer
# in $(SANITIZE_DIR). Any report fails the test that made it: ASan halts on the
# first error, UBSan never recovers, and a leak fails the process at its exit.
# The leaks known and suppressed (by library name, in tests/lsan.supp) are
# libdbus's on Qt's D-Bus thread and libwayland-client's at exit under Wayland.
# A leak from a library unloaded before the check cannot be named, so the
# Wayland tests run without the GL driver that Qt would load and unload there.
# The package's lint check is left to `make test`: it
# judges a Release package, and this build's program is not one.
SANITIZE_DIR ?= build-sanitize
SANITIZE_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0

test-sanitize: deps
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then \
	  cmake -S . -B $(SANITIZE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g1" -DTESSARO_SANITIZE=ON; \
	fi
	@cmake --build $(SANITIZE_DIR)
	cd $(SANITIZE_DIR) && $(SANITIZE_ENV) ctest --output-on-failure -j2 -E '^package_check$$'

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done; true

# Regenerates the pictures in assets/ from their drawing code.
artwork: build
	$(BUILD_DIR)/assets/make_artwork assets

# The Debian package, written into $(BUILD_DIR): the program and its
# compressed manual page and changelog are all it needs built.
package-files: configure
	@cmake --build $(BUILD_DIR) --target tessaro tessaro_docs

package: package-files
	cd $(BUILD_DIR) && cpack -G DEB

# Only the package's tests: it is built, unpacked into a scratch root and
# started there, and checked by lintian and the validators.
package-test: package-files
	cd $(BUILD_DIR) && ctest -L package --output-on-failure

# The package through lintian, appstreamcli, desktop-file-validate and man.
package-check: package-files
	tests/package/package-check $(BUILD_DIR)

# Fuzzes the picture readers: a clang build with the sanitizers in
# $(FUZZ_DIR), then each fuzzer for $(FUZZ_SECONDS) seconds over a seed corpus
# the project writes itself. Findings land in $(FUZZ_DIR)/fuzz/findings.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 120

fuzz-deps: deps
	@fuzz/install-deps

fuzz: fuzz-deps
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then \
	  cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_CXX_COMPILER=clang++ -DTESSARO_FUZZ=ON; \
	fi
	@cmake --build $(FUZZ_DIR) --target bmp_fuzzer ico_fuzzer jpeg_fuzzer make_fuzz_seeds
	fuzz/run $(FUZZ_DIR) $(FUZZ_SECONDS)

clean:
	rm -rf $(BUILD_DIR)
