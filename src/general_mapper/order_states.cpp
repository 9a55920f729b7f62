// Where a phase with an ordered and a disordered state is ordered, within
// the regions of a temperature's map where it is stable.
#include "general_mapper/order_states.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "calc/format.hpp"
#include "diagram_records/event_search.hpp"

namespace alloy::general_mapper::detail {

namespace {

// Samples across a region: an ordered stretch narrower than a 32nd of its
// region may be missed (the top of a second-order line is found from the
// rows below it, find_order_transitions).
constexpr int ORDER_SAMPLES = 32;

// A change of state is bisected to this width in X.
constexpr double ORDER_BRACKET = 1e-10;

// A field of one row continues one of the row below whose middle lies
// nearer than this in X.
constexpr double TRACK_DISTANCE = 0.05;

// The state of the phase at a composition; at a pure element none.
bool ordered_state(const PhasesAtTemperature& set, std::size_t phase, double x, double y) {
  return x > 0.0 && y > 0.0 && set.ordered(phase, x, y);
}

// The composition between a and b (a's state `left`, b's the other) where
// the state changes, to ORDER_BRACKET.
double state_change(const PhasesAtTemperature& set, std::size_t phase, double a, double b, bool left) {
  while (b - a > ORDER_BRACKET) {
    const double mid = a + 0.5 * (b - a);
    if (!(mid > a && mid < b)) break;
    if (ordered_state(set, phase, mid, 1.0 - mid) == left) {
      a = mid;
    } else {
      b = mid;
    }
  }
  return a + 0.5 * (b - a);
}

}  // namespace

void find_ordered(const BinaryModel& model, const PhasesAtTemperature& set, TemperatureMap& map) {
  if (!map.error.empty()) return;
  const std::vector<PhaseInfo>& info = model.phases();
  const std::vector<std::size_t> regions = assemblage(map);
  for (std::size_t i = 0; i < regions.size(); ++i) {
    const std::size_t phase = regions[i];
    if (info[phase].compound || info[phase].disordered.empty()) continue;
    const auto [from, to] = region_ends(map, i);
    bool state = ordered_state(set, phase, from.x, from.y);
    double start = from.x;
    double x_before = from.x;
    auto close = [&](double end) {
      if (state) map.ordered.push_back({phase, start, end});
    };
    for (int k = 1; k <= ORDER_SAMPLES; ++k) {
      const bool last = k == ORDER_SAMPLES;
      const double x = last ? to.x : from.x + (to.x - from.x) * (static_cast<double>(k) / ORDER_SAMPLES);
      const bool now = last ? ordered_state(set, phase, to.x, to.y) : ordered_state(set, phase, x, 1.0 - x);
      if (now != state) {
        const double change = state_change(set, phase, x_before, x, state);
        close(change);
        state = now;
        start = change;
      }
      x_before = x;
    }
    close(to.x);
  }
}

namespace {

// The middle of an ordered stretch of the phase with both ends inside their
// region (the line's two sides about to meet), if the map has one.
bool closing_stretch(const TemperatureMap& map, std::size_t phase, double& middle) {
  const std::vector<double> points = second_order_points(map, phase);
  for (const TemperatureMap::Ordered& o : map.ordered) {
    if (o.phase != phase) continue;
    if (std::count(points.begin(), points.end(), o.left) > 0 && std::count(points.begin(), points.end(), o.right) > 0) {
      middle = o.left + 0.5 * (o.right - o.left);
      return true;
    }
  }
  return false;
}

bool ordered_at_temperature(const BinaryModel& model, std::size_t phase, double t, double x, bool& ordered,
                            std::string& error) {
  const std::unique_ptr<PhasesAtTemperature> set = model.at_temperature(t);
  const double g = set->at(phase, x, 1.0 - x).g;
  if (!std::isfinite(g)) {
    error = model.phases()[phase].name + ": no finite Gibbs energy at X(B) = " + format_shortest(x) +
            " (T = " + format_shortest(t) + " K)";
    return false;
  }
  ordered = set->ordered(phase, x, 1.0 - x);
  return true;
}

}  // namespace

bool find_order_transitions(const BinaryModel& model, PhaseDiagram& diagram, std::string& error) {
  const std::vector<PhaseInfo>& info = model.phases();
  const std::vector<TemperatureMap>& rows = diagram.rows;
  for (std::size_t phase = 0; phase < info.size(); ++phase) {
    if (info[phase].compound || info[phase].disordered.empty()) continue;
    // Second order.
    std::size_t first = rows.size(), last = rows.size();
    for (std::size_t r = 0; r < rows.size(); ++r) {
      if (second_order_points(rows[r], phase).empty()) continue;
      if (first == rows.size()) first = r;
      last = r;
    }
    if (first < rows.size()) {
      OrderTransition line;
      line.phase = phase;
      line.second_order = true;
      line.from = rows[first].temperature;
      line.last_row = line.top = rows[last].temperature;
      line.compositions = second_order_points(rows[last], phase);
      // Where the line closes, the row above the last that sees it with the
      // phase disordered at the stretch's middle: a few rows up at most,
      // where the stretch was too narrow for the samples.
      double middle = 0.0;
      std::size_t above = rows.size();
      if (closing_stretch(rows[last], phase, middle)) {
        for (std::size_t r = last + 1; r < std::min(rows.size(), last + 9) && above == rows.size(); ++r) {
          const auto regions = assemblage(rows[r]);
          if (std::find(regions.begin(), regions.end(), phase) == regions.end()) break;
          bool state = true;
          if (!ordered_at_temperature(model, phase, rows[r].temperature, middle, state, error)) return false;
          if (!state) above = r;
        }
      }
      if (above < rows.size()) {
        // Ordered at the middle at row above - 1, disordered at row above.
        double lo = rows[above - 1].temperature, hi = rows[above].temperature;
        for (int step = 0; step < MAX_EVENT_BISECTIONS && hi - lo > EVENT_BRACKET; ++step) {
          const double mid = lo + 0.5 * (hi - lo);
          if (!(mid > lo && mid < hi)) break;
          bool state = false;
          if (!ordered_at_temperature(model, phase, mid, middle, state, error)) return false;
          (state ? lo : hi) = mid;
        }
        line.closes = true;
        line.top = lo + 0.5 * (hi - lo);
        line.compositions = {middle};
      }
      diagram.order_transitions.push_back(std::move(line));
    }
    // First order: the phase's own fields of its two states, each followed
    // from row to row by the middle of its compositions.
    struct Track {
      OrderTransition field;
      double middle = 0.0;
      std::size_t row = 0;
    };
    std::vector<Track> tracks;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      const TemperatureMap& row = rows[r];
      for (std::size_t i = 0; i < row.fields.size(); ++i) {
        if (row.fields[i].left_phase != phase || !order_disorder_field(row, i)) continue;
        const Field& f = row.fields[i];
        const double middle = f.left.x + 0.5 * (f.right.x - f.left.x);
        Track* track = nullptr;
        for (Track& t : tracks) {
          if (t.row + 1 == r && std::fabs(t.middle - middle) < TRACK_DISTANCE &&
              (track == nullptr || std::fabs(t.middle - middle) < std::fabs(track->middle - middle))) {
            track = &t;
          }
        }
        if (track == nullptr) {
          tracks.push_back({});
          track = &tracks.back();
          track->field.phase = phase;
          track->field.from = row.temperature;
        }
        track->middle = middle;
        track->row = r;
        track->field.last_row = track->field.top = row.temperature;
        const bool left_ordered = ordered_at(row, phase, f.left.x);
        track->field.compositions = left_ordered ? std::vector<double>{f.left.x, f.right.x}
                                                 : std::vector<double>{f.right.x, f.left.x};
      }
    }
    for (Track& t : tracks) {
      // A field that ends below the last row ends at an event between its
      // last row and the next.
      if (t.row + 1 < rows.size()) {
        for (const Event& e : diagram.events) {
          if (!(e.temperature > t.field.last_row && e.temperature < rows[t.row + 1].temperature)) continue;
          t.field.closes = true;
          t.field.top = e.temperature;
          break;
        }
      }
      diagram.order_transitions.push_back(std::move(t.field));
    }
  }
  std::stable_sort(diagram.order_transitions.begin(), diagram.order_transitions.end(),
                   [](const OrderTransition& a, const OrderTransition& b) { return a.top < b.top; });
  return true;
}

}  // namespace alloy::general_mapper::detail
