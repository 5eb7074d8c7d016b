# Shortcuts; scripts/play.sh and scripts/test.sh are the front door (they install what they need).
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)

.PHONY: deps build run test bench format asan clean fuzz golden-record

deps:
	bash scripts/install-deps.sh

build:
	cmake --preset $(PRESET)
	cmake --build --preset $(PRESET) -j $(JOBS)

run:
	bash scripts/play.sh

test:
	PRESET=$(PRESET) bash scripts/test.sh

bench: build
	$(BUILD)/bench/shiftbot_bench

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

asan:
	PRESET=asan bash scripts/test.sh

clean:
	rm -rf build

fuzz:
	bash scripts/fuzz.sh

# Records the golden playthroughs' traces (tests/golden) anew from the current build: only
# for a change of behaviour that is meant; the tests themselves never record.
golden-record:
	cmake --build --preset $(PRESET) -j $(JOBS) --target golden-record
