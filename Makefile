# The two commands a newcomer needs: `make run` and `make test`; and
# `make check`, the quick loop while working: the game and its unit tests
# built and the unit tests run; and `make fuzz`, which explores with each fuzz
# target for FUZZ_SECONDS (60).
#
# `make run` installs only what building and running the game needs, and builds
# only the game (Release) and its data. `make test` installs everything else
# too and builds every target: the tests, the tools, the benchmarks, the package. Both share
# one build tree; the tests are switched on there the first time `make test`
# runs, and `make run` afterwards still builds the game alone.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# One test more than there are cores: the real-window tests spend part of
# their time waiting on the game and its X server, and one more keeps every
# core busy (on two cores the tests take 330 s instead of 410).
TEST_JOBS ?= $(shell expr $(JOBS) + 1)
FUZZ_SECONDS ?= 60
CACHE = $(BUILD)/CMakeCache.txt

.PHONY: run check test fuzz test-sanitize build build-game deps deps-run configure configure-run clean format package

run: build-game
	./$(BUILD)/plumrae

build-game: configure-run
	cmake --build $(BUILD) -j $(JOBS) --target plumrae

check: configure
	cmake --build $(BUILD) -j $(JOBS) --target plumrae plumrae_tests
	cd $(BUILD) && ctest --output-on-failure -R '^unit$$'

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)
	$(MAKE) test-sanitize

# The unit tests and the real-window tests labelled "sanitize" again, built
# with ASan and UBSan in $(BUILD)/asan.
test-sanitize: deps
	BUILD_DIR=$(BUILD) JOBS=$(JOBS) TEST_JOBS=$(TEST_JOBS) tools/sanitize-tests.sh

fuzz: configure
	FUZZ_SECONDS=$(FUZZ_SECONDS) cmake --build $(BUILD) -j $(JOBS) --target fuzz

package: build
	cmake --build $(BUILD) --target package

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A tree made by `make run` has the tests off; they are switched on here, and
# the benchmarks with them, so that a change that breaks them is seen (they
# are built, not run: their figures mean something only on a quiet machine).
configure: deps
	@grep -q '^PLUMRAE_TESTS:BOOL=ON' $(CACHE) 2>/dev/null && \
	    grep -q '^PLUMRAE_BENCHMARKS:BOOL=ON' $(CACHE) || \
	    cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPLUMRAE_TESTS=ON -DPLUMRAE_BENCHMARKS=ON

# Any existing tree will do: only the game's own targets are built from it.
configure-run: deps-run
	@[ -f $(CACHE) ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPLUMRAE_TESTS=OFF

deps:
	@tools/install-deps.sh test

deps-run:
	@tools/install-deps.sh run

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h' '*.c')

clean:
	rm -rf $(BUILD)
