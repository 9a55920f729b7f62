// Where the texts of a phase diagram go: each field's name inside the field
// where it is widest and clear of every line, each three-phase line's
// temperature beside it, each critical point's beside the point, each
// compound's name along its line.
//
// Everything is worked out in the pixels of the page (programs/common's Page):
// the lines are drawn into a raster of the page, each text is a box of its
// estimated size, and a box is taken only where the raster is clear and
// every corner lies in the field it names.  A text that finds no room at its
// place stands beside it with a short leader line that crosses no other
// leader and no text; a field or line with no room for either gets a number
// there and its name in a key below the plot.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "field_geometry.hpp"

namespace alloy::diagram {

// The plotting area on the page, in pixels (y grows downwards), and the
// temperatures it shows.
struct Frame {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double bottom = 0.0;
  double t_low = 0.0;
  double t_high = 1.0;
  double px(double x) const { return left + x * (right - left); }
  double py(double t) const { return bottom - (t - t_low) / (t_high - t_low) * (bottom - top); }
  double x_at(double px_) const { return (px_ - left) / (right - left); }
  double t_at(double py_) const { return t_low + (bottom - py_) / (bottom - top) * (t_high - t_low); }
};

// The width in pixels of a text in the sans-serif font of `size` pixels, a
// little wider than DejaVu Sans draws it (the widest of the common sans
// fonts), so that a text fits wherever its box fits.
double text_width(std::string_view text, double size);

struct PlacedText {
  enum class Role { field, invariant, critical, congruent, compound, number };
  Role role = Role::field;
  std::size_t owner = 0;  // the field, invariant, point or compound line
  std::string text;
  double font = 0.0;  // pixels
  double x = 0.0;     // the anchor of the text, in X(B) and K
  double t = 0.0;
  int align = 0;          // -1 starts at the anchor, 0 centred on it, 1 ends at it
  bool vertical = false;  // written upwards (a compound's name)
  // A text beside what it names has a leader line from the edge of its box
  // to a point of it.
  bool leader = false;
  double leader_x = 0.0, leader_t = 0.0;  // the end at the box
  double target_x = 0.0, target_t = 0.0;  // the end at what it names
  // The box it was placed in, in pixels.
  double box_left = 0.0, box_right = 0.0, box_top = 0.0, box_bottom = 0.0;
};

// What is too small for its name on the plot: a number there, and the number
// with the name in the key below the plot.
struct KeyEntry {
  std::string number;
  std::string text;
  PlacedText::Role role = PlacedText::Role::field;
  std::size_t owner = 0;
};

struct LabelOptions {
  double font = 14.0;    // pixels
  bool celsius = false;  // temperatures of the texts also in degrees Celsius
  // Points drawn over the diagram (measurements), kept clear of texts.
  std::vector<PlanePoint> obstacles;
};

struct Layout {
  std::vector<PlacedText> texts;
  std::vector<KeyEntry> key;
};

// The temperature text of an invariant or a critical point: "1000.76 K", or
// "1000.76 K (727.61 °C)".
std::string temperature_text(double t, bool celsius);

// Every field's name, every invariant's kind and temperature, every
// critical and congruent point's temperature and every compound's name.
// The boxes of temperatures are those of the texts with degrees Celsius,
// with or without them, so that the layout is the same either way.
Layout place_texts(const FieldGeometry& geometry, const std::vector<std::string>& phase_names,
                   const Frame& frame, const LabelOptions& options);

// Whether (x, t) lies in the field (within its range of X at t).
bool inside_field(const FieldGeometry& geometry, std::size_t field, double x, double t);

// The longest a leader line gets, in fonts' heights.
inline constexpr double LEADER_REACH = 8.0;

}  // namespace alloy::diagram
