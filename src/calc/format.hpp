// Fixed-point formatting of reals for every table and console line.
//
// A real is first taken to 17 significant decimal digits (correctly rounded),
// and that decimal is then rounded to the field's number of decimals with a
// half rounding away from zero: 700.5 with no decimals gives "701", 2.5 gives
// "3", 1.0000005 with six decimals gives "1.000001".  A negative value keeps
// its sign even when it rounds to zero ("-0").  Infinities print as "inf" and
// "-inf", NaN as "nan" (or "-nan" when its sign bit is set).
//
// These are pure functions returning text; writing is the caller's business.
#pragma once

#include <cstdint>
#include <string>

namespace alloy {

inline constexpr int MAX_DECIMALS = 40;

// Appends value with `decimals` digits after the point (no point when 0).
void append_fixed(std::string& out, double value, int decimals);
std::string format_fixed(double value, int decimals);

void append_integer(std::string& out, std::int64_t value);

// The shortest text that reads back as the same double ("950", "1000.7",
// "1e+308", "1e-04"; std::to_chars's), never locale dependent: for messages
// that repeat a number as it was typed and for numbers a script or another
// program reads back.
std::string format_shortest(double value);

}  // namespace alloy
