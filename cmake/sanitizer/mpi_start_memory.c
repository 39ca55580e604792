/* Linked into every program of a sanitizer build (cmake/VardolinHelpers.cmake,
 * vardolin_sanitizer_support_all): MPI's start and end through the library's
 * profiling entry points, with the leak check blind to what the calling
 * thread allocates meanwhile, and a session folder of its own for a process
 * started without mpirun.
 *
 * The MPI library keeps tables and strings of its start-up until the
 * process exits. The leak check at exit would find them, and to match a
 * found block against the suppressions (tests/lsan.supp) it names the
 * frames of its allocation stack, which loads the debug information of the
 * sanitizer's own library and of the C library: about a quarter of a second
 * of every process's exit, in every test that runs a program. What MPI
 * allocates while it starts and ends is the library's, never this
 * project's, so the check leaves those blocks out, and so are the blocks of
 * the threads it starts meanwhile (the process manager's progress thread,
 * which with two processes or more keeps a block of a fetch of a peer's data
 * until exit: matching that block cost every process of an mpirun that quarter
 * of a second): such a thread runs blind to the check all its life. The
 * suppressions still cover what the library keeps otherwise.
 *
 * A process started without mpirun in the tests' isolated mode (the test
 * environment sets OMPI_MCA_ess_singleton_isolated=1) gets a session folder
 * of its own: every such process takes the same job number, so all of them
 * shared one session folder below /tmp, and one that ended removed it while
 * another made its own inside it ("A call to mkdir was unable to create the
 * desired directory", MPI_Init failing, in tests that run at the same time).
 * The folder (TMPDIR or /tmp, "vardolin-mpi.<process id>") is removed with
 * what MPI left in it when the process exits normally; the folders of the
 * user's processes that ended otherwise (killed by a test) are removed by the
 * next such start, once no process of their number is left.
 *
 * A program that does not link MPI leaves the MPI wrappers unused: the
 * profiling entry points are weak references, and nothing calls them there;
 * its threads start through the thread wrapper as they would without it. */
#define _GNU_SOURCE
#include <dirent.h>
#include <dlfcn.h>
#include <errno.h>
#include <pthread.h>
#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

extern void __lsan_disable(void);
extern void __lsan_enable(void);

extern int PMPI_Init(int* argc, char*** argv) __attribute__((weak));
extern int PMPI_Init_thread(int* argc, char*** argv, int required, int* provided) __attribute__((weak));
extern int PMPI_Finalize(void) __attribute__((weak));

static char session_base[256];

static int remove_entry(const char* path, const struct stat* st, int kind, struct FTW* at) {
  (void)st;
  (void)kind;
  (void)at;
  (void)remove(path);
  return 0;
}

static void remove_session_base(void) {
  if (session_base[0] != '\0') (void)nftw(session_base, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

/* The folders "vardolin-mpi.<n>" of `tmp` that are this user's and whose
 * process n is gone. */
static void remove_stale_bases(const char* tmp) {
  DIR* d = opendir(tmp);
  if (d == NULL) return;
  const struct dirent* e;
  while ((e = readdir(d)) != NULL) {
    if (strncmp(e->d_name, "vardolin-mpi.", 13) != 0) continue;
    char* end = NULL;
    const long pid = strtol(e->d_name + 13, &end, 10);
    if (end == e->d_name + 13 || *end != '\0' || pid <= 0) continue;
    if (kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
    char path[sizeof session_base];
    const int n = snprintf(path, sizeof path, "%s/%s", tmp, e->d_name);
    struct stat st;
    if (n <= 0 || (size_t)n >= sizeof path || lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) ||
        st.st_uid != getuid())
      continue;
    (void)nftw(path, remove_entry, 16, FTW_DEPTH | FTW_PHYS);
  }
  closedir(d);
}

static void own_session_base(void) {
  const char* isolated = getenv("OMPI_MCA_ess_singleton_isolated");
  if (isolated == NULL || strcmp(isolated, "1") != 0) return;
  /* Started by mpirun, or given a session folder by the caller. */
  if (getenv("OMPI_COMM_WORLD_SIZE") != NULL || getenv("PMIX_RANK") != NULL ||
      getenv("OMPI_MCA_orte_tmpdir_base") != NULL || session_base[0] != '\0')
    return;
  const char* tmp = getenv("TMPDIR");
  if (tmp == NULL || tmp[0] == '\0') tmp = "/tmp";
  remove_stale_bases(tmp);
  const int n = snprintf(session_base, sizeof session_base, "%s/vardolin-mpi.%ld", tmp, (long)getpid());
  if (n <= 0 || (size_t)n >= sizeof session_base || mkdir(session_base, 0700) != 0) {
    session_base[0] = '\0';
    return;
  }
  if (setenv("OMPI_MCA_orte_tmpdir_base", session_base, 1) != 0 || atexit(remove_session_base) != 0) {
    (void)rmdir(session_base);
    session_base[0] = '\0';
  }
}

/* Set on the thread that is starting or ending MPI, while it does. */
static _Thread_local int in_mpi_start;

struct blind_start {
  void* (*start)(void*);
  void* arg;
};

static void* blind_thread(void* p) {
  const struct blind_start s = *(struct blind_start*)p;
  free(p);
  __lsan_disable();
  return s.start(s.arg);
}

typedef int (*thread_create_fn)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

/* Every thread of the program starts here (the definition of the program
 * comes before those of its libraries); the next one is the sanitizer's. */
int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg) {
  static thread_create_fn next;
  thread_create_fn create = __atomic_load_n(&next, __ATOMIC_ACQUIRE);
  if (create == NULL) {
    void* found = dlsym(RTLD_NEXT, "pthread_create");
    if (found == NULL) return EAGAIN;
    memcpy(&create, &found, sizeof create);
    __atomic_store_n(&next, create, __ATOMIC_RELEASE);
  }
  if (!in_mpi_start) return create(thread, attr, start, arg);
  struct blind_start* s = malloc(sizeof *s);
  if (s == NULL) return EAGAIN;
  s->start = start;
  s->arg = arg;
  const int status = create(thread, attr, blind_thread, s);
  if (status != 0) free(s);
  return status;
}

int MPI_Init(int* argc, char*** argv) {
  own_session_base();
  __lsan_disable();
  in_mpi_start = 1;
  const int status = PMPI_Init(argc, argv);
  in_mpi_start = 0;
  __lsan_enable();
  return status;
}

int MPI_Init_thread(int* argc, char*** argv, int required, int* provided) {
  own_session_base();
  __lsan_disable();
  in_mpi_start = 1;
  const int status = PMPI_Init_thread(argc, argv, required, provided);
  in_mpi_start = 0;
  __lsan_enable();
  return status;
}

int MPI_Finalize(void) {
  __lsan_disable();
  in_mpi_start = 1;
  const int status = PMPI_Finalize();
  in_mpi_start = 0;
  __lsan_enable();
  return status;
}
