# `make test` builds and runs every test; `make run` builds and starts TAVRO
# on the simulated instrument in run/, a folder kept between runs.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
CMAKE_FLAGS ?=

.PHONY: all build test run clean

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

run: build
	@if [ ! -x $(BUILD)/apps/tavro ]; then echo "TAVRO is not built yet."; exit 1; fi
	@scripts/run-folder.sh $(BUILD) run
	cd run && ../$(BUILD)/apps/tavro

clean:
	rm -rf $(BUILD)
