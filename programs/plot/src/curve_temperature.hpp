// The temperature of G_Curve.txt's curves, with as many digits as the table
// holds.
//
// The header gives the temperature to the whole kelvin only ("(T=1001K)"
// for 1000.7 K).  The curves hold more: each phase's row is
//   G(X) = a + b*X + c*X*(1-X) + R*T*(X ln X + (1-X) ln(1-X))
// (the references linear in X, the interaction term, the ideal entropy), so
// a least-squares fit of the four terms to a curve gives R*T, with its
// standard error from the residuals: about 1e-7 K for the six decimals of
// the table.  The text is the shortest decimal within four standard errors
// of the fit, which is the temperature as it was typed (1000.7, 1000) and
// never a digit more than the table can tell.  When the two curves disagree,
// or the fit does not round to the header's kelvin (a table that is not of
// this model), the header's whole kelvin is all that is known, and the text
// says so.
#pragma once

#include <string>

#include "calc/table_reader.hpp"

namespace alloy::plot {

struct CurveTemperature {
  std::string text;         // "1000.7 K", or "1001 K (to the whole kelvin)"
  bool from_curves = false; // the curves gave more than the header
};

CurveTemperature curve_temperature(const GxCurves& curves);

}  // namespace alloy::plot
