# make run   installs what is missing, builds the program and its data folder, and starts it
# make test  installs what is missing, builds everything and runs every test
# make fuzz  builds the fuzz targets (clang, libFuzzer, sanitizers) and runs each FUZZ_S seconds
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps deps-programm configure build run test bench fuzz clean

all: build

# Every package of the program, its tests and benchmarks; deps-programm only those the program
# needs to be built and to run. A user who is not root is told what is missing and the command
# to run as root.
deps:
	@bash scripts/install-deps.sh

deps-programm:
	@bash scripts/install-deps.sh programm

# Qt's CMake package is not found when TMPDIR holds a single quote: the configure step alone
# keeps its temporaries in /tmp; the build and the tests use the user's TMPDIR.
KONFIGURIEREN = env -u TMPDIR cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

# A build that `make run` configured without GoogleTest is configured again, so that it gets
# the test suites.
configure: deps
	@if [ ! -f $(BUILD)/build.ninja ] || grep -qx 'KATAVO_SUITEN:INTERNAL=OFF' $(BUILD)/CMakeCache.txt; then \
	  $(KONFIGURIEREN); fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Without ARGS the program opens the sample NAS file as if it were given on the command line.
# Only what the program needs is installed and built (the test programs and benchmarks are not).
SAMPLE ?= $(CURDIR)/samples/bestandsdatenauszug.xml
run: deps-programm
	@if [ ! -f $(BUILD)/build.ninja ]; then $(KONFIGURIEREN); fi
	cmake --build $(BUILD) -j $(JOBS) --target katavo katavo_config
	cd $(BUILD)/bin && ./katavo $(if $(ARGS),$(ARGS),"$(SAMPLE)")

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

# Builds the fuzz targets with clang, libFuzzer and the sanitizers in build-fuzz and runs
# each for FUZZ_S seconds, FUZZ_JOBS at once (FUZZ_ZIELE="nas dat" picks targets).
FUZZ_S ?= 60
FUZZ_JOBS ?= $(shell echo $$(( $$(nproc) / 2 > 0 ? $$(nproc) / 2 : 1 )))
fuzz:
	@FUZZ_S=$(FUZZ_S) FUZZ_JOBS=$(FUZZ_JOBS) JOBS=$(JOBS) bash scripts/fuzz.sh $(FUZZ_ZIELE)

clean:
	rm -rf $(BUILD)

# make check-sanitize: the program and every suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize, the whole ctest and the unattended runs on
# the sample run with them (scripts/check-sanitize.sh; SANITIZE_JOBS parallel jobs, 4 unless told).
.PHONY: check-sanitize
check-sanitize: deps
	@JOBS=$(or $(SANITIZE_JOBS),4) bash scripts/check-sanitize.sh
