# Front door: each target installs what is missing, configures, builds and
# then does its job. BUILD picks the build directory, PREFIX the install root.
BUILD ?= build
ASAN_BUILD ?= build-asan
RELEASE_BUILD ?= build-release
CLANG_BUILD ?= build-clang
WINDOWS_BUILD ?= build-windows
WEB_BUILD ?= build-web
WEB_DIST ?= dist/web
WEB_PORT ?= 8000
PREFIX ?= /usr/local
ARGS ?=

.PHONY: all deps build run test test-fast sanitize test-builds bench install clean windows windows-build test-windows web serve-web
.PHONY: deb dist test-release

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
# address and undefined-behaviour sanitizers, then the builds packagers make,
# then the releases. Every group runs even when one fails; the wall time of
# each is printed at the end (scripts/timed-groups.sh), and any failed group
# fails the target. Every package any group needs is installed first; from
# then on the machine's apt configuration must stay as it is (a package's
# own files under /etc/apt, such as appstream's hook, come with that first
# install), and every place that shows the version must show the same one.
test: build
	@./scripts/install-deps.sh all
	@./tests/release/etc_apt.sh save $(BUILD)/etc-apt.sums
	@./scripts/timed-groups.sh \
		"main suite" "ctest --test-dir $(BUILD) --output-on-failure" \
		"sanitizers" "$(MAKE) sanitize" \
		"Release/clang builds" "$(MAKE) test-builds" \
		"Windows" "$(MAKE) test-windows" \
		"releases" "$(MAKE) test-release && REQUIRE='deb zip web' ./tests/release/versions.sh $(BUILD)" \
		"apt config untouched" "./tests/release/etc_apt.sh check $(BUILD)/etc-apt.sums"

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -LE slow

sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DGLYPHWERK_SANITIZE=ON
	cmake --build $(ASAN_BUILD)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
		ctest --test-dir $(ASAN_BUILD) --output-on-failure -LE slow

# Every compiler and build type must draw the same show, and optimizers are
# where they part (GCC 12.2 at -O3 once miscompiled a loop that -O2 and clang
# got right): the unit tests, the golden frames and the capture's tests in a
# gcc Release (-O3) build, and the golden frames from Debian's clang at -O3
# (its data files made by its own build of the tools, checked by the same
# frames). The clang build leaves FFmpeg out, as a platform without it
# would, and checks that --capture then says so.
test-builds: deps
	cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(RELEASE_BUILD) --target unit_tests glyphwerk capture_tests
	ctest --test-dir $(RELEASE_BUILD) --output-on-failure -L unit
	ctest --test-dir $(RELEASE_BUILD) --output-on-failure -R '^golden_frames$$'
	ctest --test-dir $(RELEASE_BUILD) --output-on-failure -L capture
	cmake -S . -B $(CLANG_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DGLYPHWERK_CAPTURE=OFF
	cmake --build $(CLANG_BUILD) --target glyphwerk
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -R '^(golden_frames|capture_unavailable)$$'

# The Windows build, cross-compiled with mingw-w64 against libopenmpt and
# SDL2 built from Debian's sources (scripts/windows-deps.sh, cached under
# $(BUILD)/windows-deps), its data files taken from the Linux build; its
# tests run under wine. `make windows` packs dist/glyphwerk-<version>-win64.zip.
windows-build: build
	@prefix=$$(./scripts/windows-deps.sh | tail -n 1) && \
	PKG_CONFIG_LIBDIR=$$prefix/lib/pkgconfig cmake -S . -B $(WINDOWS_BUILD) -G Ninja \
		-DCMAKE_TOOLCHAIN_FILE=$(CURDIR)/cmake/windows/toolchain.cmake -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_PREFIX_PATH=$$prefix -DGLYPHWERK_HOST_DATA_DIR=$(abspath $(BUILD))/data
	cmake --build $(WINDOWS_BUILD) --target glyphwerk unit_tests

test-windows: windows-build
	ctest --test-dir $(WINDOWS_BUILD) --output-on-failure

windows: windows-build
	@./scripts/windows-zip.sh $(WINDOWS_BUILD) dist/glyphwerk-$$(./scripts/version.sh)-win64.zip

# The web page: the show built for WebAssembly with Debian's emscripten
# against libopenmpt built from Debian's source (scripts/web-deps.sh, cached
# under $(BUILD)/web-deps), its data files taken from the Linux build, in
# dist/web/: static files for any web server. `make serve-web` serves them
# on http://localhost:$(WEB_PORT)/.
web: build
	@./scripts/web-build.sh $(BUILD) $(WEB_BUILD) $(WEB_DIST)

serve-web: web
	@echo "serving $(WEB_DIST) on http://localhost:$(WEB_PORT)/ (Ctrl-C stops)"
	cd $(WEB_DIST) && python3 -m http.server $(WEB_PORT) --bind 127.0.0.1

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

# Releases. `make dist`: dist/glyphwerk-<version>.tar.gz, the same bytes for
# the same commit. `make deb`: dist/glyphwerk_<version>-<revision>_amd64.deb,
# built by dpkg-buildpackage from that tarball: a second build of the
# program and its data tools only (97 steps): a minute of CPU, 8 to 13
# minutes on two cores shared at a load of 20; the package's checks take
# under 2 minutes more.
dist:
	@./scripts/dist.sh

deb:
	@./scripts/deb.sh $(BUILD)

# What a release must be: the package built, clean by lintian, installed
# with apt, working, and removed without a trace; the Windows zip with every
# notice; the source tarball reproducible; one version everywhere.
test-release: build
	@./scripts/install-deps.sh release
	@deb=$$(./scripts/deb.sh $(BUILD)) && ./tests/release/deb_package.sh "$$deb"
	@./tests/release/dist_twice.sh
	$(MAKE) windows
	@./tests/release/zip_notices.sh $(WINDOWS_BUILD) dist/glyphwerk-$$(./scripts/version.sh)-win64.zip
	@REQUIRE="deb zip" ./tests/release/versions.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(RELEASE_BUILD) $(CLANG_BUILD) $(WINDOWS_BUILD)
