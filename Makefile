# Shortcuts; scripts/play.sh and scripts/test.sh are the front door (they install what they need).
PRESET ?= default
JOBS ?= $(shell nproc)
BUILD = build/$(PRESET)

.PHONY: deps build run test bench format asan clean fuzz golden-record tidy tidy-changed names web web-test soak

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

# Five minutes of the bot playing in an offscreen window, resident memory read every ten
# seconds: fails when it keeps growing after the first minute (SOAK_SECONDS=... for longer).
soak: build
	bash scripts/soak.sh $(BUILD)

# Records the golden playthroughs' traces (tests/golden) anew from the current build: only
# for a change of behaviour that is meant; the tests themselves never record.
golden-record:
	cmake --build --preset $(PRESET) -j $(JOBS) --target golden-record

# clang-tidy with the checks of .clang-tidy: the whole tree (slow, not in CI), or only the
# sources this branch changes against main (BASE=... for another base).
tidy:
	PRESET=$(PRESET) JOBS=$(JOBS) bash scripts/tidy.sh

BASE ?= main
tidy-changed:
	PRESET=$(PRESET) JOBS=$(JOBS) bash scripts/tidy.sh --changed $(BASE)

# docs/names.md, the glossary of registered fields and operations, written from the code
# (the test names.doc fails while the checked-in file differs).
names: build
	$(BUILD)/shiftbot --describe-all --markdown > docs/names.md.tmp
	mv docs/names.md.tmp docs/names.md

# The game in the browser: builds it and serves it on 127.0.0.1.
web:
	bash scripts/web.sh

# The browser build's tests (outside `make test` for their build time; CI runs them): the wasm
# under node and the page in headless Chromium.
web-test:
	cmake --preset default
	cmake --build --preset default -j $(JOBS)
	SHIFTBOT_JOBS=$(JOBS) ctest --preset web
