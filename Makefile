# SPDX-FileCopyrightText: 2026 Quorvane
# SPDX-License-Identifier: GPL-3.0-or-later
# Set-up and everyday commands; see README.md.
BUILD_DIR    ?= build
SANITIZE_DIR ?= build-sanitize
BENCH_DIR    ?= build-bench
FUZZ_DIR     ?= build-fuzz
PACKAGE_DIR  ?= build-package
FUZZ_SECONDS ?= 60
BUILD_TYPE   ?= RelWithDebInfo
JOBS         ?= $(shell nproc)

CMAKE_OPTIONS := -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DCMAKE_EXPORT_COMPILE_COMMANDS=ON
ifeq ($(CI),true)
CMAKE_OPTIONS += -DNIMBREL_WERROR=ON
endif

.PHONY: all deps test-deps configure build build-tests run test package bench fuzz format \
	test-sanitize clean

all: build

LISTS := scripts/debian-packages.txt
TEST_LISTS := $(LISTS) scripts/debian-packages-test.txt scripts/debian-packages-panels.txt

# What building and running need, and nothing more.
deps:
	@scripts/install-deps $(LISTS)

# Adds what the tests need: the test frameworks, the validators, and the desktops that the panel
# end-to-end tests run Nimbrel on.
test-deps:
	@scripts/install-deps $(TEST_LISTS)

# Without the tests, which need packages of their own; `make test` turns them on in the same
# build folder.
$(BUILD_DIR)/build.ninja: | deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_OPTIONS) -DNIMBREL_BUILD_TESTS=OFF \
		-DNIMBREL_BUILD_BENCHMARKS=OFF

configure: deps $(BUILD_DIR)/build.ninja

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# On GNOME Shell or Plasma 6, offers to install Nimbrel's own panel widget for the user first.
# Without a graphical session the panel application exits with 3: show the status line instead.
run: build
	@scripts/offer-panel-widget $(BUILD_DIR)
	@$(BUILD_DIR)/src/app/nimbrel; status=$$?; \
	if [ $$status -eq 3 ]; then exec $(BUILD_DIR)/src/app/nimbrel --status-line; fi; exit $$status

build-tests: test-deps
	cmake -S . -B $(BUILD_DIR) $(CMAKE_OPTIONS) -DNIMBREL_BUILD_TESTS=ON \
		-DNIMBREL_BUILD_BENCHMARKS=ON
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build-tests
	ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(JOBS)

# A Debian package of a release build installed under /usr, checked with lintian.
package:
	@scripts/install-deps $(LISTS) scripts/debian-packages-package.txt
	cmake -S . -B $(PACKAGE_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
		-DNIMBREL_BUILD_TESTS=OFF -DNIMBREL_BUILD_BENCHMARKS=OFF
	cmake --build $(PACKAGE_DIR) -j $(JOBS)
	cd $(PACKAGE_DIR) && cpack
	lintian --fail-on error $(PACKAGE_DIR)/nimbrel_*.deb
	@ls $(PACKAGE_DIR)/nimbrel_*.deb

bench:
	@scripts/install-deps $(LISTS) scripts/debian-packages-test.txt scripts/debian-packages-panels.txt \
		scripts/debian-packages-bench.txt
	cmake -S . -B $(BENCH_DIR) $(CMAKE_OPTIONS) -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BENCH_DIR) -j $(JOBS) --target benchmarks
	@for b in $(BENCH_DIR)/benchmarks/*_benchmark; do echo "== $$b"; "$$b" || exit 1; done
	cmake --build $(BENCH_DIR) -j $(JOBS) --target nimbrel nimbrel-status-line
	benchmarks/process-cost.sh $(BENCH_DIR)
	benchmarks/settings-memory.sh $(BENCH_DIR)/src/app/nimbrel
	benchmarks/settings-memory.sh $(BENCH_DIR)/src/app/nimbrel activity
	benchmarks/desktop-cost.sh $(BENCH_DIR)

# Under libFuzzer with ASan and UBSan, FUZZ_SECONDS each: the markdown parser (seeded with the
# offline documents), the netlink readers (seeded with kernel replies) and the preferences file
# load (seeded with stored files).
fuzz:
	@scripts/install-deps $(LISTS) scripts/debian-packages-test.txt scripts/debian-packages-fuzz.txt
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DNIMBREL_FUZZ=ON -DNIMBREL_BUILD_BENCHMARKS=OFF
	cmake --build $(FUZZ_DIR) --target markdown_fuzzer netlink_fuzzer preferences_file_fuzzer
	mkdir -p $(FUZZ_DIR)/corpus/markdown $(FUZZ_DIR)/corpus/netlink $(FUZZ_DIR)/corpus/preferences
	cp Documentation/*/*.md tests/offlinedocs/fuzz/seeds/* $(FUZZ_DIR)/corpus/markdown/
	cp tests/network/replies/*.bin tests/apps/replies/*.bin $(FUZZ_DIR)/corpus/netlink/
	cp tests/preferences/fuzz/seeds/* $(FUZZ_DIR)/corpus/preferences/
	$(FUZZ_DIR)/tests/offlinedocs/markdown_fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=5 \
		-rss_limit_mb=2048 -print_final_stats=1 $(FUZZ_DIR)/corpus/markdown
	$(FUZZ_DIR)/tests/network/netlink_fuzzer -max_total_time=$(FUZZ_SECONDS) -timeout=5 \
		-rss_limit_mb=2048 -print_final_stats=1 $(FUZZ_DIR)/corpus/netlink
	$(FUZZ_DIR)/tests/preferences/preferences_file_fuzzer -max_total_time=$(FUZZ_SECONDS) \
		-timeout=5 -rss_limit_mb=2048 -print_final_stats=1 $(FUZZ_DIR)/corpus/preferences

format:
	@scripts/install-deps scripts/debian-packages-format.txt
	git ls-files -z '*.cpp' '*.h' '*.h.in' '*.cpp.in' | xargs -0 clang-format -i

# The desktops' end-to-end tests exercise the hosts far more than our code, which `make test`
# has already run on them; `make test-sanitize SANITIZE_SKIPS='^$$'` runs them too.
SANITIZE_SKIPS ?= ^(PanelEndToEnd|WaylandBarEndToEnd|PlasmaWaylandEndToEnd)\.
test-sanitize: test-deps
	cmake -S . -B $(SANITIZE_DIR) $(CMAKE_OPTIONS) -DCMAKE_BUILD_TYPE=Debug -DNIMBREL_SANITIZE=ON \
		-DNIMBREL_BUILD_TESTS=ON -DNIMBREL_BUILD_BENCHMARKS=ON
	cmake --build $(SANITIZE_DIR) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizer/lsan.supp:print_suppressions=0 \
		ctest --test-dir $(SANITIZE_DIR) --output-on-failure -j $(JOBS) \
		-E '$(SANITIZE_SKIPS)'

clean:
	rm -rf $(BUILD_DIR) $(SANITIZE_DIR) $(BENCH_DIR) $(FUZZ_DIR) $(PACKAGE_DIR)
