# The two commands: `make play` and `make test`. Both install what is missing first.

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
FUZZ_SECONDS ?= 60
RELEASE := $(BUILD_DIR)/release
GAME := $(RELEASE)/app/game

.PHONY: help deps build play test web serve dist bench fuzz format check-format clean

help:
	@echo "make play    build the game alone and play it (a window; headless with a note when there is no display)"
	@echo "make test    build and run every test (unit, sanitizers, whole game, rendering, browser)"
	@echo "make build   build the release configuration into $(RELEASE)"
	@echo "make web     build the browser version into $(BUILD_DIR)/web"
	@echo "make serve   serve the browser version on localhost (HOST=0.0.0.0 for a phone, PORT)"
	@echo "make dist    the browser version's files for a static host, compressed, into $(BUILD_DIR)/dist"
	@echo "make bench   build and run the benchmarks"
	@echo "make fuzz    fuzz the data and replay readers, FUZZ_SECONDS (60) for each target"
	@echo "make format  reformat the sources with clang-format"

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=ON -DGAME_BENCH=ON > /dev/null
	@cmake --build $(RELEASE) -j $(JOBS)

# Only what playing needs: the packages for building and running the game, and the game alone
# (no tests, benchmarks or browser tools).
play:
	@scripts/install-deps play
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DGAME_TESTS=OFF -DGAME_BENCH=OFF > /dev/null
	@cmake --build $(RELEASE) -j $(JOBS) --target game_app
	@scripts/play $(GAME)

test: deps
	@scripts/run-tests

web: deps
	@scripts/build-web $(BUILD_DIR)/web

serve: web
	@scripts/serve $(BUILD_DIR)/web

dist: web
	@scripts/dist $(BUILD_DIR)/web $(BUILD_DIR)/dist

bench: build web
	@scripts/run-bench $(RELEASE)

fuzz: deps
	@BUILD_DIR=$(BUILD_DIR) JOBS=$(JOBS) scripts/fuzz --seconds $(FUZZ_SECONDS)

format:
	@scripts/format

check-format:
	@scripts/format --check

clean:
	rm -rf $(BUILD_DIR)
