// What a gnuplot SVG shows, read back for the tests of the pictures.
//
// gnuplot puts each plotted series in a group <g id="gnuplot_plot_N">
// <title>TITLE</title>...</g> holding its key entry and its data: lines as
// paths, points as <use> of a marker, filled areas as polygons with their
// fill colour.  Only what lies inside the plot's frame is data; the key
// stands outside it.  Every text is a <text> in a group translated to where
// gnuplot put it.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace alloy::svg_test {

struct Point {
  double x = 0;
  double y = 0;
};
using Polyline = std::vector<Point>;

struct Polygon {
  Polyline points;
  std::string fill;  // as gnuplot writes it: "rgb(196, 181, 222)"
};

struct Series {
  std::string title;
  std::vector<Polyline> lines;     // inside the frame
  std::vector<Point> markers;      // inside the frame
  std::vector<Polyline> polygons;  // inside the frame
  std::vector<std::string> fills;  // each polygon's fill
};

// A text and where gnuplot put it: (x, y) is the translation of its group,
// at the text's baseline, anchored at its start, middle or end.
struct Text {
  std::string text;
  double x = 0;
  double y = 0;
  std::string anchor;  // "start", "middle" or "end"
  double size = 0;     // font size, pixels
  bool rotated = false;
};

struct Picture {
  double left = 0, right = 0, top = 0, bottom = 0;  // the frame, in pixels
  std::vector<Series> series;
  std::vector<std::string> texts;  // every text shown, in order
  std::vector<Text> placed;        // the same, with their places

  // The composition at a horizontal pixel position: the x axis runs from 0
  // at the frame's left to 1 at its right.
  double composition(double x) const { return (x - left) / (right - left); }
  bool has_text(const std::string& text) const {
    return std::find(texts.begin(), texts.end(), text) != texts.end();
  }
  bool has_text_containing(const std::string& part) const {
    for (const auto& text : texts) {
      if (text.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> titles() const {
    std::vector<std::string> names;
    for (const auto& s : series) names.push_back(s.title);
    return names;
  }
  const Series* find(const std::string& title) const {
    for (const auto& s : series) {
      if (s.title == title) return &s;
    }
    return nullptr;
  }
  std::vector<const Text*> texts_named(const std::string& text) const {
    std::vector<const Text*> found;
    for (const Text& t : placed) {
      if (t.text == text) found.push_back(&t);
    }
    return found;
  }
};

// Whether p lies inside the polygon (even-odd rule), or within `slack`
// pixels of its outline.
inline bool inside_polygon(const Polyline& polygon, const Point& p, double slack = 0.0) {
  bool in = false;
  for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
    const Point& a = polygon[i];
    const Point& b = polygon[j];
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) in = !in;
    if (slack > 0) {
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double length2 = dx * dx + dy * dy;
      double s = length2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / length2 : 0.0;
      s = std::clamp(s, 0.0, 1.0);
      const double ex = a.x + s * dx - p.x, ey = a.y + s * dy - p.y;
      if (ex * ex + ey * ey <= slack * slack) return true;
    }
  }
  return in;
}

namespace detail {

inline std::vector<Polyline> parse_path(const std::string& d) {
  std::vector<Polyline> lines;
  std::size_t i = 0;
  while (i < d.size()) {
    const char c = d[i];
    if (c == 'M' || c == 'L') {
      double x = 0, y = 0;
      char* end = nullptr;
      x = std::strtod(d.c_str() + i + 1, &end);
      if (*end == ',') y = std::strtod(end + 1, &end);
      if (c == 'M' || lines.empty()) lines.emplace_back();
      lines.back().push_back({x, y});
      i = static_cast<std::size_t>(end - d.c_str());
    } else {
      ++i;
    }
  }
  return lines;
}

inline Polyline parse_points(const std::string& text) {
  Polyline points;
  const char* p = text.c_str();
  char* end = nullptr;
  for (;;) {
    const double x = std::strtod(p, &end);
    if (end == p || *end != ',') break;
    const double y = std::strtod(end + 1, &end);
    points.push_back({x, y});
    p = end;
  }
  return points;
}

// The value of attribute name (quoted either way) from position at.
inline std::string attribute(const std::string& svg, std::size_t at, std::size_t end, const std::string& name) {
  const std::size_t found = svg.find(name, at);
  if (found == std::string::npos || found > end) return "";
  std::size_t open = svg.find_first_of("'\"", found + name.size());
  const std::size_t close = svg.find(svg[open], open + 1);
  return svg.substr(open + 1, close - open - 1);
}

// Where the group opened at `start` ends (after its </g>).
inline std::size_t group_end(const std::string& svg, std::size_t start) {
  int depth = 0;
  std::size_t i = start;
  while (i < svg.size()) {
    const std::size_t open = svg.find("<g", i);
    const std::size_t close = svg.find("</g>", i);
    if (close == std::string::npos) return svg.size();
    if (open != std::string::npos && open < close && (svg[open + 2] == ' ' || svg[open + 2] == '>')) {
      ++depth;
      i = open + 2;
    } else {
      --depth;
      i = close + 4;
      if (depth == 0) return i;
    }
  }
  return svg.size();
}

inline std::string unescape(std::string text) {
  const std::pair<const char*, const char*> entities[] = {
      {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
  for (const auto& [entity, character] : entities) {
    for (std::size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
      text.replace(at, std::string(entity).size(), character);
  }
  return text;
}

}  // namespace detail

inline Picture read_picture(const std::string& svg) {
  Picture picture;
  // The frame: the first closed rectangle drawn in black.
  for (std::size_t at = svg.find("d='M"); at != std::string::npos; at = svg.find("d='M", at + 1)) {
    const std::size_t end = svg.find('\'', at + 3);
    const std::string d = svg.substr(at + 3, end - at - 3);
    if (d.find('Z') == std::string::npos) continue;
    const auto lines = detail::parse_path(d);
    if (lines.size() != 1 || lines[0].size() != 5) continue;
    const auto& r = lines[0];
    picture.left = r[0].x;
    picture.top = r[0].y;
    picture.bottom = r[1].y;
    picture.right = r[2].x;
    break;
  }
  auto inside = [&](const Point& p) {
    return p.x >= picture.left - 0.5 && p.x <= picture.right + 0.5 && p.y >= picture.top - 0.5 &&
           p.y <= picture.bottom + 0.5;
  };
  auto all_inside = [&](const Polyline& line) {
    return std::all_of(line.begin(), line.end(), inside);
  };

  const std::string group_tag = "<g id=\"gnuplot_plot_";
  for (std::size_t start = svg.find(group_tag); start != std::string::npos; start = svg.find(group_tag, start + 1)) {
    const std::size_t end = detail::group_end(svg, start);
    Series series;
    const std::size_t title = svg.find("<title>", start);
    series.title = detail::unescape(svg.substr(title + 7, svg.find("</title>", title) - title - 7));
    for (std::size_t at = svg.find("<path", start); at < end; at = svg.find("<path", at + 1)) {
      for (const auto& line : detail::parse_path(detail::attribute(svg, at, svg.find('>', at), " d="))) {
        if (all_inside(line)) series.lines.push_back(line);
      }
    }
    for (std::size_t at = svg.find("<use", start); at < end; at = svg.find("<use", at + 1)) {
      const std::string transform = detail::attribute(svg, at, svg.find('>', at), "transform=");
      const auto points = detail::parse_points(transform.substr(transform.find('(') + 1));
      if (!points.empty() && inside(points[0])) series.markers.push_back(points[0]);
    }
    for (std::size_t at = svg.find("<polygon", start); at < end; at = svg.find("<polygon", at + 1)) {
      const std::size_t tag_end = svg.find('>', at);
      const auto polygon = detail::parse_points(detail::attribute(svg, at, tag_end, "points"));
      if (!polygon.empty() && all_inside(polygon)) {
        series.polygons.push_back(polygon);
        series.fills.push_back(detail::attribute(svg, at, tag_end, "fill"));
      }
    }
    picture.series.push_back(std::move(series));
    start = end - 1;
  }

  for (std::size_t at = svg.find("<text"); at != std::string::npos; at = svg.find("<text", at + 1)) {
    const std::size_t end = svg.find("</text>", at);
    std::string text;
    bool in_tag = false;
    for (std::size_t i = at; i < end; ++i) {
      if (svg[i] == '<') in_tag = true;
      else if (svg[i] == '>') in_tag = false;
      else if (!in_tag) text += svg[i];
    }
    text = detail::unescape(text);
    picture.texts.push_back(text);
    // The group that places it: the last "<g transform=" before the text.
    Text placed;
    placed.text = text;
    const std::size_t group = svg.rfind("<g transform=\"translate(", at);
    if (group != std::string::npos) {
      const std::size_t tag_end = svg.find('>', group);
      const auto points = detail::parse_points(svg.substr(group + 24));
      if (!points.empty()) {
        placed.x = points[0].x;
        placed.y = points[0].y;
      }
      placed.rotated = svg.substr(group, tag_end - group).find("rotate(") != std::string::npos;
      placed.anchor = detail::attribute(svg, group, tag_end, "text-anchor");
      placed.size = std::strtod(detail::attribute(svg, group, tag_end, "font-size").c_str(), nullptr);
    }
    picture.placed.push_back(placed);
  }
  return picture;
}

}  // namespace alloy::svg_test
