/* Loads the library of thread_block_library.c, touches its thread-local
 * block and ends; the leak check at exit must then end cleanly. Fails (exit
 * 2) with a line naming what went wrong when the library cannot be loaded
 * or the block does not lie where the check misreads it (then the probe
 * would prove nothing). Usage: thread_block_probe <library> */
#include <dlfcn.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: thread_block_probe <library>\n");
    return 2;
  }
  void* library = dlopen(argv[1], RTLD_NOW);
  if (library == NULL) {
    fprintf(stderr, "cannot load %s: %s\n", argv[1], dlerror());
    return 2;
  }
  void* symbol = dlsym(library, "thread_block");
  if (symbol == NULL) {
    fprintf(stderr, "%s has no thread_block\n", argv[1]);
    return 2;
  }
  char* (*thread_block)(void);
  memcpy(&thread_block, &symbol, sizeof thread_block);
  uintptr_t at = (uintptr_t)thread_block();
  if (at % 4096 != 16) {
    fprintf(stderr, "the thread-local block lies at offset %lu of its page, not 16\n", (unsigned long)(at % 4096));
    return 2;
  }
  printf("thread-local block at offset 16 of its page\n");
  return 0;
}
