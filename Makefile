# Entry points for users and CI. `make test` installs what is missing,
# configures the sanitizer build, builds everything and runs the tests.

JOBS ?= $(shell nproc)

.PHONY: deps test build release bench clean

deps:
	bash tools/install-deps.sh

# A CI run (CI set in the environment) compiles the test programs with line
# tables only; a developer's build keeps full debug information.
TEST_LINE_TABLES = $(if $(CI),ON,OFF)

build: deps
	cmake --preset debug -DVARDOLIN_TEST_LINE_TABLES=$(TEST_LINE_TABLES)
	cmake --build --preset debug -j $(JOBS)

test: build
	ctest --test-dir build/debug --output-on-failure -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

bench: release
	@set -e; for b in build/release/bench/bench_*; do [ -x "$$b" ] && "$$b"; done; true

clean:
	rm -rf build
