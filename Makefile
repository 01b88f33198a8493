# make        builds everything into build/ (programs in build/bin)
# make test   builds and runs every test
# make run    builds and starts the main program (PROGRAM=fluxmean starts another)
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PROGRAM ?= muf

.PHONY: all deps configure test run bench clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

deps:
	@tools/ensure-deps.sh

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

test: all
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

run: all
	@tools/run-program.sh $(BUILD)/bin $(PROGRAM)

bench: all
	@for b in $(BUILD)/benchmarks/*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf $(BUILD)
