# Quillframe: `make run` builds and starts the app; `make test` builds and runs every suite.
BUILD_DIR ?= build/core
UI_DIST ?= $(CURDIR)/build/ui
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: run test deps ui core lint bench clean

deps:
	@scripts/install-deps.sh

ui: deps
	QUILLFRAME_UI_DIST=$(UI_DIST) npm run --silent build

core: ui
	cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) -DQUILLFRAME_UI_DIST=$(UI_DIST) >/dev/null
	cmake --build $(BUILD_DIR) -j$$(nproc)

run: core
	@scripts/run.sh

test: deps
	@BUILD_DIR=$(BUILD_DIR) UI_DIST=$(UI_DIST) scripts/test-all.sh

lint: deps
	@scripts/lint.sh

bench: core
	@BUILD_DIR=$(BUILD_DIR) scripts/bench.sh

clean:
	rm -rf build test-output
