// The reference LAPACK and BLAS routines the inflow model calls, declared
// with their Fortran linkage (every argument by address, column-major
// matrices, a trailing hidden length for each character argument), and a
// few thin wrappers that take C++ values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

extern "C" {
// Minimum-norm least squares by singular value decomposition.
void dgelss_(const int* m, const int* n, const int* nrhs, double* a, const int* lda, double* b, const int* ldb,
             double* s, const double* rcond, int* rank, double* work, const int* lwork, int* info);
// Singular value decomposition by divide and conquer.
void dgesdd_(const char* jobz, const int* m, const int* n, double* a, const int* lda, double* s, double* u,
             const int* ldu, double* vt, const int* ldvt, double* work, const int* lwork, int* iwork, int* info,
             std::size_t jobz_len);
// Plane rotation: construction and application.
void drotg_(double* a, double* b, double* c, double* s);
void drot_(const int* n, double* x, const int* incx, double* y, const int* incy, const double* c, const double* s);
// Euclidean norm.
double dnrm2_(const int* n, const double* x, const int* incx);
// Vector copy y = x with strides.
void dcopy_(const int* n, const double* x, const int* incx, double* y, const int* incy);
// Matrix-vector product y = alpha op(A) x + beta y.
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy, std::size_t trans_len);
// General matrix product C = alpha op(A) op(B) + beta C.
void dgemm_(const char* transa, const char* transb, const int* m, const int* n, const int* k, const double* alpha,
            const double* a, const int* lda, const double* b, const int* ldb, const double* beta, double* c,
            const int* ldc, std::size_t transa_len, std::size_t transb_len);
}

namespace vardolin::linalg {

// Euclidean norm of n values with stride inc (DNRM2).
double nrm2(int n, const double* x, int inc = 1);

// C(m x n) = alpha op(A) op(B) + beta C, op given by 'N' or 'T' (DGEMM).
void gemm(char transa, char transb, int m, int n, int k, double alpha, const double* a, int lda, const double* b,
          int ldb, double beta, double* c, int ldc);

// y(1..n, stride incy) = x(1..n, stride incx) (DCOPY).
void copy(int n, const double* x, int incx, double* y, int incy);

// y(m or n) = alpha op(A) x + beta y, A m x n with leading dimension lda,
// op given by 'N' or 'T' (DGEMV).
void gemv(char trans, int m, int n, double alpha, const double* a, int lda, const double* x, int incx, double beta,
          double* y, int incy);

// DGELSS with its workspace found by a query first. a (m x n, lda) is
// overwritten (its first min(m, n) rows with the right singular vectors);
// b (ldb x nrhs) holds the right-hand sides and returns the solution; s gets
// min(m, n) singular values. Returns LAPACK's info; rank is set.
int gelss(int m, int n, int nrhs, double* a, int lda, double* b, int ldb, double* s, double rcond, int& rank);

// DGESDD with job "S" (economy U and V^T) and its workspace from a query.
// Returns LAPACK's info.
int gesdd_s(int m, int n, double* a, int lda, double* s, double* u, int ldu, double* vt, int ldvt);

}  // namespace vardolin::linalg
