// The three BLAS routines of the stage solve's cut data (Fortran calling
// convention, all arguments by address).
#pragma once

#include <cstddef>

extern "C" {
// Dot product of x and y.
double ddot_(const int* n, const double* x, const int* incx, const double* y, const int* incy);
// y = y + alpha x.
void daxpy_(const int* n, const double* alpha, const double* x, const int* incx, double* y, const int* incy);
// y = alpha op(A) x + beta y.
void dgemv_(const char* trans, const int* m, const int* n, const double* alpha, const double* a, const int* lda,
            const double* x, const int* incx, const double* beta, double* y, const int* incy, std::size_t trans_len);
}
