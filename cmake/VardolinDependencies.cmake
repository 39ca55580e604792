# Outside libraries, all from Debian packages (see tools/install-deps.sh).
# Each is exposed as an imported target that the folders link as they need.

find_package(Threads REQUIRED)
find_package(MPI REQUIRED COMPONENTS C CXX)
find_package(HDF5 REQUIRED COMPONENTS C)
find_package(PkgConfig REQUIRED)
pkg_check_modules(COIN REQUIRED IMPORTED_TARGET cbc clp osi-clp coinutils)
find_library(GLPK_LIBRARY NAMES glpk REQUIRED)
find_path(GLPK_INCLUDE_DIR NAMES glpk.h REQUIRED)
find_package(LAPACK REQUIRED)
find_package(BLAS REQUIRED)

if(NOT TARGET vardolin::hdf5)
  add_library(vardolin::hdf5 INTERFACE IMPORTED)
  target_include_directories(vardolin::hdf5 INTERFACE ${HDF5_C_INCLUDE_DIRS} ${HDF5_INCLUDE_DIRS})
  target_link_libraries(vardolin::hdf5 INTERFACE ${HDF5_C_LIBRARIES} ${HDF5_LIBRARIES})
  target_compile_definitions(vardolin::hdf5 INTERFACE ${HDF5_DEFINITIONS} H5_USE_110_API)
endif()
if(NOT TARGET vardolin::glpk)
  add_library(vardolin::glpk INTERFACE IMPORTED)
  target_include_directories(vardolin::glpk INTERFACE ${GLPK_INCLUDE_DIR})
  target_link_libraries(vardolin::glpk INTERFACE ${GLPK_LIBRARY})
endif()
if(NOT TARGET vardolin::coin)
  add_library(vardolin::coin INTERFACE IMPORTED)
  target_link_libraries(vardolin::coin INTERFACE PkgConfig::COIN)
endif()

# The mpirun used by the tests that need several processes.
find_program(VARDOLIN_MPIEXEC NAMES mpirun mpiexec HINTS ${MPIEXEC_EXECUTABLE})
