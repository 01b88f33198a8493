# make            installs what the build and the whole product need (when it
#                 may), builds everything into build/ (programs in build/bin)
# make test       also installs what the tests need, builds and runs every test
# make run        builds and starts the main program (PROGRAM=fluxmean starts another)
# make install    a release build installed, stripped, in PREFIX (/usr/local; PREFIX=~/.local for one user)
# make uninstall  removes what make install put in PREFIX
# make package    the Debian package, in build-package/package/
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
PROGRAM ?= muf

.PHONY: all deps configure test run bench clean install uninstall package

# What ensure-deps installs: the tests' packages too for make test.
DEPS_FOR =
test: DEPS_FOR = test

# The line on a missing package that the build went on without comes again
# at the end, where it is seen.
all: configure
	cmake --build $(BUILD) -j $(JOBS)
	@[ "$(DEPS_FOR)" = test ] || tools/ensure-deps.sh --say

deps:
	@tools/ensure-deps.sh $(DEPS_FOR)

configure: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

test: all
	@status=0; ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) || status=$$?; \
	  tools/ensure-deps.sh test --say; exit $$status

run: all
	@$(BUILD)/bin/soltraza $(PROGRAM)

bench: all
	@for b in $(BUILD)/benchmarks/*; do [ -x "$$b" ] && "$$b"; done; true

# The release builds of make install and make package hold only what is installed.
PREFIX ?= /usr/local
RELEASE_BUILD ?= build-release
PACKAGE_BUILD ?= build-package
RELEASE_FLAGS = -DCMAKE_BUILD_TYPE=Release -DSOLTRAZA_BENCHMARKS=OFF -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON

install: deps
	@cmake -S . -B $(RELEASE_BUILD) $(RELEASE_FLAGS) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	cmake --build $(RELEASE_BUILD) -j $(JOBS) --target installed
	cmake --install $(RELEASE_BUILD)

uninstall:
	cmake --build $(RELEASE_BUILD) --target uninstall

# The package is built with Debian's hardening flags (as dpkg-buildflags gives them).
BUILDFLAGS = DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get
package:
	@tools/ensure-deps.sh package
	@cmake -S . -B $(PACKAGE_BUILD) $(RELEASE_FLAGS) -DCMAKE_INSTALL_PREFIX=/usr \
	  -DCMAKE_CXX_FLAGS="$$($(BUILDFLAGS) CPPFLAGS) $$($(BUILDFLAGS) CXXFLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$$($(BUILDFLAGS) LDFLAGS)" >/dev/null
	cmake --build $(PACKAGE_BUILD) -j $(JOBS) --target installed
	@rm -f $(PACKAGE_BUILD)/package/*.deb
	cd $(PACKAGE_BUILD) && cpack -G DEB >/dev/null
	@packaging/set-installed-size.sh $(PACKAGE_BUILD)/package/*.deb
	@ls $(PACKAGE_BUILD)/package/*.deb

clean:
	rm -rf $(BUILD)
