/* A library loaded at run time with thread-local data, as Open MPI's
 * plug-ins and the libraries they load are: the C library allocates each
 * thread's block of it on the heap when the thread first touches it. The
 * block is large, so that the allocator takes it from its page-aligned
 * large-block area: under the address sanitizer with the smallest red zone
 * it then starts 16 bytes into a page, the place at which the sanitizer's
 * runtime misreads a block's extent. */
#include <stddef.h>

static __thread char block[256 * 1024];

char* thread_block(void) {
  block[0] = 1;
  block[sizeof block - 1] = 1;
  return block;
}
