# Entry points for users and CI. `make test` installs what is missing,
# configures the sanitizer build, builds everything and runs the tests.

JOBS ?= $(shell nproc)

.PHONY: deps test build release bench bench-run bench-scale demo demo-mpi clean

deps:
	bash tools/install-deps.sh

# A CI run (CI set in the environment) compiles the libraries and the test
# programs with line tables only (sanitizer reports keep file and line); a
# developer's build keeps full debug information.
TEST_LINE_TABLES = $(if $(CI),ON,OFF)
DEBUG_FLAGS = $(if $(CI),-O1 -g1,-O1 -g)

build: deps
	cmake --preset debug -DVARDOLIN_TEST_LINE_TABLES=$(TEST_LINE_TABLES) \
	  -DCMAKE_CXX_FLAGS_DEBUG="$(DEBUG_FLAGS)" -DCMAKE_C_FLAGS_DEBUG="$(DEBUG_FLAGS)"
	cmake --build --preset debug -j $(JOBS)

test: build
	ctest --test-dir build/debug --output-on-failure -j $(JOBS)

release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

# The benchmark programs (the pack transport's with two processes under
# mpirun), then the whole run on the larger data set.
bench: release
	@set -e; for b in build/release/bench/bench_*; do [ -x "$$b" ] || continue; \
	  case "$$b" in \
	    */bench_pack_transport) OMPI_ALLOW_RUN_AS_ROOT=1 OMPI_ALLOW_RUN_AS_ROOT_CONFIRM=1 \
	      mpirun -np 2 --bind-to none --oversubscribe "$$b" ;; \
	    *) "$$b" ;; \
	  esac; done
	bash bench/whole_run.sh build/release build/bench-run 1

# The whole run alone with one process; with BENCH_NP above 1 then under
# mpirun with BENCH_NP processes in the master/worker scheme and in the
# lock-step scheme (-nomaster, group A's access code of the build), each
# with its speed-up against the one-process run.
BENCH_NP ?= 1
bench-run: release
	bash bench/whole_run.sh build/release build/bench-run 1
	@set -e; if [ "$(BENCH_NP)" -gt 1 ]; then \
	  code=$$(sed -n 's/^VARDOLIN_ACCESS_CODE_A:[A-Z]*=//p' build/release/CMakeCache.txt); \
	  echo "whole run: master/worker, $(BENCH_NP) processes"; \
	  WHOLE_RUN_BASELINE=$(CURDIR)/build/bench-run/figures.txt \
	    bash bench/whole_run.sh build/release build/bench-run-np$(BENCH_NP) $(BENCH_NP); \
	  echo "whole run: lock-step, $(BENCH_NP) processes"; \
	  VARDOPTS=$${code:-DEV} WHOLE_RUN_BASELINE=$(CURDIR)/build/bench-run/figures.txt \
	    bash bench/whole_run.sh build/release build/bench-run-lockstep$(BENCH_NP) $(BENCH_NP) -nomaster; \
	fi

# The scale benchmark: the whole run on 8 to 64 modules, with the LP
# library's simplex alone beside it (SCALE_SIZES, SCALE_NP, SCALE_LOCKSTEP
# and SCALE_LIBRARY as bench/scale.sh reads them).
bench-scale: release
	bash bench/scale.sh build/release build/bench-scale

# The demo data set made with the generator into a fresh folder and run in
# batch, with one process and under mpirun with three.
demo: release
	bash tools/run-demo.sh build/release build/demo-run 1

demo-mpi: release
	bash tools/run-demo.sh build/release build/demo-run-mpi 3

clean:
	rm -rf build
