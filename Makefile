# The two commands of the README: `make run` and `make test`. Each build is a
# preset of CMakePresets.json: PRESET=default (build/), release, asan, tsan,
# fuzz (build-NAME/). CMAKE_FLAGS adds cache settings, e.g.
# CMAKE_FLAGS=-DCWSUITE_WERROR=ON.
PRESET ?= default
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# Where `make install` puts the programs: bin/, share/cwsuite (the practice
# text, which the programs find there), share/man. /usr/local for root,
# ~/.local for a user (Debian's ~/.profile puts ~/.local/bin on PATH).
PREFIX ?= $(if $(filter 0,$(shell id -u)),/usr/local,$(HOME)/.local)

.PHONY: deps configure build run install test test-release test-asan test-tsan package clean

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

# The programs of `make run`, built for PREFIX and installed there.
install:
	@./scripts/install-deps run
	@cmake --preset programs -DCMAKE_INSTALL_PREFIX=$(PREFIX) $(CMAKE_FLAGS) >/dev/null
	@cmake --build --preset programs -j $(JOBS)
	@cmake --install build-programs
	@echo "Installed in $(PREFIX)/bin: cwdrill, morse, linesend"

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
