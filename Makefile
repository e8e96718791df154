# vornel: the two commands of the README, and the builds behind them.
#   make run   installs what is missing, builds the three programs, and opens the editor on a copy
#              of a sample crop
#              (made once and kept; FRESH=1 starts over, SAMPLE=maize opens another)
#   make test  installs what is missing, builds, and runs every test twice:
#              a normal build and one with AddressSanitizer and UndefinedBehaviorSanitizer
#   make install [PREFIX=/usr/local]    builds and installs the programs, data, manuals,
#                                       menu entry and icon
#   make uninstall [PREFIX=/usr/local]  removes exactly what make install put there, and the
#                                       folders it made when they end up empty
#   make package   builds vornel_VERSION_ARCH.deb in the build folder
#   make docs-images  copies the README's contact sheet and animation, as the build makes
#                     them, into docs/images
#   make bench      the native benchmarks (bench/*.cpp), then, when the page is built, bench-web
#   make bench-web  builds the page and measures its longest main-thread task on an import
#                   of each of the worst picture files (bench/web_import.mjs; RUNS=5)

JOBS    ?= $(shell nproc 2>/dev/null || echo 2)
BUILD   ?= build
ASAN    ?= build-asan
SAMPLE  ?= wheat
RUNDIR  ?= $(BUILD)/run
PREFIX  ?= /usr/local
FUZZ    ?= build-fuzz
FUZZERS := pcx crop script png png_libpng inflate_zlib editing
FUZZ_SECONDS ?= 600
WEB     ?= build-web
WEBPORT ?= 8015
RUNS    ?= 5

.PHONY: docs-images all deps build build-editor build-installables build-asan test test-normal test-asan run bench \
        install uninstall package clean build-fuzz fuzz fuzz-ci $(FUZZERS:%=fuzz-run-%) web web-serve web-figures \
        bench-web

all: build

deps:
	@bash scripts/install-deps

# A build folder counts as configured once CMake has written its Makefile,
# which it does last. A configure that fails takes its cache and Makefile
# away with it, so the next make configures again instead of building in a
# half-made folder.
configure = $(1) || { rm -f $(2)/Makefile $(2)/CMakeCache.txt; exit 1; }

$(BUILD)/Makefile:
	$(call configure,cmake -S . -B $(BUILD) -DVORNEL_WERROR=ON -DVORNEL_WEB_SITE_DIR=$(abspath $(WEB))/site,$(BUILD))

$(ASAN)/Makefile:
	$(call configure,cmake -S . -B $(ASAN) -DVORNEL_WERROR=ON -DVORNEL_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug,$(ASAN))

build: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS)

# The three programs and their data, for make run: no tests.
build-editor: deps $(BUILD)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target vornel vornel-crp vornel-replay vornel_data

# What make install and make package put in place, and nothing else.
build-installables: deps $(BUILD)/Makefile
	@echo "Building what make install and make package put in place: the programs, their data and manuals (no tests)"
	cmake --build $(BUILD) -j $(JOBS) --target vornel_installables

# The README's contact sheet and growth animation, as the build makes them.
docs-images: build
	cp $(BUILD)/docs/images/samples-sheet.png $(BUILD)/docs/images/wheat-growth.png docs/images/

build-asan: deps $(ASAN)/Makefile
	cmake --build $(ASAN) -j $(JOBS)

test-normal: build web
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN) && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j $(JOBS)

test: test-normal test-asan

# The editor works on a copy, so the bundled sample stays as it is. The copy
# is made once and then kept with the user's work in it; FRESH=1 starts over.
run:
	@if [ ! -f data/samples/$(SAMPLE).txt ]; then \
	  echo "There is no sample crop \"$(SAMPLE)\". The samples are:"; \
	  for f in data/samples/*.txt; do n=$${f##*/}; echo "  make run SAMPLE=$${n%.txt}"; done; \
	  exit 1; \
	fi
	@$(MAKE) --no-print-directory build-editor
	@mkdir -p $(RUNDIR)
	@if [ "$(FRESH)" = 1 ] || [ ! -e $(RUNDIR)/$(SAMPLE).crp ]; then \
	  cp $(BUILD)/data/samples/$(SAMPLE).crp $(RUNDIR)/$(SAMPLE).crp; \
	  echo "Opening a fresh copy of the sample: $(RUNDIR)/$(SAMPLE).crp"; \
	else \
	  echo "Opening $(RUNDIR)/$(SAMPLE).crp as you left it (make run FRESH=1 starts over)"; \
	fi
	cd $(RUNDIR) && ../vornel $(SAMPLE).crp

# DESTDIR, as usual, stages the install under another root.
install: build-installables
	DESTDIR="$(DESTDIR)" bash scripts/install-tree install $(BUILD) $(PREFIX)

uninstall:
	DESTDIR="$(DESTDIR)" bash scripts/install-tree uninstall $(PREFIX)

package: build-installables
	@echo "Packing what was built into $(BUILD)/vornel_VERSION_ARCH.deb (cpack, dpkg-shlibdeps)"
	cd $(BUILD) && cpack -G DEB

# Fuzzing: clang with libFuzzer, ASan and UBSan, in a build folder of its own.
# make fuzz runs each target FUZZ_SECONDS (10 minutes); make fuzz-ci 60 s,
# all at once. New inputs go to $(FUZZ)/corpus; the seeds stay as they are.
$(FUZZ)/Makefile:
	$(call configure,CC=clang CXX=clang++ cmake -S . -B $(FUZZ) -DVORNEL_FUZZ=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo,$(FUZZ))

build-fuzz: deps $(FUZZ)/Makefile
	cmake --build $(FUZZ) -j $(JOBS) --target $(FUZZERS:%=fuzz_%)

# Run one target; the build comes first (fuzz, fuzz-ci).
$(FUZZERS:%=fuzz-run-%): fuzz-run-%:
	mkdir -p $(FUZZ)/corpus/$* $(FUZZ)/artifacts
	$(FUZZ)/fuzz_$* -max_total_time=$(FUZZ_SECONDS) -print_final_stats=1 \
	  -artifact_prefix=$(FUZZ)/artifacts/$*- $(FUZZ)/corpus/$* tests/fuzz/corpus/$*

fuzz: build-fuzz
	$(MAKE) -j 3 $(FUZZERS:%=fuzz-run-%) FUZZ_SECONDS=$(FUZZ_SECONDS)

# All targets at once, so that CI waits 60 s however many there are.
fuzz-ci: build-fuzz
	$(MAKE) -j $(words $(FUZZERS)) $(FUZZERS:%=fuzz-run-%) FUZZ_SECONDS=60

# The editor as a static web page in $(WEB)/site, and in one file,
# $(WEB)/vornel.html. The fixed data files come
# from the native build's mkdata. Debian's emscripten brings its libraries
# prebuilt; node finds Debian's acorn only through NODE_PATH.
export NODE_PATH := /usr/share/nodejs
WEB_OPTIONS = -DVORNEL_WERROR=ON -DCMAKE_BUILD_TYPE=MinSizeRel -DVORNEL_WEB_DATA_DIR=$(abspath $(BUILD))/data
# The page's configure reads nothing of the native build; its build reads
# the data files, which are made first.
$(WEB)/Makefile:
	$(call configure,emcmake cmake -S . -B $(WEB) $(WEB_OPTIONS),$(WEB))

web: deps $(BUILD)/Makefile $(WEB)/Makefile
	cmake --build $(BUILD) -j $(JOBS) --target vornel_data
	cmake --build $(WEB) -j $(JOBS)

# The page's figures in README.md (sizes, first frame, idle CPU) and its
# screenshots, measured on this build.
web-figures: web
	tests/web/run measure.mjs $(BUILD)/webtest $(WEB)/site $(WEB)/vornel.html \
	  --readme README.md --images docs/images

# A local look at the page: http://127.0.0.1:$(WEBPORT)/
web-serve: web
	cd $(WEB)/site && python3 -m http.server --bind 127.0.0.1 $(WEBPORT)

bench: build
	@for b in $(BUILD)/bench_*; do echo "== $$b"; $$b; done
	@if [ -f $(WEB)/site/vornel.wasm ]; then echo "== bench/web-import.sh"; bash bench/web-import.sh $(BUILD) $(WEB) $(RUNS); \
	else echo "== bench/web-import.sh: skipped, the page is not built (make web, or make bench-web)"; fi

bench-web: build web
	bash bench/web-import.sh $(BUILD) $(WEB) $(RUNS)

clean:
	rm -rf $(BUILD) $(ASAN) $(FUZZ) $(WEB)
