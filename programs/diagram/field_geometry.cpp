#include "field_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <utility>

#include "diagram_records/figure_names.hpp"

namespace alloy::diagram {

using namespace report;

namespace {

constexpr std::size_t NONE = std::numeric_limits<std::size_t>::max();

// How far apart in X the n-th field of a kind may lie in two rows and still
// be one field.
constexpr double ORDINAL_REACH = 0.05;

// A field's range of X at one temperature.
struct RowRegion {
  bool two_phase = false;
  std::size_t left_phase = 0;
  std::size_t right_phase = 0;
  double lo = 0.0;
  double hi = 0.0;
  int order = 0;  // DiagramData::Field::order
  bool same_field_kind(const RowRegion& o) const {
    return two_phase == o.two_phase && left_phase == o.left_phase && right_phase == o.right_phase &&
           order == o.order;
  }
};

std::vector<RowRegion> regions_of(const DiagramData& data, const DiagramData::Row& row) {
  std::vector<RowRegion> regions;
  std::size_t region = 0;
  auto single = [&](std::size_t phase, double lo, double hi) {
    const int order = region < row.disordered.size() && row.disordered[region] ? DiagramData::DISORDERED : 0;
    ++region;
    if (hi > lo && !data.phases[phase].compound) regions.push_back({false, phase, phase, lo, hi, order});
  };
  if (row.fields.empty()) {
    single(row.single_phase, 0.0, 1.0);
    return regions;
  }
  double x = 0.0;
  for (const DiagramData::Field& f : row.fields) {
    single(f.left_phase, x, f.left);
    if (f.right > f.left) regions.push_back({true, f.left_phase, f.right_phase, f.left, f.right, f.order});
    x = f.right;
  }
  single(row.fields.back().right_phase, x, 1.0);
  return regions;
}

struct UnionFind {
  std::vector<std::size_t> parent;
  std::size_t add() {
    parent.push_back(parent.size());
    return parent.size() - 1;
  }
  std::size_t find(std::size_t i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  }
  void join(std::size_t a, std::size_t b) { parent[find(a)] = find(b); }
};

// Where an edge of phase `phase`, last at X = x, meets the events between
// two rows: the nearest of the events' points of that phase.
bool snap(const std::vector<const DiagramData::Event*>& events, std::size_t phase, double x,
          PlanePoint& point) {
  double best = std::numeric_limits<double>::infinity();
  for (const DiagramData::Event* e : events) {
    for (std::size_t k = 0; k < e->phases.size() && k < e->compositions.size(); ++k) {
      if (e->phases[k] != phase) continue;
      const double distance = std::fabs(e->compositions[k] - x);
      if (distance < best) {
        best = distance;
        point = {e->compositions[k], e->temperature};
      }
    }
  }
  return best < std::numeric_limits<double>::infinity();
}

bool on_axis(double x) { return x <= 0.0 || x >= 1.0; }

// The key of the field beside region j of a row on one side; the axis is
// {NONE, NONE, NONE}.
FieldKind neighbour(const std::vector<RowRegion>& regions, std::size_t j, int side) {
  if ((side < 0 && j == 0) || (side > 0 && j + 1 == regions.size())) return {NONE, NONE, NONE};
  const RowRegion& r = regions[side < 0 ? j - 1 : j + 1];
  return {r.two_phase ? 1u : 0u, r.left_phase, r.right_phase};
}

// The end of a piece at an event: each edge that meets one of the events'
// points runs to it; an edge that meets none (on an axis, say) runs straight
// up or down to the same temperature.  Nothing is added when no edge meets
// an event.
void close_at_events(const std::vector<const DiagramData::Event*>& events, const RowRegion& r,
                     PlaneLine& left, PlaneLine& right, bool at_top) {
  PlanePoint l{}, h{};
  const bool snapped_l = !on_axis(r.lo) && snap(events, r.left_phase, r.lo, l);
  const bool snapped_h = !on_axis(r.hi) && snap(events, r.right_phase, r.hi, h);
  if (!snapped_l && !snapped_h) return;
  if (!snapped_l) l = {r.lo, h.t};
  if (!snapped_h) h = {r.hi, l.t};
  if (at_top) {
    left.push_back(l);
    right.push_back(h);
  } else {
    left.insert(left.begin(), l);
    right.insert(right.begin(), h);
  }
}

// The events above the previous row up to the row at temperature t, taken
// from data.events at `next` on; none at the first row.
std::vector<const DiagramData::Event*> events_between(const DiagramData& data, std::size_t& next, double t,
                                                      bool first_row) {
  std::vector<const DiagramData::Event*> between;
  while (next < data.events.size() && data.events[next].temperature <= t) {
    if (!first_row) between.push_back(&data.events[next]);
    ++next;
  }
  return between;
}

// Region j's place among the regions of its kind in its row, and their
// number.
std::pair<std::size_t, std::size_t> ordinal(const std::vector<RowRegion>& regions, std::size_t j) {
  std::size_t n = 0, count = 0;
  for (std::size_t k = 0; k < regions.size(); ++k) {
    if (!regions[k].same_field_kind(regions[j])) continue;
    if (k < j) ++n;
    ++count;
  }
  return {n, count};
}

// The fields of the next row each field of a row continues in.  Fields of
// one kind continue in order while there are as many of them in both rows
// and they stay close (a thin field near a pure element moves by more than
// its width between rows); otherwise the ones that overlap continue, merge
// or split.
std::vector<std::vector<std::size_t>> continuations(const std::vector<RowRegion>& prev,
                                                    const std::vector<RowRegion>& cur) {
  std::vector<std::vector<std::size_t>> up(prev.size());
  for (std::size_t a = 0; a < prev.size(); ++a) {
    const auto [na, ca] = ordinal(prev, a);
    for (std::size_t b = 0; b < cur.size(); ++b) {
      if (!prev[a].same_field_kind(cur[b])) continue;
      const auto [nb, cb] = ordinal(cur, b);
      const double apart = std::max(prev[a].lo - cur[b].hi, cur[b].lo - prev[a].hi);
      const bool match = ca == cb ? na == nb && apart <= ORDINAL_REACH : apart <= 0.0;
      if (match) up[a].push_back(b);
    }
  }
  return up;
}

// The pieces of a diagram's fields, row by row, and which of them are one
// field (a node of `fields` per piece, of the same index).
class PieceTracer {
 public:
  PieceTracer(const DiagramData& data, FieldGeometry& g) : data_(data), g_(g) {}

  void trace() {
    std::size_t next_event = 0;
    for (std::size_t i = 0; i < data_.rows.size(); ++i) {
      const double t = data_.rows[i].temperature;
      std::vector<RowRegion> cur = regions_of(data_, data_.rows[i]);
      const auto between = events_between(data_, next_event, t, i == 0);
      std::vector<std::size_t> cur_piece(cur.size(), NONE);
      if (i == 0) {
        for (std::size_t b = 0; b < cur.size(); ++b) cur_piece[b] = start(cur[b], t);
      } else {
        next_row(cur, t, between, cur_piece);
      }
      prev_ = std::move(cur);
      prev_piece_ = std::move(cur_piece);
      prev_t_ = t;
    }
  }

  // Each piece's kind of field, and the piece its field is named after.
  const std::vector<RowRegion>& regions() const { return region_; }
  std::size_t field_root(std::size_t piece) { return fields_.find(piece); }

 private:
  std::size_t start(const RowRegion& r, double t) {
    FieldPiece piece;
    piece.left.push_back({r.lo, t});
    piece.right.push_back({r.hi, t});
    piece.t.push_back(t);
    piece.lo.push_back(r.lo);
    piece.hi.push_back(r.hi);
    g_.pieces.push_back(std::move(piece));
    region_.push_back(r);
    fields_.add();
    return g_.pieces.size() - 1;
  }

  // The pieces carried on to the row at t: a field that continues one to
  // one extends its piece, any other closes at the events between the rows,
  // and a field of the row that continues no piece starts one there.
  void next_row(const std::vector<RowRegion>& cur, double t, const std::vector<const DiagramData::Event*>& between,
                std::vector<std::size_t>& cur_piece) {
    const auto up = continuations(prev_, cur);
    std::vector<std::size_t> down_count(cur.size(), 0);
    for (const auto& matches : up) {
      for (std::size_t b : matches) ++down_count[b];
    }
    for (std::size_t a = 0; a < prev_.size(); ++a) {
      FieldPiece& piece = g_.pieces[prev_piece_[a]];
      if (up[a].size() == 1 && down_count[up[a][0]] == 1) {
        extend(piece, a, cur, up[a][0], t, between);
        cur_piece[up[a][0]] = prev_piece_[a];
      } else {
        close_at_events(between, prev_[a], piece.left, piece.right, true);
      }
    }
    for (std::size_t b = 0; b < cur.size(); ++b) {
      if (cur_piece[b] != NONE) continue;
      cur_piece[b] = start(cur[b], t);
      FieldPiece& piece = g_.pieces[cur_piece[b]];
      close_at_events(between, cur[b], piece.left, piece.right, false);
      // A phase's region that only changes its name between the rows (its
      // ordered part gone, or back) is filled down to the row below.
      for (const RowRegion& r : prev_) {
        if (r.two_phase || cur[b].two_phase || r.left_phase != cur[b].left_phase || r.order == cur[b].order ||
            r.hi < cur[b].lo || r.lo > cur[b].hi) {
          continue;
        }
        piece.left.insert(piece.left.begin(), {std::max(r.lo, cur[b].lo), prev_t_});
        piece.right.insert(piece.right.begin(), {std::min(r.hi, cur[b].hi), prev_t_});
        break;
      }
    }
    // Pieces that merge or split are one field.
    for (std::size_t a = 0; a < prev_.size(); ++a) {
      for (std::size_t b : up[a]) fields_.join(prev_piece_[a], cur_piece[b]);
    }
  }

  // The piece of field a of the previous row up to field b of the row at t.
  // An edge whose neighbour changes between the rows runs through the
  // event's point of its phase.
  void extend(FieldPiece& piece, std::size_t a, const std::vector<RowRegion>& cur, std::size_t b, double t,
              const std::vector<const DiagramData::Event*>& between) {
    PlanePoint corner{};
    if (!on_axis(cur[b].lo) && neighbour(prev_, a, -1) != neighbour(cur, b, -1) &&
        snap(between, cur[b].left_phase, prev_[a].lo, corner))
      piece.left.push_back(corner);
    if (!on_axis(cur[b].hi) && neighbour(prev_, a, +1) != neighbour(cur, b, +1) &&
        snap(between, cur[b].right_phase, prev_[a].hi, corner))
      piece.right.push_back(corner);
    piece.left.push_back({cur[b].lo, t});
    piece.right.push_back({cur[b].hi, t});
    piece.t.push_back(t);
    piece.lo.push_back(cur[b].lo);
    piece.hi.push_back(cur[b].hi);
  }

  const DiagramData& data_;
  FieldGeometry& g_;
  UnionFind fields_;
  std::vector<RowRegion> region_;
  std::vector<RowRegion> prev_;
  std::vector<std::size_t> prev_piece_;
  double prev_t_ = 0.0;
};

// A piece of a single temperature shows as a thin band: a quarter step each
// way, or the whole height of a diagram of one temperature.
void widen_single_rows(const DiagramData& data, FieldGeometry& g) {
  const double band = data.rows.size() == 1 ? 1.0 : 0.25 * data.step;
  for (FieldPiece& piece : g.pieces) {
    if (piece.left.front().t != piece.left.back().t || piece.right.front().t != piece.right.back().t)
      continue;
    const double t = piece.t.front();
    piece.left = {{piece.lo.front(), t - band}, {piece.lo.front(), t + band}};
    piece.right = {{piece.hi.front(), t - band}, {piece.hi.front(), t + band}};
  }
}

}  // namespace

std::string field_kind_name(const DiagramData& data, const FieldKind& kind) {
  const std::string& p = data.phases[kind[1]].name;
  if (kind[0] == 2) return p + " + " + data.phases[kind[1]].disordered;
  return kind[0] == 1 ? two_phase_field_name(p, data.phases[kind[2]].name) : p;
}

namespace {

// Fields: one per set of joined pieces, in the order of their first piece.
void name_fields(const DiagramData& data, PieceTracer& pieces, FieldGeometry& g) {
  std::vector<std::size_t> field_of_root(g.pieces.size(), NONE);
  for (std::size_t p = 0; p < g.pieces.size(); ++p) {
    const std::size_t root = pieces.field_root(p);
    if (field_of_root[root] == NONE) {
      field_of_root[root] = g.fields.size();
      const RowRegion& r = pieces.regions()[p];
      PhaseField f;
      f.two_phase = r.two_phase;
      f.left_phase = r.left_phase;
      f.right_phase = r.right_phase;
      f.kind = {r.two_phase ? (r.order != 0 ? 2u : 1u) : 0u, std::min(r.left_phase, r.right_phase),
                std::max(r.left_phase, r.right_phase)};
      const std::string& left = data.phases[r.left_phase].name;
      const std::string& disordered = data.phases[r.left_phase].disordered;
      if (r.order == DiagramData::ORDERED_LEFT) {
        f.name = left + " + " + disordered;
      } else if (r.order == DiagramData::ORDERED_RIGHT) {
        f.name = disordered + " + " + left;
      } else if (r.order == DiagramData::DISORDERED) {
        f.name = disordered;
      } else {
        f.name = r.two_phase ? two_phase_field_name(left, data.phases[r.right_phase].name) : left;
      }
      g.fields.push_back(std::move(f));
    }
    g.pieces[p].field = field_of_root[root];
    g.fields[g.pieces[p].field].pieces.push_back(p);
  }
}

// Boundaries: both edges of each two-phase piece, joined where they meet at
// a point (a critical point, a pure element, a congruent point).
void trace_boundaries(FieldGeometry& g) {
  auto same = [](const PlanePoint& a, const PlanePoint& b) { return a.x == b.x && a.t == b.t; };
  for (const FieldPiece& piece : g.pieces) {
    if (!g.fields[piece.field].two_phase) continue;
    const bool top = same(piece.left.back(), piece.right.back());
    const bool bottom = same(piece.left.front(), piece.right.front());
    if (top) {
      PlaneLine line = piece.left;
      line.insert(line.end(), piece.right.rbegin() + 1, piece.right.rend());
      g.boundaries.push_back(std::move(line));
    } else if (bottom) {
      PlaneLine line(piece.right.rbegin(), piece.right.rend());
      line.insert(line.end(), piece.left.begin() + 1, piece.left.end());
      g.boundaries.push_back(std::move(line));
    } else {
      g.boundaries.push_back(piece.left);
      g.boundaries.push_back(piece.right);
    }
  }
}

// The three-phase lines, critical points and congruent points of the events.
void mark_events(const DiagramData& data, FieldGeometry& g) {
  for (const DiagramData::Event& e : data.events) {
    if (e.compositions.empty()) continue;
    if (e.kind == DiagramData::EventKind::three_phase) {
      const auto [lo, hi] = std::minmax_element(e.compositions.begin(), e.compositions.end());
      g.invariants.push_back({e.name, e.temperature, *lo, *hi});
    } else if (e.kind == DiagramData::EventKind::critical && !e.phases.empty()) {
      g.critical_points.push_back({{e.compositions.front(), e.temperature}, e.phases.front()});
    } else if (e.kind == DiagramData::EventKind::congruent && !e.phases.empty()) {
      g.congruent_points.push_back({{e.compositions.front(), e.temperature}, e.phases.back()});
    }
  }
}

// The compounds present in a row: beside one of its two-phase fields, or
// its single phase.
std::vector<bool> compounds_present(const DiagramData& data, const DiagramData::Row& row) {
  std::vector<bool> present(data.phases.size(), false);
  for (const DiagramData::Field& f : row.fields) {
    for (std::size_t p : {f.left_phase, f.right_phase}) {
      if (data.phases[p].compound) present[p] = true;
    }
  }
  if (row.fields.empty() && data.phases[row.single_phase].compound) present[row.single_phase] = true;
  return present;
}

// Compounds: where a compound stands between two fields (or at an end), from
// the row where it appears to the row where it goes, each end carried to an
// event of the compound between the rows.
void trace_compounds(const DiagramData& data, FieldGeometry& g) {
  std::vector<std::size_t> open(data.phases.size(), NONE);  // its line in g.compounds
  std::size_t next_event = 0;
  for (std::size_t i = 0; i < data.rows.size(); ++i) {
    const DiagramData::Row& row = data.rows[i];
    const std::vector<bool> present = compounds_present(data, row);
    const auto between = events_between(data, next_event, row.temperature, i == 0);
    auto event_of = [&](std::size_t phase, double fallback) {
      for (const DiagramData::Event* e : between) {
        if (std::find(e->phases.begin(), e->phases.end(), phase) != e->phases.end())
          return e->temperature;
      }
      return fallback;
    };
    for (std::size_t p = 0; p < data.phases.size(); ++p) {
      if (present[p] && open[p] == NONE) {
        open[p] = g.compounds.size();
        const double bottom = i > 0 ? event_of(p, row.temperature) : row.temperature;
        g.compounds.push_back({p, data.phases[p].compound_x, bottom, row.temperature});
      } else if (present[p]) {
        g.compounds[open[p]].top = row.temperature;
      } else if (open[p] != NONE) {
        g.compounds[open[p]].top = event_of(p, g.compounds[open[p]].top);
        open[p] = NONE;
      }
    }
  }
}

}  // namespace

PlaneLine piece_polygon(const FieldPiece& piece) {
  PlaneLine polygon = piece.left;
  polygon.insert(polygon.end(), piece.right.rbegin(), piece.right.rend());
  return polygon;
}

FieldGeometry field_geometry(const DiagramData& data) {
  FieldGeometry g;
  if (data.rows.empty()) return g;
  g.lowest = data.rows.front().temperature;
  g.highest = data.rows.back().temperature;
  PieceTracer pieces(data, g);
  pieces.trace();
  widen_single_rows(data, g);
  name_fields(data, pieces, g);
  trace_boundaries(g);
  mark_events(data, g);
  trace_compounds(data, g);
  return g;
}

}  // namespace alloy::diagram
