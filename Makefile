# kelva: `make run` starts the application, `make test` runs every suite, `make bench` compares
# kelva-scan with its peers and then runs `make bench-scale` (a million files, 100 scans in a row,
# 500 groups on the page). Each target installs what it needs first (scripts/setup).
SHELL := /bin/bash
JOBS ?= 2

.PHONY: all setup frontend build run test test-cpp test-asan test-tsan test-frontend test-e2e \
        test-window release-scan bench bench-scale serve format fuzz

all: build

setup:
	bash scripts/setup

frontend: setup
	cd frontend && npm run build

build: frontend
	cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	./build/kelva

test: build
	$(MAKE) --no-print-directory test-cpp test-asan test-tsan test-frontend test-e2e test-window

test-cpp:
	ctest --test-dir build --output-on-failure -j $(JOBS)

# The engine and service tests again under AddressSanitizer + UndefinedBehaviorSanitizer.
test-asan: setup
	cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DKELVA_SHELLS=OFF \
	  -DKELVA_SANITIZE=address,undefined
	cmake --build build-asan -j $(JOBS) --target engine_tests service_tests kelva-scan fuzz_replay
	ctest --test-dir build-asan --output-on-failure -j $(JOBS) -L 'engine|service'

# The concurrency suites again under ThreadSanitizer.
test-tsan: setup
	cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKELVA_SHELLS=OFF \
	  -DKELVA_SANITIZE=thread
	cmake --build build-tsan -j $(JOBS) --target engine_tests service_tests kelva-scan
	ctest --test-dir build-tsan --output-on-failure -R Concurrency

test-frontend: setup
	cd frontend && npm test

test-e2e: build
	cd e2e && npm test

test-window: build
	bash tests/smoke/window_smoke.sh

# kelva-scan built for speed, as the benchmarks run it.
release-scan: setup
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKELVA_SHELLS=OFF
	cmake --build build-release -j $(JOBS) --target kelva-scan

bench: release-scan
	python3 bench/run
	$(MAKE) --no-print-directory bench-scale

# A million files, 100 scans in a row through kelva-web, 500 groups on the page: bench/RELIABILITY.md.
bench-scale: build release-scan
	python3 bench/scale

# Each libFuzzer program of fuzz/ for FUZZ_SECONDS (clang, AddressSanitizer + UBSan); writes and
# prints build-fuzz/fuzz-summary.md and fails with the reproducers' paths on a finding.
FUZZ_SECONDS ?= 60
fuzz: setup
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DKELVA_SHELLS=OFF -DKELVA_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzz_gitignore fuzz_names fuzz_history \
	  fuzz_settings fuzz_bridge fuzz_human_size
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash fuzz/run build-fuzz

serve: build
	bash scripts/serve

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')
	cd frontend && npx prettier --write .
