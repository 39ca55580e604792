/* Linked into every program of a sanitizer build (cmake/VardolinHelpers.cmake,
 * vardolin_sanitizer_support_all): MPI's start and end through the library's
 * profiling entry points, with the leak check blind to what the calling
 * thread allocates meanwhile.
 *
 * The MPI library keeps tables and strings of its start-up until the
 * process exits. The leak check at exit would find them, and to match a
 * found block against the suppressions (tests/lsan.supp) it names the
 * frames of its allocation stack, which loads the debug information of the
 * sanitizer's own library and of the C library: about a quarter of a second
 * of every process's exit, in every test that runs a program. What MPI
 * allocates while it starts and ends is the library's, never this
 * project's, so the check leaves those blocks out; the suppressions still
 * cover what the library's own threads keep.
 *
 * A program that does not link MPI leaves these unused: the profiling
 * entry points are weak references, and nothing calls the wrappers there. */
extern void __lsan_disable(void);
extern void __lsan_enable(void);

extern int PMPI_Init(int* argc, char*** argv) __attribute__((weak));
extern int PMPI_Init_thread(int* argc, char*** argv, int required, int* provided) __attribute__((weak));
extern int PMPI_Finalize(void) __attribute__((weak));

int MPI_Init(int* argc, char*** argv) {
  __lsan_disable();
  const int status = PMPI_Init(argc, argv);
  __lsan_enable();
  return status;
}

int MPI_Init_thread(int* argc, char*** argv, int required, int* provided) {
  __lsan_disable();
  const int status = PMPI_Init_thread(argc, argv, required, provided);
  __lsan_enable();
  return status;
}

int MPI_Finalize(void) {
  __lsan_disable();
  const int status = PMPI_Finalize();
  __lsan_enable();
  return status;
}
