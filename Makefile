# make run   : install what is missing, build, start the program on the data folder .run/
# make test  : install what is missing, build, run every test
# make demo  : the program with two simulated modems, contacts and a queued message (no hardware);
#              make demo FAULTS=1: the modems misbehave mildly (status lines, a hung send, a delivery during a send)
# make bench : build and run the benchmarks (they print figures)
# make deb   : the Debian package morvica-sms_VERSION_amd64.deb in $(BUILD)/, from the build tree
BUILD ?= build
HOME_DIR ?= $(CURDIR)/.run
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
FAULTS ?= 0

.PHONY: all deps configure build run test bench demo deb clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD)

run: build
	$(BUILD)/bin/morvica-sms --home "$(HOME_DIR)"

test: build
	cd $(BUILD) && ctest --output-on-failure --timeout 600

demo: build
	FAULTS=$(FAULTS) bash tools/demo.sh $(BUILD)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; "$$b" || exit 1; done

deb: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
