# The two commands of the README: `make play` and `make test`. Everything else is a helper.
BUILD_DIR ?= build
BUILD_TYPE ?= Release
WERROR ?= OFF
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
# The web libraries' cache and the browser's profile live under the home folder; a bare environment
# (a service, `env -i`) may not name it, so it is taken from the account.
HOME ?= $(shell getent passwd "$$(id -u)" | cut -d: -f6)
export HOME

# What the build folder is configured with. When it differs from the last configuration (say
# `make play BUILD_TYPE=Debug` after a release build), configure runs again.
CONFIGURED_WITH = $(BUILD_TYPE) WERROR=$(WERROR) $(CMAKE_FLAGS)

.PHONY: play test setup configure build sanitize clean format web web-setup screenshots
.PHONY: web-test web-serve web-bench

play: build
	./$(BUILD_DIR)/driftholm play

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS)

setup:
	@bash scripts/setup.sh

configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ] || \
	    [ "$$(cat $(BUILD_DIR)/.configured-with 2>/dev/null)" != "$(CONFIGURED_WITH)" ]; then \
		cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
			-DDRIFTHOLM_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null && \
		echo "$(CONFIGURED_WITH)" > $(BUILD_DIR)/.configured-with; \
	fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) -- --quiet
	@test -x $(BUILD_DIR)/driftholm

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder.
# WERROR given to make reaches this build too.
sanitize:
	$(MAKE) test BUILD_DIR=build-asan BUILD_TYPE=Debug CMAKE_FLAGS="-DDRIFTHOLM_SANITIZE=ON -DDRIFTHOLM_BENCH=OFF"

# The soak (scripts/soak/soak.py): bot runs killed at random moments, damaged store files, mutated
# content and the bot under the sanitizers, each bounded in count and time; it prints a table of
# what was tried and what held. `make soak SOAK=short` is the quick version CI runs; SOAK_PARTS
# picks parts (kill,store,content,asan). The sanitizer part uses the build `make sanitize` makes.
SOAK ?= full
SOAK_PARTS ?= kill,store,content,asan
SOAK_JOBS ?= 8

.PHONY: soak
soak: build
	@$(if $(findstring asan,$(SOAK_PARTS)),$(MAKE) --no-print-directory build BUILD_DIR=build-asan BUILD_TYPE=Debug \
		CMAKE_FLAGS="-DDRIFTHOLM_SANITIZE=ON -DDRIFTHOLM_BENCH=OFF",true)
	python3 scripts/soak/soak.py $(if $(filter short,$(SOAK)),--short) --parts $(SOAK_PARTS) --jobs $(SOAK_JOBS) \
		--bin $(BUILD_DIR)/driftholm --asan-bin build-asan/driftholm --work $(BUILD_DIR)/soak

# The screenshot gallery (scripts/screenshots/gallery.json): every shot at a phone, a notched phone
# and a tablet, rendered headless into docs/screenshots/ and checked (not blank, no text outside its
# box, nothing outside the safe area). The suite runs a short version of it.
screenshots: build
	DRIFTHOLM_GALLERY_DIR=$(CURDIR)/docs/screenshots ./$(BUILD_DIR)/tests/e2e/e2e_gallery_test \
		--gtest_filter=GalleryTest.TheWholeGallery

# The whole game for the browser in build-web/, with Debian's emscripten. The libraries it links are
# built once from Debian's source packages into a cache outside the clone (scripts/web/deps.sh).
WEB_BUILD_DIR ?= build-web

web-setup:
	@bash scripts/web/setup.sh

# Emscripten's JavaScript tools need Debian's node modules (acorn) even under a Node.js from elsewhere.
web: export NODE_PATH := /usr/share/nodejs$(if $(NODE_PATH),:$(NODE_PATH))
web: web-setup
	@deps=$$(bash scripts/web/deps.sh | tail -1) && \
	if [ ! -f $(WEB_BUILD_DIR)/build.ninja ]; then \
		emcmake cmake -S . -B $(WEB_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release \
			-DDRIFTHOLM_WEB_DEPS="$$deps" -DDRIFTHOLM_TESTS=OFF -DDRIFTHOLM_BENCH=OFF \
			-DDRIFTHOLM_WITH_OFFSCREEN=OFF -DDRIFTHOLM_WITH_CONSOLE=OFF -DDRIFTHOLM_WITH_OPENAL=ON \
			-DDRIFTHOLM_WERROR=$(WERROR) $(CMAKE_FLAGS) >/dev/null; \
	else \
		cmake $(WEB_BUILD_DIR) -DDRIFTHOLM_WEB_DEPS="$$deps" -DDRIFTHOLM_WERROR=$(WERROR) >/dev/null; \
	fi && \
	cmake --build $(WEB_BUILD_DIR) -j $(JOBS) -- --quiet

# The web build in headless Chromium (tests/web): the page plays, is steered by touch, keeps its
# progress over a reload and starts offline. Kept apart from `make test`: only this target needs
# a browser. A screenshot of the game is left in build-web/test-artifacts/.
web-test: web
	@bash scripts/web/browser-setup.sh
	cd tests/web && WEB_BUILD_DIR=$(abspath $(WEB_BUILD_DIR)) node --test --test-concurrency=1 web.test.mjs

# Serves build-web/ for a browser on this machine (http://127.0.0.1:8000/); WEB_HOST=0.0.0.0
# offers it to a phone on the same network (see README).
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8000
web-serve: web
	@echo "Driftholm on http://$(WEB_HOST):$(WEB_PORT)/ (Ctrl+C stops)"
	python3 -m http.server $(WEB_PORT) --bind $(WEB_HOST) --directory $(WEB_BUILD_DIR)

# What the first visit downloads (gzipped) and the page's frame time with a full stage in headless
# Chromium, next to the native game's for the same stage (bench/web).
web-bench: web build
	@bash scripts/web/browser-setup.sh
	@bash bench/web/run.sh $(WEB_BUILD_DIR) $(BUILD_DIR)

format:
	@git ls-files '*.h' '*.cpp' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) build-asan $(WEB_BUILD_DIR)
