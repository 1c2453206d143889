# The two commands of the README: `make run` and `make test`.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build run test test-asan test-tsan clean

deps:
	@./scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Builds and runs cwdrill in the project root, where MORSE.TXT is.
run: build
	@if [ -x $(BUILD)/cwdrill/cwdrill ]; then exec $(BUILD)/cwdrill/cwdrill; \
	else echo "cwdrill is not built yet"; exit 1; fi

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@$(MAKE) --no-print-directory test BUILD=build-asan CMAKE_FLAGS="-DCWSUITE_ASAN=ON -DCWSUITE_BENCH=OFF $(CMAKE_FLAGS)"

# The threaded parts under ThreadSanitizer: their own tests, the device
# tests (the sound render thread, the key-line thread) and the programs run
# end to end.
test-tsan: build-tsan-configure
	@cmake --build build-tsan -j $(JOBS)
	@cd build-tsan && ctest --output-on-failure -j $(JOBS) -L "threaded|device_tests|e2e"

build-tsan-configure: deps
	@cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCWSUITE_TSAN=ON -DCWSUITE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null

clean:
	rm -rf build build-asan build-tsan
