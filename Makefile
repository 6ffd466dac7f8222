# Front door: each target installs what is missing, configures, builds and
# then does its job. BUILD picks the build directory, PREFIX the install root.
BUILD ?= build
ASAN_BUILD ?= build-asan
PREFIX ?= /usr/local
ARGS ?=

.PHONY: all deps build run test test-fast sanitize bench install clean

all: build

deps:
	@./scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_INSTALL_PREFIX=$(PREFIX)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD)

run: build
	$(BUILD)/glyphwerk $(ARGS)

# The whole suite, then the unit tests and the scene walk again under the
# address and undefined-behaviour sanitizers.
test: build
	ctest --test-dir $(BUILD) --output-on-failure
	$(MAKE) sanitize

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -LE slow

sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLYPHWERK_SANITIZE=ON
	cmake --build $(ASAN_BUILD)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -LE slow

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
