# The two commands: `make play` and `make test`. Both install what is missing first.

BUILD_DIR ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
RELEASE := $(BUILD_DIR)/release
GAME := $(RELEASE)/app/game

.PHONY: help deps build play test web serve bench format check-format clean

help:
	@echo "make play    build the game alone and play it (a window; headless with a note when there is no display)"
	@echo "make test    build and run every test (unit, sanitizers, whole game, rendering, browser)"
	@echo "make build   build the release configuration into $(RELEASE)"
	@echo "make web     build the browser version into $(BUILD_DIR)/web"
	@echo "make serve   serve the browser version on localhost"
	@echo "make bench   build and run the benchmarks"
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

bench: build web
	@scripts/run-bench $(RELEASE)

format:
	@scripts/format

check-format:
	@scripts/format --check

clean:
	rm -rf $(BUILD_DIR)
