# The two commands a newcomer needs: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
TEST_JOBS ?= $(JOBS)

.PHONY: run test test-sanitize build deps configure clean format package

run: build
	./$(BUILD)/plumrae

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)
	$(MAKE) test-sanitize

# The unit and real-window tests again, built with ASan and UBSan in $(BUILD)/asan.
test-sanitize: deps
	BUILD_DIR=$(BUILD) JOBS=$(TEST_JOBS) tools/sanitize-tests.sh

package: build
	cmake --build $(BUILD) --target package

build: configure
	cmake --build $(BUILD) -j $(JOBS)

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

deps:
	@tools/install-deps.sh

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h' '*.c')

clean:
	rm -rf $(BUILD)
