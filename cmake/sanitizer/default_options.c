/* Linked into every program of a sanitizer build (cmake/VardolinHelpers.cmake,
 * vardolin_sanitizer_support_all): the address sanitizer's defaults of the
 * programs themselves, whoever starts them (CTest, a test, mpirun, a user);
 * ASAN_OPTIONS in the environment overrides only the settings it names.
 *
 * The runtime's hook on __tls_get_addr is off. It records where each
 * library loaded at run time keeps its thread-local data, so that the leak
 * check at exit scans those blocks, and it guesses the block's extent: a
 * block that starts 16 bytes into a page is taken for one with a header
 * before it, and the two words before it (the allocator's own chunk header)
 * are read as the block's address and length. The leak check's tracer then
 * reads from a small address and dies ("Tracer caught signal 11",
 * "LeakSanitizer has encountered a fatal error", exit 1) after the program
 * itself ended well. Open MPI's plug-ins (and the libraries they load)
 * keep such blocks, placed wherever the allocator has room, so the crash
 * came and went with the allocation pattern of a process. Without the hook
 * the leak check still scans the program's stacks, static thread-local
 * data and globals; memory reachable only from a loaded library's
 * thread-local data is reported as leaked, which tests/lsan.supp covers
 * for the MPI libraries (nothing of this project is loaded at run time). */
const char* __asan_default_options(void) { return "intercept_tls_get_addr=0"; }
