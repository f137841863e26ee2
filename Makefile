# Front door of the build: set-up, build, run, tests and benchmarks.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
RUN_ARGS ?=
# emscripten's tools run on node and need Debian's node modules (acorn) whichever node it is.
EMENV = NODE_PATH=/usr/share/nodejs EMCC_SKIP_SANITY_CHECK=1

.PHONY: all setup build run test test-fast test-asan test-web web serve-web bench bench-web clean format

all: build

setup:
	@bash scripts/setup

$(BUILD)/CMakeCache.txt: | setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the game window and what it links, not the tests.
run: setup $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target coral-rush
	./$(BUILD)/coral-rush $(RUN_ARGS)

# The tests, then the same tests again with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the browser build played in headless Chromium as a phone.
test: test-fast test-asan test-web

test-fast: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCORAL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -E '^Sdl'
	# The window tests load the system's video drivers, which keep allocations LeakSanitizer
	# cannot even name once SDL unloads them; memory errors are still caught there.
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -R '^Sdl'

# The browser build: SDL libraries built for it from Debian's sources (once, cached in
# $(WEB_BUILD)/deps), then the game; $(WEB_BUILD)/index.html is the page.
web: setup
	bash scripts/web/build-deps $(WEB_BUILD)/deps
	$(EMENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	$(EMENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the page to this machine and the local network (a phone on the same network).
serve-web: web
	node web/serve.mjs $(WEB_BUILD) --host 0.0.0.0 --port $(WEB_PORT)

test-web: web build
	CORAL_WEB_BUILD=$(abspath $(WEB_BUILD)) CORAL_SIM=$(abspath $(BUILD))/coral-sim \
		node --test web/test/phone.test.mjs

# Page size, time to the first frame and frame CPU time in the browser, against the window.
bench-web: web build
	node web/measure.mjs $(WEB_BUILD) $(BUILD)

bench: setup
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DCORAL_BUILD_TESTS=OFF -DCORAL_BUILD_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target coral_bench
	./$(BENCH_BUILD)/coral_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(WEB_BUILD)
