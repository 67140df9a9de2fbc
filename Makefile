# Thin front door over CMake; see README.md.
BUILD_TYPE ?= Release
BUILD_DIR  ?= build
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench artwork clean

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

run: build
	$(BUILD_DIR)/tessaro

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j2

bench: build
	@for b in $(BUILD_DIR)/bench/*_bench; do [ -x "$$b" ] && { echo "== $$b"; "$$b"; }; done; true

# Regenerates the pictures in assets/ from their drawing code.
artwork: build
	$(BUILD_DIR)/assets/make_artwork assets

clean:
	rm -rf $(BUILD_DIR)
