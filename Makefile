# Everyday commands.  Each one installs and builds only what it needs
# (scripts/setup.sh): `make run` a C++ compiler and CMake; `make test`
# GoogleTest, CLI11 and gnuplot as well; sanitizers and fuzzing clang;
# benchmarks Google Benchmark and hyperfine.
BUILD        ?= build
SAN_BUILD    ?= build-sanitize
JOBS         ?= $(shell nproc)
# CTest's parallel tests; many of them wait on the programs they start.
TEST_JOBS    ?= $(shell nproc)
WORKDIR      ?= work
WERROR       ?=
FUZZ_SECONDS ?= 60
FUZZ_TARGETS := fuzz_number_reader fuzz_parameter_file fuzz_dialogue fuzz_tdb_reader fuzz_diagram_program

# $(call configure,FOLDER,OPTIONS): a folder configured for the first time
# builds no tests unless OPTIONS ask for them; WERROR=ON (or OFF) sets
# warnings as errors, and otherwise the folder keeps what it has.
configure = cmake -S . -B $(1) --log-level=WARNING $(if $(WERROR),-DBINARY_ALLOY_WERROR=$(WERROR)) \
  $(if $(wildcard $(1)/CMakeCache.txt),,-DBINARY_ALLOY_TESTS=OFF) $(2)
RELEASE   := -DCMAKE_BUILD_TYPE=Release
# The sanitizers and the fuzz targets share one clang build: -O1 and line
# tables only, which give readable stack traces and a quick build and run.
SANITIZED := -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DBINARY_ALLOY_FUZZ=ON -DBINARY_ALLOY_TEST_SHARDS=2

# Recipes are not echoed.  At a terminal, the program's own message ends
# `make run` (Ctrl-D at a prompt, Ctrl-C) and make adds none of its own;
# from a pipe or a file, make passes the program's failure on.
.SILENT:
MAKEFLAGS += --no-print-directory
ifeq ($(shell test -t 0 && echo terminal),terminal)
.IGNORE: run
endif

.PHONY: all build program run test python plot sanitize fuzz bench bench-solver bench-sweep bench-yardstick bench-diagram bench-tdb bench-diagram-tdb bench-sublattices install package clean

all: build

# The console program alone: one line while it builds, nothing when it is
# up to date.
program:
	scripts/setup.sh program
	JOBS=$(JOBS) scripts/build-quietly.sh $(BUILD) binary-alloy

# Starts the interactive program in a working folder that git ignores.
run: program
	mkdir -p $(WORKDIR)
	cd $(WORKDIR) && exec $(abspath $(BUILD))/binary-alloy

# The programs, and the tests when the folder is configured for them.
build:
	scripts/setup.sh tools
	$(call configure,$(BUILD),$(RELEASE))
	cmake --build $(BUILD) -j $(JOBS)

test:
	scripts/setup.sh test
	$(call configure,$(BUILD),$(RELEASE) -DBINARY_ALLOY_TESTS=ON -DBINARY_ALLOY_PYTHON=ON $(PYTHON_CMAKE))
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

# The Python module binary_alloy, for Debian's Python: $(BUILD)/python
# holds the package (PYTHONPATH=$(BUILD)/python /usr/bin/python3).
PYTHON       ?= /usr/bin/python3
PYTHON_CMAKE  = -DPython3_EXECUTABLE=$(PYTHON)
python:
	scripts/setup.sh python
	$(call configure,$(BUILD),$(RELEASE) -DBINARY_ALLOY_PYTHON=ON $(PYTHON_CMAKE))
	cmake --build $(BUILD) -j $(JOBS) --target binary_alloy_python

# map_many on 1000 regular-solution diagrams: serial, process pool, dask
# LocalCluster (docs/performance.md has the figures).
.PHONY: bench-python
bench-python: python
	scripts/setup.sh bench-python
	PYTHONPATH=$(BUILD)/python $(PYTHON) python/bench/map_many_bench.py

# Renders the tables of the working folder as SVG pictures.
plot:
	scripts/setup.sh plot
	JOBS=$(JOBS) scripts/build-quietly.sh $(BUILD) binary-alloy-plot
	mkdir -p $(WORKDIR)
	$(BUILD)/binary-alloy-plot $(WORKDIR)

# The whole test suite, the benchmarks' test included, under AddressSanitizer
# and UndefinedBehaviorSanitizer.
sanitize: sanitize-build
	cd $(SAN_BUILD) && ctest --output-on-failure -j $(TEST_JOBS)

.PHONY: sanitize-build
sanitize-build:
	scripts/setup.sh sanitize
	$(call configure,$(SAN_BUILD),$(SANITIZED) -DBINARY_ALLOY_TESTS=ON -DBINARY_ALLOY_BENCH=ON)
	cmake --build $(SAN_BUILD) -j $(JOBS)

# Runs every fuzz target for FUZZ_SECONDS seconds on a copy of its seed
# corpus, all at once, sharing the cores (fuzz/README.md tells how to
# reproduce a finding).
fuzz:
	scripts/setup.sh fuzz
	$(call configure,$(SAN_BUILD),$(SANITIZED))
	cmake --build $(SAN_BUILD) -j $(JOBS) --target $(FUZZ_TARGETS)
	fuzz/run.sh $(SAN_BUILD) $(FUZZ_SECONDS)

# Benchmarks: the solver pass and the formatter (Google Benchmark), the
# whole-program sweep per pass, and the phase-diagram mapper.
bench: bench-solver bench-sweep bench-yardstick bench-diagram bench-tdb bench-diagram-tdb bench-sublattices

bench-solver: bench-build
	$(BUILD)/bench/solver_bench

# The database model: a phase prepared at a temperature, evaluated on a grid,
# and the evaluations of a 700-temperature diagram (Google Benchmark).
bench-tdb: bench-build
	$(BUILD)/bench/tdb_bench

bench-sweep: bench-build
	scripts/bench.sh sweep $(BUILD)

# binary-alloy against the same algorithm in plain C (bench/yardstick.c),
# built in the same run: three workloads, alternating pairs, ratios of the
# median wall times.
bench-yardstick: bench-build
	scripts/bench-yardstick.sh $(BUILD)

# Times binary-alloy-diagram on the sample set, 800-1500 K at 0.1 K, with
# hyperfine (beside the console sweep over the same temperatures); fails when
# the mean is not under 0.1 s.
bench-diagram: bench-build
	scripts/bench.sh diagram $(BUILD)

.PHONY: bench-build
bench-build:
	scripts/setup.sh bench
	$(call configure,$(BUILD),$(RELEASE) -DBINARY_ALLOY_BENCH=ON)
	cmake --build $(BUILD) -j $(JOBS) --target solver_bench tdb_bench sweep_passes yardstick yardstick-durable alternate binary-alloy binary-alloy-diagram

# Installs the programs, their manual pages, the example parameter file and
# the Python module under PREFIX (default /usr/local; the module in the
# dist-packages Debian's Python reads there).
PREFIX ?= /usr/local
install:
	scripts/setup.sh tools python
	$(call configure,$(BUILD),$(RELEASE) -DBINARY_ALLOY_PYTHON=ON $(PYTHON_CMAKE) -DCMAKE_INSTALL_PREFIX=$(PREFIX))
	cmake --build $(BUILD) -j $(JOBS)
	cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package of the three programs, in the build folder.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(WEB_BUILD)

# Times binary-alloy-diagram on a four-phase database system, 300-1000 K at
# 1 K, with hyperfine; fails when the mean is not under 0.1 s.
bench-diagram-tdb: bench-build
	scripts/bench.sh diagram-tdb $(BUILD)

# Cu-Mg with its Laves phase (two mixing sublattices) beside the Al-Zn run.
bench-sublattices: bench-build
	scripts/bench.sh sublattices $(BUILD)

# ---------------------------------------------------------------------------
# The classroom page: the engine in WebAssembly (Debian's emscripten) and one
# HTML file, build-web/site/index.html, that also opens from disk.
WEB_BUILD       ?= build-web
WEB_CMAKE_FLAGS ?=
PORT            ?= 8080
# Debian's emcc finds its JavaScript helpers (acorn) there.
EMSDK_ENV       := NODE_PATH=/usr/share/nodejs

.PHONY: web web-setup web-serve web-test web-screenshots bench-web

web-setup:
	scripts/setup-web.sh

web: web-setup
	$(EMSDK_ENV) emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release $(WEB_CMAKE_FLAGS) > /dev/null
	$(EMSDK_ENV) cmake --build $(WEB_BUILD) -j 2 --target page

# Serves the built page on 127.0.0.1:$(PORT) (the page at /).
web-serve: web
	node web/serve.mjs $(WEB_BUILD)/site $(PORT)

# The engine module's tests in node and the page's in headless Chromium; the
# tables are compared with the native programs', so those are built too.
# Three test files at once: a browser test mostly waits (for the page to
# load, for its worker), so they overlap well even on two cores.
web-test: web
	scripts/setup.sh tools
	$(call configure,$(BUILD),$(RELEASE))
	cmake --build $(BUILD) -j $(JOBS) --target binary-alloy binary-alloy-diagram
	cd web && BINARY_ALLOY_BUILD=$(abspath $(BUILD)) WEB_BUILD=$(abspath $(WEB_BUILD)) node --test --test-concurrency=3 tests/

# The page's time from a change to the redrawn page, in headless Chromium.
bench-web: web
	cd web && WEB_BUILD=$(abspath $(WEB_BUILD)) node bench.mjs

# The pictures of the page in the README and docs/page.md (docs/web-*.png).
web-screenshots: web
	node web/screenshots.mjs $(WEB_BUILD)/site/index.html docs
