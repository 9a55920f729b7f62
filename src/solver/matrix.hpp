// Inverse of a 2x2 matrix by Gauss-Jordan elimination with row scaling.
//
// The matrix and a companion that starts as the identity undergo the same row
// operations until the matrix is the identity; the companion then holds the
// inverse.  The order of the steps fixes the last bits of the result, which
// can differ from the adjugate over the determinant: [[0.1, 0.1], [0.1, 0.9]]
// gives exactly 11.25 and +-1.25.  A singular matrix is not detected: its
// inverse holds infinities or NaNs (IEEE arithmetic, no trap).
#pragma once

#include <array>
#include <cmath>
#include <utility>

namespace alloy {

// Row-major: m[i][j] is row i, column j.
using Matrix2 = std::array<std::array<double, 2>, 2>;

namespace detail {
inline bool zero_or_nan(double v) { return v == 0.0 || std::isnan(v); }
inline void swap_rows(Matrix2& a, Matrix2& b) {
  std::swap(a[0], a[1]);
  std::swap(b[0], b[1]);
}
}  // namespace detail

// Inverts `matrix` into `inverse`; `matrix` is consumed (left near the identity).
inline void invert_matrix(Matrix2& matrix, Matrix2& inverse) {
  inverse = {{{1.0, 0.0}, {0.0, 1.0}}};

  // Scale each row by its element of larger magnitude (column 1 on a tie or a
  // NaN), keeping the pivot's sign.
  for (int i = 0; i < 2; ++i) {
    double pivot = matrix[i][0];
    if (!(std::fabs(pivot) > std::fabs(matrix[i][1]))) pivot = matrix[i][1];
    for (int j = 0; j < 2; ++j) {
      matrix[i][j] = matrix[i][j] / pivot;
      inverse[i][j] = inverse[i][j] / pivot;
    }
  }

  // Order the rows by their signed first elements.
  if (matrix[0][0] < matrix[1][0] || std::isnan(matrix[0][0]) || std::isnan(matrix[1][0])) {
    detail::swap_rows(matrix, inverse);
  }

  // First column: row 1 becomes row 0 minus f times row 1.
  if (detail::zero_or_nan(matrix[0][0])) {
    detail::swap_rows(matrix, inverse);
  } else if (!detail::zero_or_nan(matrix[1][0])) {
    const double f = matrix[0][0] / matrix[1][0];
    for (int j = 0; j < 2; ++j) {
      matrix[1][j] = matrix[0][j] - f * matrix[1][j];
      inverse[1][j] = inverse[0][j] - f * inverse[1][j];
    }
  }

  // Second column: row 0 becomes row 1 minus f times row 0.
  if (!detail::zero_or_nan(matrix[0][1])) {
    const double f = matrix[1][1] / matrix[0][1];
    for (int j = 0; j < 2; ++j) {
      matrix[0][j] = matrix[1][j] - f * matrix[0][j];
      inverse[0][j] = inverse[1][j] - f * inverse[0][j];
    }
  }

  // Normalise each row by the reciprocal of its diagonal element.
  for (int i = 0; i < 2; ++i) {
    const double s = 1.0 / matrix[i][i];
    for (int j = 0; j < 2; ++j) {
      matrix[i][j] = matrix[i][j] * s;
      inverse[i][j] = inverse[i][j] * s;
    }
  }
}

}  // namespace alloy
