# The commands a developer needs:
#
#   make run      installs only what building and running the game needs,
#                 builds only the game (Release) and its data, and starts it
#   make check    builds the game and its unit tests and runs them: the quick
#                 loop while working (seconds on a built tree)
#   make test     installs everything else too, builds every target (the
#                 tests, the tools, the benchmarks, the fuzz targets, the
#                 package), runs every test, then the sanitized run
#   make fuzz     explores with each fuzz target for FUZZ_SECONDS (60)
#   make tidy     clang-tidy over the sources, as the test "tidy" does
#   make format   rewrites the sources as clang-format would
#
# All of them share one build tree; the tests are switched on there the first
# time a target that needs them runs, and `make run` afterwards still builds
# the game alone.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# One test more than there are cores: the real-window tests spend part of
# their time waiting on the game and its X server, and one more keeps every
# core busy.
TEST_JOBS ?= $(shell expr $(JOBS) + 1)
# Compiler warnings are errors where CI builds (.ci/run sets WERROR=ON), never
# in a developer's build.
WERROR ?= OFF
FUZZ_SECONDS ?= 60
CACHE = $(BUILD)/CMakeCache.txt

.PHONY: run check test test-sanitize fuzz tidy build build-game deps deps-run configure \
	configure-run clean format package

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
	BUILD_DIR=$(BUILD) JOBS=$(JOBS) TEST_JOBS=$(TEST_JOBS) PLUMRAE_WERROR=$(WERROR) \
	    tools/sanitize-tests.sh

fuzz: configure
	FUZZ_SECONDS=$(FUZZ_SECONDS) cmake --build $(BUILD) -j $(JOBS) --target fuzz

tidy: configure
	JOBS=$(JOBS) tools/tidy.sh $(BUILD)

package: build
	cmake --build $(BUILD) --target package

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# A tree made by `make run` has the tests off; they are switched on here, and
# the benchmarks with them, so that a change that breaks them is seen (they
# are built, not run: their figures mean something only on a quiet machine).
configure: deps
	@grep -q '^PLUMRAE_TESTS:BOOL=ON' $(CACHE) 2>/dev/null && \
	    grep -q '^PLUMRAE_BENCHMARKS:BOOL=ON' $(CACHE) && \
	    grep -q '^PLUMRAE_WERROR:BOOL=$(WERROR)$$' $(CACHE) || \
	    cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DPLUMRAE_TESTS=ON \
	        -DPLUMRAE_BENCHMARKS=ON -DPLUMRAE_WERROR=$(WERROR)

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
