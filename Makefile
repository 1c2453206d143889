# The two commands of the README: `make run` and `make test`. Each build is a
# preset of CMakePresets.json: PRESET=default (build/), release, asan, tsan,
# fuzz (build-NAME/). CMAKE_FLAGS adds cache settings, e.g.
# CMAKE_FLAGS=-DCWSUITE_WERROR=ON.
PRESET ?= default
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: deps configure build run test test-release test-asan test-tsan package clean

deps:
	@./scripts/install-deps test

configure: deps
	@cmake --preset $(PRESET) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

# Installs only what building and running needs, builds the three programs
# alone (preset programs, Release) and runs cwdrill in the project root,
# where MORSE.TXT is.
run:
	@./scripts/install-deps run
	@cmake --preset programs $(CMAKE_FLAGS) >/dev/null
	@cmake --build --preset programs -j $(JOBS)
	@exec build-programs/cwdrill/cwdrill

test: build
	@ctest --preset $(PRESET) -j $(JOBS)

# The whole suite built as it is packaged.
test-release:
	@$(MAKE) --no-print-directory test PRESET=release

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# The threaded parts under ThreadSanitizer: their own tests, the device
# tests (the sound render thread, the key-line thread) and the programs run
# end to end.
test-tsan:
	@$(MAKE) --no-print-directory test PRESET=tsan

# The Debian package in build-package/, checked by lintian.
package:
	@./scripts/build-deb

# Every build folder, of every preset and of any other name.
clean:
	rm -rf build build-*/
