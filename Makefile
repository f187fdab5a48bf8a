# `make test` builds and runs every test; `make run` builds every program the
# run folder starts (TAVRO, BRISTAN, MADRIGO, QUELLON) and starts TAVRO on the
# simulated instrument in run/, a folder kept between runs. JOBS limits the
# build's parallel jobs (make run JOBS=2); it defaults to the number of cores.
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

# RUN is the run folder; it keeps tavro.par and the user's files between runs.
RUN ?= run
run: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target programs
	@scripts/run-folder.sh $(BUILD) $(RUN)
	cd $(RUN) && exec $(abspath $(BUILD))/apps/tavro

clean:
	rm -rf $(BUILD)
