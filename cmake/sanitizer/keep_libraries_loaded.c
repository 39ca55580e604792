/* Linked into every program of a sanitizer build (cmake/VardolinHelpers.cmake,
 * vardolin_sanitizer_support): a library once loaded stays mapped until the
 * process ends. Open MPI loads its components as plug-ins at start-up and
 * unloads them in MPI_Finalize, and some of the memory they allocate lives
 * until exit. When the leak check runs at exit, the allocation stacks of
 * that memory would point into unmapped code, which no suppression can name;
 * with the plug-ins kept, their frames carry the plug-in's file name and
 * tests/lsan.supp matches them even with the fast frame-pointer unwinder.
 * The definition in the program takes the place of the C library's for
 * every library the program loads. */
int dlclose(void* handle) {
  (void)handle;
  return 0;
}
