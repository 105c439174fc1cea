# The two commands a new user needs: `make run` plays, `make test` proves.
# Both install missing Debian packages first and build incrementally.

BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)
INSTALL_BUILD ?= build-install

# The prefix goes to the shell in single quotes, so that a space or any
# other character in it stays part of it; one that holds a single quote,
# or is not absolute, is refused before anything is built or installed.
ifneq ($(findstring ',$(PREFIX)),)
$(error PREFIX holds a single quote, which is not supported: $(PREFIX))
endif
ifneq ($(patsubst /%,,$(firstword $(PREFIX))),)
$(error PREFIX must be an absolute path: $(PREFIX))
endif

WINDOWS_BUILD ?= build-windows

.PHONY: run test test-debian13 bench-bare deps build build-asan bench install package pictures clean \
        windows test-windows windows-deps bench-windows

run: build
	cd pictures && exec $(abspath $(BUILD))/hangman

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L sanitized

# The same suite on Debian 13, in a root of its own (see the script).
test-debian13:
	tools/in-debian-root trixie test

# The benchmarks on a bare Debian 12, in a root that holds only what the
# suite installs: a machine without a desktop.
bench-bare:
	tools/in-debian-root bookworm bench

deps:
	@tools/install-deps

$(BUILD)/Makefile: | deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX='$(PREFIX)'

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/Makefile: | deps
	cmake -S . -B $(ASAN_BUILD) -DHANGMAN_SANITIZE=ON

build-asan: deps $(ASAN_BUILD)/Makefile
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Installs the game alone to PREFIX (default /usr/local), from a build of
# its own: the desktop entry and the manual page name PREFIX, and the
# build that the tests use keeps its own.
install: deps
	cmake -S . -B '$(INSTALL_BUILD)' -DCMAKE_INSTALL_PREFIX='$(PREFIX)' \
	      -DBUILD_TESTING=OFF >/dev/null
	cmake --build '$(INSTALL_BUILD)' -j $(JOBS)
	cmake --install '$(INSTALL_BUILD)'

# A .deb for /usr, built with Debian's flags, its dependencies read off the
# binary.
package: deps
	cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF \
	      -DHANGMAN_DPKG_BUILDFLAGS=ON
	cmake --build build-deb -j $(JOBS)
	cd build-deb && cpack -G DEB
	@ls build-deb/*.deb

# Start-up, memory and click costs against their targets (not a test).
bench: build
	/usr/bin/python3 bench/run.py $(BUILD) pictures

# The game for Windows, cross-built with mingw-w64 against the toolkit's
# Windows port, which tools/windows-toolkit builds once from Debian's
# sources into a cache; then its installer and zip.
windows-deps:
	@tools/install-deps windows

windows: windows-deps
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
	      -DHANGMAN_WINDOWS_TOOLKIT="$$(tools/windows-toolkit)"
	cmake --build $(WINDOWS_BUILD) -j $(JOBS)
	cmake --build $(WINDOWS_BUILD) -t windows-packages

# Its suite under Wine.
test-windows: windows
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure -j $(JOBS)

# Its start-up and clicks under Wine (not a test), timed by the Debian
# build's X programs.
bench-windows: build windows
	/usr/bin/python3 bench/wine_bench.py $(BUILD) $(WINDOWS_BUILD) pictures

pictures: build
	cmake --build $(BUILD) -t pictures

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-deb '$(INSTALL_BUILD)' $(WINDOWS_BUILD)
