# make run   installs what is missing, builds and starts the program
# make test  installs what is missing, builds and runs every test
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test bench clean

all: build

deps:
	@bash scripts/install-deps.sh

configure: deps
	@if [ ! -f $(BUILD)/build.ninja ]; then \
	  cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo; fi

build: configure
	cmake --build $(BUILD) -j $(JOBS)

# Without ARGS the program opens the sample NAS file as if it were given on the command line.
SAMPLE ?= $(CURDIR)/samples/bestandsdatenauszug.xml
run: build
	cd $(BUILD)/bin && ./katavo $(if $(ARGS),$(ARGS),"$(SAMPLE)")

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do [ -x "$$b" ] && "$$b"; done

clean:
	rm -rf $(BUILD)

# make check-sanitize: the program and every suite built with AddressSanitizer and
# UndefinedBehaviorSanitizer in build-sanitize, the whole ctest and the unattended runs on
# the sample run with them (scripts/check-sanitize.sh; SANITIZE_JOBS parallel jobs, 4 unless told).
.PHONY: check-sanitize
check-sanitize: deps
	@JOBS=$(or $(SANITIZE_JOBS),4) bash scripts/check-sanitize.sh
