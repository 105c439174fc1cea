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

pictures: build
	cmake --build $(BUILD) -t pictures

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
