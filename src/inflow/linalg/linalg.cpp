// Thin wrappers over the Fortran LAPACK and BLAS routines: workspace
// queries and the hidden character lengths live here only.
#include "inflow/linalg/linalg.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vardolin::linalg {

// Hands C++ values by address to the Fortran routines, with no state kept between calls. The
// vector and matrix wrappers return early on empty sizes, and the products also lift leading
// dimensions to 1. The two decompositions call their routine twice, first for the workspace size
// and then for the work, and stop after the query if it reports an error.
double nrm2(int n, const double* x, int inc) {
  if (n <= 0) return 0.0;
  return dnrm2_(&n, x, &inc);
}

void copy(int n, const double* x, int incx, double* y, int incy) {
  if (n <= 0) return;
  dcopy_(&n, x, &incx, y, &incy);
}

void gemv(char trans, int m, int n, double alpha, const double* a, int lda, const double* x, int incx, double beta,
          double* y, int incy) {
  if (m <= 0 || n <= 0) return;
  lda = std::max(lda, 1);
  dgemv_(&trans, &m, &n, &alpha, a, &lda, x, &incx, &beta, y, &incy, 1);
}

void gemm(char transa, char transb, int m, int n, int k, double alpha, const double* a, int lda, const double* b,
          int ldb, double beta, double* c, int ldc) {
  // k is not tested: with k = 0 DGEMM still runs and gives C = beta C.
  if (m <= 0 || n <= 0) return;
  lda = std::max(lda, 1);
  ldb = std::max(ldb, 1);
  ldc = std::max(ldc, 1);
  dgemm_(&transa, &transb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1);
}

int gelss(int m, int n, int nrhs, double* a, int lda, double* b, int ldb, double* s, double rcond, int& rank) {
  int info = 0;
  // lwork = -1 makes this first call a pure query: the best size lands in `query` and the matrices
  // stay unread.
  int lwork = -1;
  double query = 0.0;
  dgelss_(&m, &n, &nrhs, a, &lda, b, &ldb, s, &rcond, &rank, &query, &lwork, &info);
  if (info != 0) return info;
  lwork = std::max(1, static_cast<int>(std::ceil(query)));
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dgelss_(&m, &n, &nrhs, a, &lda, b, &ldb, s, &rcond, &rank, work.data(), &lwork, &info);
  return info;
}

int gesdd_s(int m, int n, double* a, int lda, double* s, double* u, int ldu, double* vt, int ldvt) {
  const char job = 'S';
  int info = 0;
  int lwork = -1;
  double query = 0.0;
  // DGESDD demands 8 min(m, n) integers whatever the query answers.
  std::vector<int> iwork(static_cast<std::size_t>(8 * std::max(1, std::min(m, n))));
  dgesdd_(&job, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, &query, &lwork, iwork.data(), &info, 1);
  if (info != 0) return info;
  lwork = std::max(1, static_cast<int>(std::ceil(query)));
  std::vector<double> work(static_cast<std::size_t>(lwork));
  dgesdd_(&job, &m, &n, a, &lda, s, u, &ldu, vt, &ldvt, work.data(), &lwork, iwork.data(), &info, 1);
  return info;
}

}  // namespace vardolin::linalg
