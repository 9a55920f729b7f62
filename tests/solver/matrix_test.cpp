#include "solver/matrix.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace alloy {
namespace {

struct InverseCase {
  const char* name;
  Matrix2 matrix;
  Matrix2 expected;  // exact, bit for bit
};

const InverseCase kExactCases[] = {
    {"general", {{{1, 2}, {3, 4}}}, {{{-2, 1}, {1.5, -0.5}}}},
    // The adjugate over the determinant gives 11.249999999999998 here.
    {"elimination order", {{{0.1, 0.1}, {0.1, 0.9}}}, {{{11.25, -1.25}, {-1.25, 1.25}}}},
    {"identity", {{{1, 0}, {0, 1}}}, {{{1, 0}, {0, 1}}}},
    {"diagonal", {{{4, 0}, {0, 2}}}, {{{0.25, 0}, {0, 0.5}}}},
    {"upper triangular", {{{2, 1}, {0, 3}}}, {{{0.5, -1.0 / 6}, {0, 1.0 / 3}}}},
    {"lower triangular", {{{3, 0}, {1, 2}}}, {{{1.0 / 3, 0}, {-1.0 / 6, 0.5}}}},
    {"zero upper left", {{{0, 3}, {2, 0}}}, {{{0, 0.5}, {1.0 / 3, 0}}}},
    {"equal magnitudes, opposite signs", {{{2, -2}, {1, 3}}}, {{{0.375, 0.25}, {-0.125, 0.25}}}},
};

TEST(InvertMatrix, ExactResults) {
  for (const InverseCase& c : kExactCases) {
    Matrix2 m = c.matrix;
    Matrix2 k{};
    invert_matrix(m, k);
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        EXPECT_EQ(k[i][j], c.expected[i][j]) << c.name << " [" << i << "][" << j << "]";
        // The consumed matrix is left as the identity, up to rounding.
        EXPECT_NEAR(m[i][j], i == j ? 1.0 : 0.0, 1e-15) << c.name;
      }
    }
  }
}

TEST(InvertMatrix, InverseTimesMatrixIsTheIdentity) {
  const Matrix2 samples[] = {{{{31458, -30258}, {13426.5, -6565.9}}},
                             {{{-1e-3, 7}, {2.5e4, 1e-9}}},
                             {{{-5, -6}, {-7, -8}}}};
  for (const Matrix2& a : samples) {
    Matrix2 m = a;
    Matrix2 k{};
    invert_matrix(m, k);
    for (int i = 0; i < 2; ++i) {
      for (int j = 0; j < 2; ++j) {
        const double product = k[i][0] * a[0][j] + k[i][1] * a[1][j];
        EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 1e-12);
      }
    }
  }
}

TEST(InvertMatrix, SingularInputGivesNonFiniteEntriesWithoutTrapping) {
  struct Case {
    const char* name;
    Matrix2 matrix;
    bool expect_infinity;
  } cases[] = {
      {"proportional rows", {{{1, 2}, {2, 4}}}, true},
      {"zero row", {{{0, 0}, {1, 2}}}, false},
      {"zero matrix", {{{0, 0}, {0, 0}}}, false},
  };
  for (const Case& c : cases) {
    Matrix2 m = c.matrix;
    Matrix2 k{};
    invert_matrix(m, k);
    bool any_inf = false, any_nan = false;
    for (const auto& row : k) {
      for (double v : row) {
        any_inf = any_inf || std::isinf(v);
        any_nan = any_nan || std::isnan(v);
      }
    }
    if (c.expect_infinity) {
      EXPECT_TRUE(any_inf) << c.name;
    } else {
      EXPECT_TRUE(any_nan) << c.name;
    }
  }
}

}  // namespace
}  // namespace alloy
