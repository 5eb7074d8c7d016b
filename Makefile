# Front door for newcomers: every target installs what it needs first.
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)

.PHONY: deps build run test bench check-content format asan clean

deps:
	bash scripts/install-deps.sh

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run: deps build
	$(BUILD)/shiftbot

test: deps build
	$(BUILD)/shiftbot --check-content
	ctest --preset $(PRESET) -j $(JOBS)

bench: build
	$(BUILD)/bench/shiftbot_bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

asan:
	$(MAKE) build PRESET=asan
	ctest --preset asan -j $(JOBS)

clean:
	rm -rf build
