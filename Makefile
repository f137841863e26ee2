# Front door of the build: set-up, build, run, tests and benchmarks.
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
WEB_BUILD ?= build-web
WEB_PORT ?= 8080
CLANG_BUILD ?= build-clang
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
RUN_ARGS ?=
# emscripten's tools run on node and need Debian's node modules (acorn) whichever node it is.
EMENV = NODE_PATH=/usr/share/nodejs EMCC_SKIP_SANITY_CHECK=1
# make fuzz: seconds each target runs (all at once), processes per target sharing its corpus,
# and which targets (make fuzz FUZZ_TARGETS=session FUZZ_WORKERS=12 FUZZ_SECONDS=3600)
FUZZ_SECONDS ?= 60
FUZZ_WORKERS ?= 1
ALL_FUZZ_TARGETS := level_loader progress settings tunables play ui_template session
FUZZ_TARGETS ?= $(ALL_FUZZ_TARGETS)
# The targets write every input to a scratch folder; a memory file system keeps that cheap.
FUZZ_TMPDIR ?= $(if $(wildcard /dev/shm),/dev/shm,/tmp)
# make soak: bot plays per shipped level (100 levels) and threads
SOAK_PLAYS ?= 100
SOAK_THREADS ?= 4

.PHONY: all setup setup-window setup-unit build run test test-fast test-asan test-tsan test-web test-serve web serve-web bench bench-web clean \
	format clang fuzz-build fuzz-replay fuzz soak

all: build

# What each target installs when it is missing (scripts/setup says which packages): the
# window alone for build and run; everything else for the tests, benchmarks, fuzzing and
# the browser build. Each builds on the one before, so a parallel make never runs two
# installers at once.
setup-window:
	@bash scripts/setup window
setup-unit: setup-window
	@bash scripts/setup unit
setup: setup-unit
	@bash scripts/setup test

# A machine set up for the window alone has no GoogleTest: build then makes the game without
# its tests, until test-fast has set them up and turned them on.
$(BUILD)/CMakeCache.txt: | setup-window
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DCORAL_BUILD_TESTS=$$(bash scripts/setup unit --check && echo ON || echo OFF)

build: setup-window $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Only the game window and what it links, not the tests.
run: setup-window $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target coral-rush
	./$(BUILD)/coral-rush $(RUN_ARGS)

# The tests, then the same tests again with AddressSanitizer and UndefinedBehaviorSanitizer,
# then the bot's plays on several threads under ThreadSanitizer, then every fuzz corpus input
# once (clang, ASan + UBSan; no fuzzing), then the browser build played in headless Chromium
# as a phone.
test: test-fast test-asan test-tsan fuzz-replay test-web

test-fast: setup-unit $(BUILD)/CMakeCache.txt
	@grep -q '^CORAL_BUILD_TESTS:BOOL=ON$$' $(BUILD)/CMakeCache.txt || \
		cmake -S . -B $(BUILD) -DCORAL_BUILD_TESTS=ON
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: setup-unit
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCORAL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -E '^Sdl'
	# The window tests load the system's video drivers, which keep allocations LeakSanitizer
	# cannot even name once SDL unloads them; memory errors are still caught there.
	cd $(ASAN_BUILD) && ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		ctest --output-on-failure -j $(JOBS) -R '^Sdl'

# The bot plays on four threads, one game each: anything two games share unguarded is a race,
# and ThreadSanitizer fails the run on the first one (every policy, three boards; the
# look-ahead one on a small budget, its many games a play are what counts here).
test-tsan: setup-window
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCORAL_TSAN=ON -DCORAL_BUILD_TESTS=OFF
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target coral-sim
	@for level in tests/fixtures/levels/bench_9x9.json assets/Levels/999.json assets/Levels/10.json; do \
		for policy in random greedy 'lookahead --budget 3'; do \
			echo "test-tsan: $$level, $$policy"; \
			TSAN_OPTIONS=halt_on_error=1 ./$(TSAN_BUILD)/coral-sim bot $$level --plays 12 --threads 4 \
				--policy $$policy > /dev/null || { echo "test-tsan: $$level ($$policy) failed"; exit 1; }; \
		done; \
	done

# The browser build: SDL libraries built for it from Debian's sources (once, cached in
# $(WEB_BUILD)/deps), then the game; $(WEB_BUILD)/site/ is what is served, index.html the page.
web: setup
	bash scripts/web/build-deps $(WEB_BUILD)/deps
	$(EMENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release >/dev/null
	$(EMENV) cmake --build $(WEB_BUILD) -j $(JOBS)

# Serves the page to this machine and the local network (a phone on the same network).
serve-web: web
	node web/serve.mjs $(WEB_BUILD)/site --host 0.0.0.0 --port $(WEB_PORT)

# The page's layout, its server and the game's two packs alone, on small folders of their own
# (no browser build).
test-serve:
	node --test web/test/serve.test.mjs web/test/pack.test.mjs

test-web: web build test-serve
	CORAL_WEB_BUILD=$(abspath $(WEB_BUILD)) CORAL_SIM=$(abspath $(BUILD))/coral-sim \
		node --test web/test/phone.test.mjs

# Page size, time to the first frame and frame CPU time in the browser, against the window.
bench-web: web build
	node web/measure.mjs $(WEB_BUILD) $(BUILD)

# The whole game and its tests built with clang instead of gcc (warnings are errors there too).
clang: setup
	CC=clang CXX=clang++ cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(CLANG_BUILD) -j $(JOBS)

# The fuzz targets (fuzz/): libFuzzer, ASan and UBSan, only what they need. Optimised as the
# game ships (-O2, where clang 14's coroutine faults showed) but with assertions kept; this is
# also what checks in `make test` that the game's code builds with clang.
fuzz-build: setup
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=Debug \
		-DCMAKE_CXX_FLAGS_DEBUG="-O2 -g" -DCORAL_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Each corpus input once, as a regression test: a crash, leak or sanitizer report fails.
fuzz-replay: fuzz-build
	@for t in $(ALL_FUZZ_TARGETS); do \
		echo "fuzz-replay: $$t ($$(ls fuzz/corpus/$$t | wc -l) inputs)"; \
		TMPDIR=$(FUZZ_TMPDIR) ./$(FUZZ_BUILD)/$${t}_fuzz fuzz/corpus/$$t/* \
			> $(FUZZ_BUILD)/replay-$$t.log 2>&1 || \
			{ tail -40 $(FUZZ_BUILD)/replay-$$t.log; echo "fuzz-replay: $$t failed"; exit 1; }; \
	done

# Fuzzes every target for FUZZ_SECONDS at once. New inputs go to $(FUZZ_BUILD)/corpus/<target>
# (the committed seeds in fuzz/corpus stay as they are); a crash is written to
# $(FUZZ_BUILD)/artifacts/<target>/ and named at the end.
fuzz: fuzz-build
	@mkdir -p $(foreach t,$(FUZZ_TARGETS),$(FUZZ_BUILD)/corpus/$(t) $(FUZZ_BUILD)/artifacts/$(t))
	@rm -f $(FUZZ_BUILD)/fuzz-*.log
	@for t in $(FUZZ_TARGETS); do for w in $$(seq 1 $(FUZZ_WORKERS)); do \
		TMPDIR=$(FUZZ_TMPDIR) ./$(FUZZ_BUILD)/$${t}_fuzz -max_total_time=$(FUZZ_SECONDS) \
			-dict=fuzz/coral.dict \
			-max_len=65536 -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 \
			-artifact_prefix=$(FUZZ_BUILD)/artifacts/$$t/ \
			$(FUZZ_BUILD)/corpus/$$t fuzz/corpus/$$t > $(FUZZ_BUILD)/fuzz-$$t-$$w.log 2>&1 & \
	done; done; wait; status=0; \
	for t in $(FUZZ_TARGETS); do \
		runs=$$(cat $(FUZZ_BUILD)/fuzz-$$t-*.log | sed -n 's/^stat::number_of_executed_units: *//p' | awk '{ s += $$1 } END { print s + 0 }'); \
		echo "$$t: $$runs executions; $$(grep -hE '^#[0-9]+' $(FUZZ_BUILD)/fuzz-$$t-1.log | tail -1)"; \
		if ls $(FUZZ_BUILD)/artifacts/$$t/* > /dev/null 2>&1; then \
			echo "  found: $$(ls $(FUZZ_BUILD)/artifacts/$$t/)"; status=1; fi; \
	done; exit $$status

# 10,000 bot plays over the shipped levels in one ASan + UBSan process; prints the resident
# size after a warm-up pass and at the end, and fails on a sanitizer report or growth.
soak: setup-unit
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCORAL_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target coral-soak
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
		./$(ASAN_BUILD)/coral-soak --plays-per-level $(SOAK_PLAYS) --threads $(SOAK_THREADS)

bench: setup
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DCORAL_BUILD_TESTS=OFF -DCORAL_BUILD_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target coral_bench
	./$(BENCH_BUILD)/coral_bench

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(WEB_BUILD) $(CLANG_BUILD) $(FUZZ_BUILD)
