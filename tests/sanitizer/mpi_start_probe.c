/* Starts and ends MPI; with the argument "leak" it drops a block of 77
 * bytes of its own between the two. The leak check at exit must report that
 * block and nothing of MPI's own start or end. */
#include <mpi.h>
#include <stdlib.h>
#include <string.h>

void* volatile kept;

int main(int argc, char** argv) {
  if (MPI_Init(&argc, &argv) != MPI_SUCCESS) return 2;
  if (argc > 1 && strcmp(argv[1], "leak") == 0) {
    kept = malloc(77);
    kept = NULL;
  }
  return MPI_Finalize() == MPI_SUCCESS ? 0 : 3;
}
