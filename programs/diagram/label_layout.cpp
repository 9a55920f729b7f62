#include "label_layout.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <tuple>

#include "calc/format.hpp"

namespace alloy::diagram {
namespace {

// Advance widths of DejaVu Sans in 1/2048 em, for printable ASCII from ' '.
constexpr int ADVANCE[95] = {
    651,  821,  942,  1716, 1303, 1946, 1597, 563,  799,  799,  1024, 1716, 651,  739,  651,
    690,  1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 1303, 690,  690,  1716, 1716,
    1716, 1087, 2048, 1401, 1405, 1430, 1577, 1294, 1178, 1587, 1540, 604,  604,  1343, 1141,
    1767, 1532, 1612, 1235, 1612, 1423, 1300, 1251, 1499, 1401, 2025, 1403, 1251, 1405, 799,
    690,  799,  1716, 1024, 1024, 1255, 1300, 1126, 1300, 1260, 721,  1300, 1298, 569,  569,
    1186, 569,  1995, 1298, 1253, 1300, 1300, 842,  1067, 803,  1298, 1212, 1675, 1212, 1212,
    1075, 1303, 690,  1303, 1716};

// Room kept clear around a text, in pixels.
constexpr double PAD = 3.0;

// The size of a field's name, relative to the usual, where only that fits.
constexpr double SMALL_FONT = 0.8;

// The lines and texts already on the page, one cell per pixel, with sums
// over rectangles for asking whether a box is clear.
class Raster {
 public:
  Raster(int width, int height)
      : width_(width), height_(height), cells_(static_cast<std::size_t>(width * height), 0) {}

  void mark(int x, int y) {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
    cells_[static_cast<std::size_t>(y * width_ + x)] = 1;
    stale_ = true;
  }
  void line(double x0, double y0, double x1, double y1) {
    const double steps = std::ceil(std::max(std::fabs(x1 - x0), std::fabs(y1 - y0)) * 2.0) + 1.0;
    if (!(steps < 1e6)) return;  // off the page by far: nothing to mark
    for (int i = 0; i <= static_cast<int>(steps); ++i) {
      const double s = i / steps;
      mark(static_cast<int>(std::lround(x0 + s * (x1 - x0))),
           static_cast<int>(std::lround(y0 + s * (y1 - y0))));
    }
  }
  void box(double left, double top, double right, double bottom) {
    for (int y = static_cast<int>(std::floor(top)); y <= static_cast<int>(std::ceil(bottom)); ++y) {
      for (int x = static_cast<int>(std::floor(left)); x <= static_cast<int>(std::ceil(right)); ++x)
        mark(x, y);
    }
  }
  // Whether nothing is marked in the box (which must lie on the page).
  bool clear(double left, double top, double right, double bottom) {
    if (stale_) sum_up();
    const int x0 = std::max(0, static_cast<int>(std::floor(left)));
    const int y0 = std::max(0, static_cast<int>(std::floor(top)));
    const int x1 = std::min(width_, static_cast<int>(std::ceil(right)) + 1);
    const int y1 = std::min(height_, static_cast<int>(std::ceil(bottom)) + 1);
    if (x0 >= x1 || y0 >= y1) return true;
    auto at = [&](int x, int y) { return sums_[static_cast<std::size_t>(y * (width_ + 1) + x)]; };
    return at(x1, y1) - at(x0, y1) - at(x1, y0) + at(x0, y0) == 0;
  }

 private:
  void sum_up() {
    sums_.assign(static_cast<std::size_t>((width_ + 1) * (height_ + 1)), 0);
    for (int y = 0; y < height_; ++y) {
      std::int32_t row = 0;
      for (int x = 0; x < width_; ++x) {
        row += cells_[static_cast<std::size_t>(y * width_ + x)];
        sums_[static_cast<std::size_t>((y + 1) * (width_ + 1) + x + 1)] =
            sums_[static_cast<std::size_t>(y * (width_ + 1) + x + 1)] + row;
      }
    }
    stale_ = false;
  }

  int width_;
  int height_;
  std::vector<std::uint8_t> cells_;
  std::vector<std::int32_t> sums_;
  bool stale_ = true;
};

struct Box {
  double left, top, right, bottom;
};

Box around(double cx, double cy, double width, double height) {
  return {cx - width / 2, cy - height / 2, cx + width / 2, cy + height / 2};
}

struct Segment {
  double x0, y0, x1, y1;
};

double cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Whether two segments meet (touching ends included).
bool segments_meet(const Segment& a, const Segment& b) {
  const double d1 = cross(b.x1 - b.x0, b.y1 - b.y0, a.x0 - b.x0, a.y0 - b.y0);
  const double d2 = cross(b.x1 - b.x0, b.y1 - b.y0, a.x1 - b.x0, a.y1 - b.y0);
  const double d3 = cross(a.x1 - a.x0, a.y1 - a.y0, b.x0 - a.x0, b.y0 - a.y0);
  const double d4 = cross(a.x1 - a.x0, a.y1 - a.y0, b.x1 - a.x0, b.y1 - a.y0);
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto near_on = [](const Segment& s, double x, double y) {
    const double dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const double length2 = dx * dx + dy * dy;
    const double u = length2 > 0 ? std::clamp(((x - s.x0) * dx + (y - s.y0) * dy) / length2, 0.0, 1.0) : 0.0;
    const double ex = s.x0 + u * dx - x, ey = s.y0 + u * dy - y;
    return ex * ex + ey * ey < 4.0;  // within 2 pixels
  };
  return near_on(b, a.x0, a.y0) || near_on(b, a.x1, a.y1) || near_on(a, b.x0, b.y0) || near_on(a, b.x1, b.y1);
}

// Whether a segment passes through a box (grown by `pad`).
bool segment_in_box(const Segment& s, const Box& b, double pad) {
  const Box g{b.left - pad, b.top - pad, b.right + pad, b.bottom + pad};
  auto in = [&](double x, double y) { return x >= g.left && x <= g.right && y >= g.top && y <= g.bottom; };
  if (in(s.x0, s.y0) || in(s.x1, s.y1)) return true;
  const Segment edges[] = {{g.left, g.top, g.right, g.top},
                           {g.right, g.top, g.right, g.bottom},
                           {g.right, g.bottom, g.left, g.bottom},
                           {g.left, g.bottom, g.left, g.top}};
  for (const Segment& e : edges) {
    if (segments_meet(s, e)) return true;
  }
  return false;
}

// What the picture already holds, in pixels: the diagram's lines and points,
// the texts placed and their leaders.  A text goes where it is free of all
// of them; a leader crosses as few of the lines as it can.
class Occupancy {
 public:
  Occupancy(const FieldGeometry& g, const Frame& frame, const std::vector<PlanePoint>& obstacles)
      : frame_(frame),
        raster_(static_cast<int>(std::ceil(frame.right)) + 2, static_cast<int>(std::ceil(frame.bottom)) + 2),
        lines_(static_cast<int>(std::ceil(frame.right)) + 2, static_cast<int>(std::ceil(frame.bottom)) + 2) {
    for (const PlaneLine& line : g.boundaries) draw(line);
    for (const InvariantLine& l : g.invariants) draw({{l.left, l.t}, {l.right, l.t}});
    for (const CompoundLine& c : g.compounds) draw({{c.x, c.bottom}, {c.x, c.top}});
    for (const auto* points : {&g.critical_points, &g.congruent_points}) {
      for (const CriticalPoint& c : *points) {
        const double x = frame.px(c.point.x), y = frame.py(c.point.t);
        raster_.box(x - 5, y - 5, x + 5, y + 5);
      }
    }
    for (const PlanePoint& p : obstacles) {
      const double x = frame.px(p.x), y = frame.py(p.t);
      raster_.box(x - 5, y - 5, x + 5, y + 5);
    }
  }

  // A box clear of everything and inside the frame.
  bool free(const Box& b) {
    if (!inside_frame(b)) return false;
    if (!raster_.clear(b.left - PAD, b.top - PAD, b.right + PAD, b.bottom + PAD)) return false;
    for (const Segment& l : leaders_) {
      if (segment_in_box(l, b, PAD)) return false;
    }
    return true;
  }

  // A box inside the frame that overlaps no text and no leader.
  bool clear_of_texts(const Box& b) const {
    if (!inside_frame(b)) return false;
    for (const Box& o : boxes_) {
      if (b.left < o.right + 1 && o.left < b.right + 1 && b.top < o.bottom + 1 && o.top < b.bottom + 1) return false;
    }
    for (const Segment& l : leaders_) {
      if (segment_in_box(l, b, 1.0)) return false;
    }
    return true;
  }

  // No line of the diagram within a pixel and a half of the point.
  bool off_the_lines(double x, double y) { return lines_.clear(x - 1.5, y - 1.5, x + 1.5, y + 1.5); }

  void take(const Box& b) {
    raster_.box(b.left, b.top, b.right, b.bottom);
    boxes_.push_back(b);
  }

  void take(const Segment& leader) {
    leaders_.push_back(leader);
    raster_.line(leader.x0, leader.y0, leader.x1, leader.y1);
  }

  // How many lines of the diagram a segment crosses (runs of marked pixels
  // along it, its last two pixels at the target left out).
  int lines_crossed(const Segment& s) {
    const double length = std::hypot(s.x1 - s.x0, s.y1 - s.y0);
    const int steps = static_cast<int>(std::ceil(length));
    int runs = 0;
    bool in_line = false;
    for (int i = 0; i <= steps - 2; ++i) {
      const double u = steps > 0 ? static_cast<double>(i) / steps : 0.0;
      const double x = s.x0 + u * (s.x1 - s.x0), y = s.y0 + u * (s.y1 - s.y0);
      const bool marked = !lines_.clear(x - 0.5, y - 0.5, x + 0.5, y + 0.5);
      if (marked && !in_line) ++runs;
      in_line = marked;
    }
    return runs;
  }

  // A leader that meets no other leader and passes through no text.
  bool leader_clear(const Segment& s) {
    for (const Segment& l : leaders_) {
      if (segments_meet(s, l)) return false;
    }
    for (const Box& b : boxes_) {
      if (segment_in_box(s, b, 1.0)) return false;
    }
    return true;
  }

 private:
  bool inside_frame(const Box& b) const {
    return b.left >= frame_.left + 1 && b.right <= frame_.right - 1 && b.top >= frame_.top + 1 &&
           b.bottom <= frame_.bottom - 1;
  }

  void draw(const PlaneLine& line) {
    for (Raster* r : {&raster_, &lines_}) {
      for (std::size_t i = 1; i < line.size(); ++i) {
        r->line(frame_.px(line[i - 1].x), frame_.py(line[i - 1].t), frame_.px(line[i].x), frame_.py(line[i].t));
      }
      if (line.size() == 1) r->line(frame_.px(line[0].x), frame_.py(line[0].t), frame_.px(line[0].x), frame_.py(line[0].t));
    }
  }

  Frame frame_;
  Raster raster_;  // everything drawn and written
  Raster lines_;   // the diagram's lines alone
  std::vector<Box> boxes_;
  std::vector<Segment> leaders_;
};

// Where each text of the picture goes: beside its line or point, inside its
// field, beside it with a leader, or as a number for the key.
class Placer {
 public:
  Placer(const FieldGeometry& g, const Frame& frame, const LabelOptions& options)
      : g_(g), frame_(frame), options_(options), space_(g, frame, options.obstacles) {}

  double height(double font = 0.0) const { return (font > 0.0 ? font : options_.font) * 1.25; }

  void take(PlacedText text, const Box& b) {
    if (text.font == 0.0) text.font = options_.font;
    space_.take(b);
    text.box_left = b.left;
    text.box_right = b.right;
    text.box_top = b.top;
    text.box_bottom = b.bottom;
    // The anchor on the side the text is aligned to.
    const double ax = text.align < 0 ? b.left : (text.align > 0 ? b.right : (b.left + b.right) / 2);
    text.x = frame_.x_at(ax);
    text.t = frame_.t_at((b.top + b.bottom) / 2);
    placed_.push_back(std::move(text));
  }

  struct Spot {
    double cx, cy;
    int align;
  };

  // The first free box among the spots (centres in pixels).
  bool place_at_first(const PlacedText& text, const std::vector<Spot>& spots, double width, double box_height) {
    for (const Spot& spot : spots) {
      const Box b = around(spot.cx, spot.cy, width, box_height);
      if (!space_.free(b)) continue;
      PlacedText placed = text;
      placed.align = spot.align;
      take(std::move(placed), b);
      return true;
    }
    return false;
  }

  // A text's box beside a target with the leader to it.
  struct LeaderPlace {
    double cost = std::numeric_limits<double>::infinity();
    Box box{};
    Segment leader{};
    int align = 0;
  };

  // The free box of w by h pixels beside one of the targets (pixels, the
  // preferred first) with a leader from the nearest side of the box to the
  // target: the shortest leader that crosses the fewest lines (no more than
  // most_crossings), no other leader and no text, within reach_fonts lines
  // of text.  Its cost is infinite when there is none.
  LeaderPlace best_leader(const std::vector<std::pair<double, double>>& targets, double w, double h,
                          double reach_fonts, int most_crossings) {
    const double reach = reach_fonts * options_.font * 1.25;
    LeaderPlace best;
    constexpr int DIRECTIONS = 16;
    for (std::size_t k = 0; k < targets.size(); ++k) {
      const auto [tx, ty] = targets[k];
      for (double d : {0.6, 1.0, 1.6, 2.3, 3.2, 4.3, 5.6, 7.0, 8.6, 10.4, 12.4, 14.6, 17.0, 20.0, 24.0, 28.0}) {
        const double gap = d * options_.font;
        if (gap > reach) break;
        for (int i = 0; i < DIRECTIONS; ++i) {
          const double angle = 2 * 3.141592653589793 * i / DIRECTIONS;
          const double ux = std::cos(angle), uy = std::sin(angle);
          const Box b = around(tx + ux * (gap + w / 2), ty + uy * (gap + h / 2), w, h);
          // The leader ends at the nearest point of the box's edge, a pixel off.
          const double qx = std::clamp(tx, b.left - 1, b.right + 1);
          const double qy = std::clamp(ty, b.top - 1, b.bottom + 1);
          const double length = std::hypot(qx - tx, qy - ty);
          if (length > reach || length < 4) continue;
          const double cost = length + 2.0 * options_.font * static_cast<double>(k) / static_cast<double>(targets.size());
          if (cost >= best.cost) continue;
          if (!space_.free(b)) continue;
          const Segment leader{qx, qy, tx, ty};
          const int crossings = space_.lines_crossed(leader);
          if (crossings > most_crossings) continue;
          const double total = cost + 1.5 * options_.font * crossings;
          if (total >= best.cost || !space_.leader_clear(leader)) continue;
          best = {total, b, leader, b.left > tx ? -1 : (b.right < tx ? 1 : 0)};
        }
      }
    }
    return best;
  }

  // The text beside one of the targets with a leader line to it
  // (best_leader).
  bool place_with_leader(PlacedText text, const std::vector<std::pair<double, double>>& targets, double w,
                         double h, double reach_fonts = LEADER_REACH, int most_crossings = 4) {
    const LeaderPlace best = best_leader(targets, w, h, reach_fonts, most_crossings);
    if (!(best.cost < std::numeric_limits<double>::infinity())) return false;
    text.leader = true;
    text.align = best.align;
    text.leader_x = frame_.x_at(best.leader.x0);
    text.leader_t = frame_.t_at(best.leader.y0);
    text.target_x = frame_.x_at(best.leader.x1);
    text.target_t = frame_.t_at(best.leader.y1);
    space_.take(best.leader);
    take(std::move(text), best.box);
    return true;
  }

  // The spots of a temperature's text beside a horizontal line from xl to
  // xr at height y: above and below either end, beyond either end, above and
  // below its middle and quarters.
  std::vector<Spot> line_spots(double xl, double xr, double y, double w, double h) const {
    const double above = y - h / 2 - PAD - 2, below = y + h / 2 + PAD + 2;
    std::vector<Spot> spots = {{xr - w / 2 - 4, above, 1},      {xl + w / 2 + 4, above, -1},
                               {xr + w / 2 + PAD + 6, y, -1},   {xl - w / 2 - PAD - 6, y, 1},
                               {xr - w / 2 - 4, below, 1},      {xl + w / 2 + 4, below, -1},
                               {(xl + xr) / 2, above, 0},       {(xl + xr) / 2, below, 0}};
    for (double share : {0.25, 0.75}) {
      spots.push_back({xl + share * (xr - xl), above, 0});
      spots.push_back({xl + share * (xr - xl), below, 0});
    }
    return spots;
  }

  std::vector<Spot> point_spots(double x, double y, double w, double h) const {
    const double gap = 8 + PAD;
    return {{x, y - gap - h / 2, 0},
            {x + gap + w / 2, y - h / 2, -1},
            {x - gap - w / 2, y - h / 2, 1},
            {x + gap + w / 2, y - gap - h / 2, -1},
            {x - gap - w / 2, y - gap - h / 2, 1},
            {x, y + gap + h / 2, 0},
            {x + gap + w / 2, y + h / 2, -1},
            {x - gap - w / 2, y + h / 2, 1}};
  }

  // A temperature's text at a line or point: beside it, then smaller;
  // false when neither fits (a leader is tried once the fields are named).
  bool temperature_at(const PlacedText& text, const std::vector<Spot>& spots, const std::vector<Spot>& small_spots,
                      double w, double h, double small_w, double small_h) {
    if (place_at_first(text, spots, w, h)) return true;
    PlacedText small = text;
    small.font = options_.font * SMALL_FONT;
    return place_at_first(small, small_spots, small_w, small_h);
  }

  // A text that found no room at its place, with a leader to one of the
  // targets; its box as wide as with degrees Celsius.
  bool temperature_with_leader(const PlacedText& text, const std::string& prefix, double t,
                               const std::vector<std::pair<double, double>>& targets) {
    return place_with_leader(text, targets, temperature_width(prefix, t, options_.font), height());
  }

  // The width of a temperature's box: the text with degrees Celsius.
  double temperature_width(const std::string& prefix, double t, double font) const {
    return text_width(prefix + temperature_text(t, true), font);
  }

  void invariants(std::vector<std::size_t>& unplaced) {
    for (std::size_t i = 0; i < g_.invariants.size(); ++i) {
      const InvariantLine& l = g_.invariants[i];
      PlacedText text;
      text.role = PlacedText::Role::invariant;
      text.owner = i;
      const std::string prefix = l.name.empty() ? "" : l.name + " ";
      text.text = prefix + temperature_text(l.t, options_.celsius);
      const double font = options_.font, small = options_.font * SMALL_FONT;
      const double w = temperature_width(prefix, l.t, font), h = height();
      const double sw = temperature_width(prefix, l.t, small), sh = height(small);
      const double y = frame_.py(l.t), xl = frame_.px(l.left), xr = frame_.px(l.right);
      if (!temperature_at(text, line_spots(xl, xr, y, w, h), line_spots(xl, xr, y, sw, sh), w, h, sw, sh))
        unplaced.push_back(i);
    }
  }

  void points(const std::vector<CriticalPoint>& points, PlacedText::Role role, std::vector<std::size_t>& unplaced) {
    for (std::size_t i = 0; i < points.size(); ++i) {
      const CriticalPoint& c = points[i];
      PlacedText text;
      text.role = role;
      text.owner = i;
      text.text = temperature_text(c.point.t, options_.celsius);
      const double small = options_.font * SMALL_FONT;
      const double w = temperature_width("", c.point.t, options_.font), h = height();
      const double sw = temperature_width("", c.point.t, small), sh = height(small);
      const double x = frame_.px(c.point.x), y = frame_.py(c.point.t);
      if (!temperature_at(text, point_spots(x, y, w, h), point_spots(x, y, sw, sh), w, h, sw, sh))
        unplaced.push_back(i);
    }
  }

  void compounds(const std::vector<std::string>& names, std::vector<std::size_t>& unplaced) {
    for (std::size_t i = 0; i < g_.compounds.size(); ++i) {
      const CompoundLine& c = g_.compounds[i];
      PlacedText text;
      text.role = PlacedText::Role::compound;
      text.owner = i;
      text.text = names[c.phase];
      // Written upwards along the line, unless it is as short as a symbol.
      text.vertical = text_width(text.text, options_.font) > 2 * options_.font;
      const double w = text.vertical ? height() : text_width(text.text, options_.font);
      const double h = text.vertical ? text_width(text.text, options_.font) : height();
      // Beside the line, either side, at the middle of its height first.
      auto spots = [&](double width) {
        const double x = frame_.px(c.x);
        const double top = frame_.py(c.top), bottom = frame_.py(c.bottom);
        std::vector<Spot> beside;
        for (double share : {0.5, 0.35, 0.65, 0.2, 0.8}) {
          const double y = top + share * (bottom - top);
          beside.push_back({x + width / 2 + PAD + 2, y, 0});
          beside.push_back({x - width / 2 - PAD - 2, y, 0});
        }
        return beside;
      };
      if (place_at_first(text, spots(w), w, h)) continue;
      PlacedText small = text;
      small.font = options_.font * SMALL_FONT;
      const double sw = text.vertical ? height(small.font) : text_width(text.text, small.font);
      const double sh = text.vertical ? text_width(text.text, small.font) : height(small.font);
      if (!place_at_first(small, spots(sw), sw, sh)) unplaced.push_back(i);
    }
  }

  // A place inside a field for a text's box: its centre in pixels, the
  // room across the field there, and how far it lies from the middle of its
  // piece's temperatures.
  struct InsidePlace {
    double room;
    double cx;
    double cy;
    double off_middle;  // pixels
  };

  // The places of field f where a text w pixels wide fits, the rows within
  // `reach` pixels above and below all holding it: the widest first, and of
  // places as wide within a few pixels, the one nearest the middle of its
  // piece.
  std::vector<InsidePlace> inside_places(std::size_t f, double w, double reach) const {
    std::vector<InsidePlace> places;
    for (std::size_t p : g_.fields[f].pieces) {
      const FieldPiece& piece = g_.pieces[p];
      const std::size_t n = piece.t.size();
      if (n < 2) continue;
      const std::size_t stride = std::max<std::size_t>(1, n / 400);
      const double reach_t = reach / (frame_.bottom - frame_.top) * (frame_.t_high - frame_.t_low);
      std::size_t lo_row = 0, hi_row = 0;
      for (std::size_t r = 0; r < n; r += stride) {
        const double t = piece.t[r];
        if (t - reach_t < piece.t.front() || t + reach_t > piece.t.back()) continue;
        while (piece.t[lo_row] < t - reach_t) ++lo_row;
        if (hi_row < lo_row) hi_row = lo_row;
        while (hi_row + 1 < n && piece.t[hi_row + 1] <= t + reach_t) ++hi_row;
        double lo = -std::numeric_limits<double>::infinity();
        double hi = std::numeric_limits<double>::infinity();
        for (std::size_t j = lo_row; j <= hi_row; ++j) {
          lo = std::max(lo, piece.lo[j]);
          hi = std::min(hi, piece.hi[j]);
        }
        const double room = frame_.px(hi) - frame_.px(lo);
        const double middle = frame_.py((piece.t.front() + piece.t.back()) / 2);
        if (room >= w + 2 * PAD + 2)
          places.push_back({room, frame_.px((lo + hi) / 2), frame_.py(t), std::fabs(frame_.py(t) - middle)});
      }
    }
    std::stable_sort(places.begin(), places.end(), [](const InsidePlace& a, const InsidePlace& b) {
      const double ra = std::floor(a.room / 4), rb = std::floor(b.room / 4);
      return ra != rb ? ra > rb : a.off_middle < b.off_middle;
    });
    return places;
  }

  // The name in the first free place inside its field (inside_places).
  bool field_inside(std::size_t f, const std::string& name, double reach, double font,
                    PlacedText::Role role = PlacedText::Role::field) {
    const double w = text_width(name, font);
    const double h = height(font);
    for (const InsidePlace& c : inside_places(f, w, reach)) {
      const Box b = around(c.cx, c.cy, w, h);
      if (!space_.free(b) || !corners_inside(f, b)) continue;
      PlacedText text;
      text.role = role;
      text.owner = f;
      text.text = name;
      text.font = font;
      take(std::move(text), b);
      return true;
    }
    return false;
  }

  // The points of a field a leader may point at: the roomiest (as far from
  // its edges as its width and height allow) clear of the lines, a few
  // apart.
  std::vector<std::pair<double, double>> field_targets(std::size_t f) {
    struct Target {
      double room, x, y;
    };
    std::vector<Target> all;
    for (std::size_t p : g_.fields[f].pieces) {
      const FieldPiece& piece = g_.pieces[p];
      const double bottom = frame_.py(piece.left.front().t), top = frame_.py(piece.left.back().t);
      for (std::size_t r = 0; r < piece.t.size(); ++r) {
        const double y = frame_.py(piece.t[r]);
        const double room = std::min(frame_.px(piece.hi[r]) - frame_.px(piece.lo[r]), 2 * std::min(bottom - y, y - top));
        all.push_back({room, frame_.px((piece.lo[r] + piece.hi[r]) / 2), y});
      }
    }
    std::stable_sort(all.begin(), all.end(), [](const Target& a, const Target& b) { return a.room > b.room; });
    std::vector<std::pair<double, double>> targets;
    for (const Target& t : all) {
      if (targets.size() >= 6) break;
      if (!space_.off_the_lines(t.x, t.y)) continue;
      bool apart = true;
      for (const auto& [x, y] : targets) apart = apart && std::hypot(x - t.x, y - t.y) >= 12;
      if (apart) targets.push_back({t.x, t.y});
    }
    if (targets.empty() && !all.empty()) targets.push_back({all[0].x, all[0].y});
    return targets;
  }

  // The name beside its field with a leader, in a smaller font if it finds
  // no room otherwise.
  bool field_beside(std::size_t f, const std::string& name) {
    const std::vector<std::pair<double, double>> targets = field_targets(f);
    if (targets.empty()) return false;
    PlacedText text;
    text.role = PlacedText::Role::field;
    text.owner = f;
    text.text = name;
    if (place_with_leader(text, targets, text_width(name, options_.font), height())) return true;
    text.font = options_.font * SMALL_FONT;
    return place_with_leader(text, targets, text_width(name, text.font), height(text.font));
  }

  // A number for the key at an invariant line or a point.
  bool number_at(PlacedText text, const std::vector<std::pair<double, double>>& targets, bool line) {
    const double font = options_.font * SMALL_FONT;
    const double w = text_width(text.text, font), h = height(font);
    text.font = font;
    std::vector<Spot> spots;
    for (const auto& [x, y] : targets) {
      if (line) {
        spots.push_back({x, y - h / 2 - PAD - 1, 0});
        spots.push_back({x, y + h / 2 + PAD + 1, 0});
      } else {
        for (const Spot& s : point_spots(x, y, w, h)) spots.push_back(s);
      }
    }
    if (place_at_first(text, spots, w, h)) return true;
    // A number must stand somewhere: with a leader as long as it takes, or
    // at last over the lines at its place, clear of the texts and leaders.
    if (place_with_leader(text, targets, w, h) || place_with_leader(text, targets, w, h, 2.5 * LEADER_REACH, 1000))
      return true;
    for (const Spot& spot : spots) {
      const Box b = around(spot.cx, spot.cy, w, h);
      if (!space_.clear_of_texts(b)) continue;
      take(text, b);
      return true;
    }
    for (const auto& [x, y] : targets) {
      const Box b = around(x, y, w, h);
      if (!space_.clear_of_texts(b)) continue;
      take(text, b);
      return true;
    }
    return false;
  }

  bool corners_inside(std::size_t f, const Box& b) {
    for (double x : {b.left - PAD, b.right + PAD}) {
      for (double y : {b.top - PAD, b.bottom + PAD}) {
        if (!inside_field(g_, f, frame_.x_at(x), frame_.t_at(y))) return false;
      }
    }
    return inside_field(g_, f, frame_.x_at((b.left + b.right) / 2), frame_.t_at((b.top + b.bottom) / 2));
  }

  std::vector<PlacedText>& placed() { return placed_; }

 private:
  const FieldGeometry& g_;
  Frame frame_;
  LabelOptions options_;
  Occupancy space_;
  std::vector<PlacedText> placed_;
};

// The area of a field in X times K, for placing the smallest names first.
double field_area(const FieldGeometry& g, std::size_t f) {
  double area = 0;
  for (std::size_t p : g.fields[f].pieces) {
    const FieldPiece& piece = g.pieces[p];
    for (std::size_t r = 1; r < piece.t.size(); ++r) {
      area += (piece.t[r] - piece.t[r - 1]) *
              ((piece.hi[r] - piece.lo[r]) + (piece.hi[r - 1] - piece.lo[r - 1])) / 2;
    }
  }
  return area;
}

}  // namespace

double text_width(std::string_view text, double size) {
  double units = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c < 0x7f) {
      units += ADVANCE[c - 0x20];
    } else if (c >= 0xc0) {
      units += c == 0xc2 ? 1024 : 1400;  // the start of a character: ° (U+00B0) or another
    }
  }
  return units / 2048.0 * size * 1.04;
}

std::string temperature_text(double t, bool celsius) {
  std::string s;
  append_fixed(s, t, 2);
  s += " K";
  if (celsius) {
    s += " (";
    append_fixed(s, t - 273.15, 2);
    s += " \xc2\xb0" "C)";
  }
  return s;
}

bool inside_field(const FieldGeometry& g, std::size_t field, double x, double t) {
  for (std::size_t p : g.fields[field].pieces) {
    const FieldPiece& piece = g.pieces[p];
    if (piece.t.size() == 1) {
      if (t >= piece.left.front().t && t <= piece.left.back().t && x >= piece.lo[0] && x <= piece.hi[0])
        return true;
      continue;
    }
    if (t < piece.t.front() || t > piece.t.back()) continue;
    const std::size_t j = static_cast<std::size_t>(
        std::upper_bound(piece.t.begin(), piece.t.end(), t) - piece.t.begin());
    const std::size_t a = j == 0 ? 0 : j - 1;
    const std::size_t b = std::min(a + 1, piece.t.size() - 1);
    const double share = piece.t[b] > piece.t[a] ? (t - piece.t[a]) / (piece.t[b] - piece.t[a]) : 0.0;
    const double lo = piece.lo[a] + share * (piece.lo[b] - piece.lo[a]);
    const double hi = piece.hi[a] + share * (piece.hi[b] - piece.hi[a]);
    if (x >= lo && x <= hi) return true;
  }
  return false;
}

namespace {

// What found no place of its own on the way, by kind (indices into the
// geometry's lists).
struct Unplaced {
  std::vector<std::size_t> invariants, critical, congruent, compounds, fields;
};

// Each field's name inside it, the smallest fields first: with room above
// and below first, so that a name stands well inside its field, away from
// the narrow ends; then any place where it fits; then in a smaller font.
// Returns the fields whose names found no room inside, in that order.
std::vector<std::size_t> names_inside(Placer& placer, const FieldGeometry& geometry, const Frame& frame,
                                      const LabelOptions& options) {
  std::vector<std::size_t> order(geometry.fields.size());
  for (std::size_t f = 0; f < order.size(); ++f) order[f] = f;
  std::vector<double> areas(order.size());
  for (std::size_t f = 0; f < order.size(); ++f) areas[f] = field_area(geometry, f);
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return areas[a] < areas[b]; });
  std::vector<std::size_t> outside;
  for (std::size_t f : order) {
    const std::string& name = geometry.fields[f].name;
    double bottom = frame.t_high, top = frame.t_low;
    for (std::size_t p : geometry.fields[f].pieces) {
      bottom = std::min(bottom, geometry.pieces[p].t.front());
      top = std::max(top, geometry.pieces[p].t.back());
    }
    const double tall = (frame.py(bottom) - frame.py(top)) * 0.25;
    const double font = options.font, small = options.font * SMALL_FONT;
    if (tall > 1.5 * placer.height() && placer.field_inside(f, name, tall, font)) continue;
    if (placer.field_inside(f, name, 1.5 * placer.height(), font)) continue;
    if (placer.field_inside(f, name, 0.5 * placer.height(), font)) continue;
    if (placer.field_inside(f, name, 0.5 * placer.height(small), small)) continue;
    outside.push_back(f);
  }
  return outside;
}

// Points along an invariant line, in pixels, the middle first.
std::vector<std::pair<double, double>> line_targets(const Frame& frame, const InvariantLine& l) {
  const double y = frame.py(l.t), xl = frame.px(l.left), xr = frame.px(l.right);
  std::vector<std::pair<double, double>> targets;
  for (double share : {0.5, 0.25, 0.75, 0.1, 0.9}) targets.push_back({xl + share * (xr - xl), y});
  return targets;
}

std::string invariant_text(const InvariantLine& l, bool celsius) {
  return (l.name.empty() ? "" : l.name + " ") + temperature_text(l.t, celsius);
}

// The critical and the congruent points with their lists of what is left.
template <typename Visit>
void for_each_point_kind(const FieldGeometry& geometry, Unplaced& left, Visit visit) {
  visit(left.critical, geometry.critical_points, PlacedText::Role::critical);
  visit(left.congruent, geometry.congruent_points, PlacedText::Role::congruent);
}

// The temperatures that found no room beside their line or point, with a
// leader; those placed leave the lists.
void temperatures_with_leaders(Placer& placer, const FieldGeometry& geometry, const Frame& frame, bool celsius,
                               Unplaced& left) {
  std::erase_if(left.invariants, [&](std::size_t i) {
    const InvariantLine& l = geometry.invariants[i];
    PlacedText text;
    text.role = PlacedText::Role::invariant;
    text.owner = i;
    text.text = invariant_text(l, celsius);
    return placer.temperature_with_leader(text, l.name.empty() ? "" : l.name + " ", l.t, line_targets(frame, l));
  });
  for_each_point_kind(geometry, left, [&](std::vector<std::size_t>& indices,
                                          const std::vector<CriticalPoint>& points, PlacedText::Role role) {
    std::erase_if(indices, [&](std::size_t i) {
      const CriticalPoint& c = points[i];
      PlacedText text;
      text.role = role;
      text.owner = i;
      text.text = temperature_text(c.point.t, celsius);
      return placer.temperature_with_leader(text, "", c.point.t, {{frame.px(c.point.x), frame.py(c.point.t)}});
    });
  });
}

// What is still left gets a number on the picture and a line in the key:
// the fields first (the number inside when it fits), then the invariants,
// the points and the compounds.
void number_the_rest(Placer& placer, const FieldGeometry& geometry, const std::vector<std::string>& phase_names,
                     const Frame& frame, const LabelOptions& options, Unplaced& left, Layout& layout) {
  std::size_t number = 0;
  auto key = [&](PlacedText::Role role, std::size_t owner, const std::string& text) {
    layout.key.push_back({std::to_string(++number), text, role, owner});
    return layout.key.back().number;
  };
  for (std::size_t f : left.fields) {
    const std::string n = key(PlacedText::Role::field, f, geometry.fields[f].name);
    const double small = options.font * SMALL_FONT;
    if (placer.field_inside(f, n, 0.5 * placer.height(small), small, PlacedText::Role::number)) continue;
    PlacedText t;
    t.role = PlacedText::Role::number;
    t.owner = f;
    t.text = n;
    placer.number_at(t, placer.field_targets(f), false);
  }
  auto number_at = [&](PlacedText::Role role, std::size_t owner, const std::string& text,
                       const std::vector<std::pair<double, double>>& targets, bool line) {
    PlacedText t;
    t.role = PlacedText::Role::number;
    t.text = key(role, owner, text);
    t.owner = owner;
    placer.number_at(t, targets, line);
  };
  for (std::size_t i : left.invariants) {
    const InvariantLine& l = geometry.invariants[i];
    number_at(PlacedText::Role::invariant, i, invariant_text(l, options.celsius), line_targets(frame, l), true);
  }
  for_each_point_kind(geometry, left, [&](std::vector<std::size_t>& indices,
                                          const std::vector<CriticalPoint>& points, PlacedText::Role role) {
    for (std::size_t i : indices) {
      const CriticalPoint& c = points[i];
      number_at(role, i, temperature_text(c.point.t, options.celsius), {{frame.px(c.point.x), frame.py(c.point.t)}},
                false);
    }
  });
  for (std::size_t i : left.compounds) {
    const CompoundLine& c = geometry.compounds[i];
    std::vector<std::pair<double, double>> targets;
    for (double share : {0.5, 0.25, 0.75}) targets.push_back({frame.px(c.x), frame.py(c.bottom + share * (c.top - c.bottom))});
    number_at(PlacedText::Role::compound, i, phase_names[c.phase], targets, false);
  }
}

}  // namespace

Layout place_texts(const FieldGeometry& geometry, const std::vector<std::string>& phase_names, const Frame& frame,
                   const LabelOptions& options) {
  Placer placer(geometry, frame, options);
  Unplaced left;
  placer.invariants(left.invariants);
  placer.points(geometry.critical_points, PlacedText::Role::critical, left.critical);
  placer.points(geometry.congruent_points, PlacedText::Role::congruent, left.congruent);
  placer.compounds(phase_names, left.compounds);
  const std::vector<std::size_t> beside = names_inside(placer, geometry, frame, options);
  for (std::size_t f : beside) {
    if (!placer.field_beside(f, geometry.fields[f].name)) left.fields.push_back(f);
  }
  temperatures_with_leaders(placer, geometry, frame, options.celsius, left);
  Layout layout;
  number_the_rest(placer, geometry, phase_names, frame, options, left, layout);
  layout.texts = std::move(placer.placed());
  return layout;
}

}  // namespace alloy::diagram
