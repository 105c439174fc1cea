# The two commands a new user needs: `make run` plays, `make test` proves.
# Both install missing Debian packages first and build incrementally.

BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
JOBS ?= $(shell nproc)

.PHONY: run test deps build build-asan bench install package pictures clean

run: build
	cd pictures && exec ../$(BUILD)/hangman

test: build build-asan
	ctest --test-dir $(BUILD) --output-on-failure
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -L sanitized

deps:
	@tools/install-deps

$(BUILD)/Makefile: | deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

$(ASAN_BUILD)/Makefile: | deps
	cmake -S . -B $(ASAN_BUILD) -DHANGMAN_SANITIZE=ON

build-asan: deps $(ASAN_BUILD)/Makefile
	cmake --build $(ASAN_BUILD) -j $(JOBS)

# Installs to PREFIX (default /usr/local); the desktop entry is written for
# that prefix, so changing it reconfigures.
install: deps
	cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD)

# A .deb for /usr, with its dependencies read off the binary.
package: deps
	cmake -S . -B build-deb -DCMAKE_INSTALL_PREFIX=/usr -DBUILD_TESTING=OFF
	cmake --build build-deb -j $(JOBS)
	cd build-deb && cpack -G DEB
	@ls build-deb/*.deb

# Start-up, memory and click costs against their targets (not a test).
bench: build
	/usr/bin/python3 bench/run.py $(BUILD) pictures

pictures: build
	cmake --build $(BUILD) -t pictures

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) build-deb
