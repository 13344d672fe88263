# The two set-up commands: `make play` builds and plays, `make test` builds and runs every test.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The second test build: AddressSanitizer, UndefinedBehaviorSanitizer and leak detection, with
# clang, so that both compilers stay free of warnings.
ASAN_BUILD ?= build-asan
# The builds of a packager: Release with everything, and Release without the tests and without
# SDL2, installed (scripts/check-package).
RELEASE_BUILD ?= build-release
PACKAGE_BUILD ?= build-package
# The library as shared libraries, installed, a program linked on them (scripts/check-shared).
SHARED_BUILD ?= build-shared
ASAN_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# `make fuzz`: the libFuzzer targets, each run for FUZZ_SECONDS (FUZZ_JOBS at a time).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_JOBS ?= 1
# `make web`: the site (WebAssembly, the page and the game's data) in $(WEB_BUILD)/site.
WEB_BUILD ?= build-web
SERVE_PORT ?= 8000
# A release: `make dist` (the source tarball), `make package` (the Debian packages, built in
# $(DEB_BUILD)) and `make site` (the web version's zip), each with its checksum, in $(DIST_DIR).
DIST_DIR ?= build-dist
DEB_BUILD ?= build-deb

.PHONY: all bootstrap configure build play test test-asan test-package bench fuzz format docs \
  web serve web-figures dist package site

all: build

bootstrap:
	@scripts/bootstrap

configure: bootstrap
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

play: build
	@cd $(BUILD)/data && ../riddle-castle

# Our own test trees turn warnings into errors. The web tests, which mostly wait for the game's
# real time in a browser, run beside the sanitizer tree and the packager's builds (scripts/beside
# shows their output after those).
test: bootstrap
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DRC_WERROR=ON $(LAUNCHER_FLAGS) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure
	@scripts/build-web $(BUILD) $(WEB_BUILD) $(JOBS)
	@scripts/beside $(WEB_BUILD)/test-web.log scripts/test-web $(BUILD) $(WEB_BUILD) -- \
	  $(MAKE) --no-print-directory test-asan test-package

# The packager's builds of make test, after its first tree.
test-package:
	@scripts/check-package $(BUILD) $(RELEASE_BUILD) $(PACKAGE_BUILD) $(JOBS)
	@scripts/check-shared $(SHARED_BUILD) $(JOBS)
	@scripts/check-reproducible $(BUILD) $(JOBS) $(CMAKE_FLAGS) -DRC_WERROR=ON

# The sanitizer tree of make test, built and tested.
test-asan:
	@grep -qs 'CMAKE_CXX_COMPILER:.*clang' $(ASAN_BUILD)/CMakeCache.txt || rm -rf $(ASAN_BUILD)
	@cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DRC_WERROR=ON -DRC_SANITIZE=ON \
	  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ $(LAUNCHER_FLAGS) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	@$(ASAN_ENV) ctest --test-dir $(ASAN_BUILD) -j $(JOBS) --output-on-failure

# make test's compilers run through ccache when the machine has it (scripts/bootstrap installs
# it, so that it is looked for only when a recipe runs): the trees of one run share what they
# compile alike (the package tree is the Release tree less some programs), and another clone or
# the next run finds it in ccache's own directory (~/.cache/ccache). The working directory is left
# out of the hash, as the prefix maps of CMakeLists.txt keep it out of the objects. Paths are not
# rewritten relative to the tree (ccache's base folder): that would change the file names in the
# debugging information, and a tree compiled in and out of make test would differ.
CCACHE = $(shell command -v ccache 2>/dev/null)
LAUNCHER_FLAGS = $(if $(CCACHE),$(foreach lang,C CXX,-DCMAKE_$(lang)_COMPILER_LAUNCHER=$(CCACHE)))
test test-asan test-package: export CMAKE_C_COMPILER_LAUNCHER = $(CCACHE)
test test-asan test-package: export CMAKE_CXX_COMPILER_LAUNCHER = $(CCACHE)
test test-asan test-package: export CCACHE_NOHASHDIR = 1

bench: configure
	@cmake --build $(BUILD) -j $(JOBS) --target benchmarks
	@scripts/run-bench $(BUILD)

web: build
	@scripts/build-web $(BUILD) $(WEB_BUILD) $(JOBS)

serve: web
	@node scripts/serve-site.mjs $(WEB_BUILD)/site $(SERVE_PORT)

web-figures: web
	@scripts/web-figures $(WEB_BUILD)

dist:
	@scripts/make-dist $(DIST_DIR)

# Lintian stops it at an error or a warning; then the packages are installed into a fresh root
# and the game played there (scripts/check-deb).
package:
	@RC_BOOTSTRAP_EXTRA="dpkg-dev lintian" scripts/bootstrap
	@scripts/make-package $(DEB_BUILD) $(DIST_DIR) $(JOBS)
	@lintian --fail-on error,warning $(DIST_DIR)/*.deb
	@scripts/check-deb $(DIST_DIR)/riddle-castle_*.deb $(DIST_DIR)/libtessera-dev_*.deb

site: web
	@scripts/make-site $(WEB_BUILD) $(DIST_DIR)

fuzz:
	@RC_BOOTSTRAP_EXTRA="clang libclang-rt-14-dev python3" scripts/bootstrap
	@cmake -S fuzz -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS)
	@fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_JOBS)

# The reference pages of docs/, from the comments of the public headers.
docs: configure
	@cmake --build $(BUILD) -j $(JOBS) --target make-docs
	@$(BUILD)/make-docs . docs

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i
