#include "picture_options.hpp"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>

#include "diagram_records/figure_names.hpp"
#include "diagram_picture.hpp"
#include "report/diagram_text.hpp"
#include "gnuplot.hpp"
#include "options.hpp"
#include "platform/file_names.hpp"
#include "program_output.hpp"
#include "replacement_file.hpp"
#include "platform/text_file.hpp"

namespace alloy::diagram {

using namespace report;

void add_picture_options(CLI::App& app, PictureOptions& options) {
  options.plot = app.add_option("--plot", options.plot_path,
                                "also draw the diagram with gnuplot in the format FILE's extension "
                                "names: .svg, .png (for slides) or .pdf")
                     ->type_name("FILE");
  options.celsius_option = app.add_flag("--celsius", options.celsius,
                                        "also give the picture's temperatures in degrees Celsius (an axis on the "
                                        "right, and the title of a G-X picture)");
  options.label_option =
      app.add_option("--label", options.labels,
                     "the names the picture shows for phases, any Unicode: FCC_A1=α,BCC_A2=β")
          ->type_name("P=NAME,...");
  options.title_option =
      app.add_option("--title", options.title, "the picture's title instead of the usual one ('' for none)")
          ->type_name("TEXT");
  options.weight_option =
      app.add_flag("--weight-percent", options.weight_percent,
                   "with --tdb: the composition axis in weight percent (atomic masses from the database's "
                   "ELEMENT lines)");
  options.overlay_option =
      app.add_option("--overlay", options.overlay_path,
                     "measured points drawn over the diagram: lines of T (K), X (on the composition axis's "
                     "scale) and an optional label, tab-separated; one marker and legend entry per label")
          ->type_name("FILE");
  options.size_option =
      app.add_option("--size", options.size,
                     "the page: single or double for a journal's single (3.5 in) or double (7 in) column "
                     "(default: 9 x 6.5 in, for the screen and slides)")
          ->type_name("single|double")
          ->check(CLI::IsMember({"single", "double"}));
}

tools::Page page_of_size(const std::string& size) {
  if (size == "single") return {350, 300, 10};
  if (size == "double") return {700, 480, 12.5};
  return {};
}

namespace {

bool number_of(std::string_view text, double& value) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\r')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\r')) text.remove_suffix(1);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return !text.empty() && error == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

}  // namespace

bool read_measured_points(const std::string& path, const std::string& text, bool weight_percent,
                          std::vector<DiagramData::MeasuredPoint>& points, std::string& error) {
  points.clear();
  std::size_t start = 0;
  int line_number = 0;
  bool first = true;
  const std::string shown = platform::quote_file_name(path);
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    ++line_number;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#') continue;
    std::vector<std::string> fields;
    for (std::size_t a = 0;;) {
      const std::size_t tab = line.find('\t', a);
      fields.push_back(line.substr(a, tab == std::string::npos ? tab : tab - a));
      if (tab == std::string::npos) break;
      a = tab + 1;
    }
    const auto fail = [&](const std::string& reason) {
      error = "--overlay: " + shown + ":" + std::to_string(line_number) + ": " + reason;
      return false;
    };
    DiagramData::MeasuredPoint p;
    if (!number_of(fields[0], p.temperature)) {
      if (first) {
        first = false;
        continue;  // a header
      }
      return fail(platform::quote_text(fields[0]) + " is not a temperature");
    }
    first = false;
    if (fields.size() < 2 || fields.size() > 3) return fail("give T, X and an optional label, tab-separated");
    if (!number_of(fields[1], p.x)) return fail(platform::quote_text(fields[1]) + " is not a composition");
    if (!(p.temperature > 0)) return fail("the temperature must be above 0 K");
    const double top = weight_percent ? 100.0 : 1.0;
    if (p.x < 0 || p.x > top) {
      return fail(fields[1] + (weight_percent ? " is not a weight percent from 0 to 100"
                                               : " is not a mole fraction from 0 to 1"));
    }
    if (weight_percent) p.x /= 100.0;
    if (fields.size() == 3) {
      const std::size_t a = fields[2].find_first_not_of(' ');
      const std::size_t b = fields[2].find_last_not_of(' ');
      p.label = a == std::string::npos ? "" : fields[2].substr(a, b - a + 1);
    }
    points.push_back(std::move(p));
  }
  if (points.empty()) {
    error = "--overlay: " + shown + ": no points in the file";
    return false;
  }
  return true;
}

std::string apply_figure_options(const PictureOptions& options, DiagramData& data, double mass_a, double mass_b,
                                 const std::string& model_without_masses) {
  if (options.label_option != nullptr && options.label_option->count() > 0) {
    std::vector<PhaseLabel> labels;
    std::string error;
    if (!parse_phase_labels(options.labels, labels, error)) return "--label: " + error;
    std::vector<std::string> own;
    for (const DiagramData::PhaseEntry& p : data.phases) own.push_back(p.name);
    std::vector<std::string> shown;
    if (!apply_phase_labels(labels, own, shown, error)) return "--label: " + error;
    for (std::size_t p = 0; p < shown.size(); ++p) data.phases[p].name = shown[p];
  }
  if (options.title_option != nullptr && options.title_option->count() > 0) {
    data.title.clear();
    std::size_t start = 0;
    while (!options.title.empty()) {
      const std::size_t end = options.title.find('\n', start);
      data.title.push_back(options.title.substr(start, end == std::string::npos ? end : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
  }
  if (options.weight_percent) {
    if (!model_without_masses.empty()) return "--weight-percent: " + model_without_masses;
    if (!(mass_a > 0) || !(mass_b > 0)) {
      return "--weight-percent: the database gives no atomic mass for " +
             std::string(!(mass_a > 0) ? "A" : "B") + " (the third value of its ELEMENT line)";
    }
    to_weight_fractions(data, mass_a, mass_b);
  }
  if (options.overlay_given) {
    std::string text;
    std::string error;
    if (!platform::read_text_file(options.overlay_path, text, error)) {
      return "--overlay: " + platform::quote_file_name(options.overlay_path) + ": " + error;
    }
    if (!read_measured_points(options.overlay_path, text, options.weight_percent, data.measured, error)) return error;
    if (!data.rows.empty()) {
      const double low = data.rows.front().temperature, high = data.rows.back().temperature;
      for (const DiagramData::MeasuredPoint& p : data.measured) {
        if (p.temperature < low || p.temperature > high) {
          return "--overlay: " + platform::quote_file_name(options.overlay_path) + ": " +
                 format_shortest(p.temperature) + " K is outside the temperatures mapped, " + format_shortest(low) +
                 " to " + format_shortest(high) + " K";
        }
      }
    }
  }
  return "";
}

bool pictures_asked(const PictureOptions& options) {
  return (options.svg != nullptr && options.svg->count() > 0) ||
         (options.plot != nullptr && options.plot->count() > 0);
}

std::string check_picture_options(PictureOptions& options, const std::string& out_path,
                                  const std::vector<InputFile>& inputs) {
  using platform::quote_file_name;
  const bool svg = options.svg != nullptr && options.svg->count() > 0;
  const bool plot = options.plot != nullptr && options.plot->count() > 0;
  struct Output {
    bool asked;
    const char* option;
    const std::string& path;
  };
  for (const InputFile& input : inputs) {
    for (const Output& output : {Output{true, "--out", out_path}, Output{svg, "--svg", options.svg_path},
                                 Output{plot, "--plot", options.plot_path}}) {
      if (output.asked && same_file(input.path, output.path)) {
        return std::string(output.option) + " names the input file of " + input.option + ", " +
               quote_file_name(output.path) + ": it would be overwritten (see --help)";
      }
    }
  }
  if (plot && !tools::format_from_extension(options.plot_path, options.plot_format)) {
    return "--plot: " + quote_file_name(options.plot_path) +
           ": the name must end in .svg, .png or .pdf (see --help)";
  }
  if (svg && same_file(out_path, options.svg_path)) {
    return "--out and --svg name the same file, " + quote_file_name(options.svg_path) + " (see --help)";
  }
  if (plot && same_file(out_path, options.plot_path)) {
    return "--out and --plot name the same file, " + quote_file_name(options.plot_path) +
           " (see --help)";
  }
  options.page = page_of_size(options.size);
  options.overlay_given = options.overlay_option != nullptr && options.overlay_option->count() > 0;
  if (!svg && !plot) {
    for (const CLI::Option* o : {options.celsius_option, options.label_option, options.title_option,
                                 options.weight_option, options.overlay_option, options.size_option}) {
      if (o != nullptr && o->count() > 0) return o->get_name() + ": no picture is asked for (--svg or --plot)";
    }
  }
  if (svg && plot && same_file(options.svg_path, options.plot_path)) {
    return "--svg and --plot name the same file, " + quote_file_name(options.plot_path) +
           " (see --help)";
  }
  return "";
}

std::function<std::string(tools::PictureFormat)> diagram_scripts(const DiagramData& data,
                                                                 const PictureOptions& options) {
  return [&data, celsius = options.celsius, page = options.page](tools::PictureFormat format) {
    return draw_diagram(data, {format, celsius, page}).script;
  };
}

int write_outputs(const PictureOptions* options, const std::string& out_path,
                  const std::function<bool(const TableSink&)>& write_table, const std::string& summary,
                  const std::function<std::string(tools::PictureFormat)>& script_of, std::ostream& out,
                  std::ostream& err, const char* program) {
  auto fail = [&](const std::string& path, const std::string& error) {
    tools::report(err, program, (path.empty() ? "" : platform::quote_file_name(path) + ": ") + error);
    return 1;
  };
  platform::ReplacementFile table(out_path, tools::PROGRAM_FILE_RULES);
  if (!table.open()) return fail(out_path, tools::describe(table.error()));
  if (!write_table([&](std::string_view chunk) { return table.write(chunk); }) && !table.close()) {
    return fail(out_path, tools::describe(table.error()));
  }

  struct Picture {
    const std::string* path;
    std::unique_ptr<platform::ReplacementFile> file;
  };
  std::vector<Picture> pictures;
  if (options != nullptr) {
    struct Asked {
      const CLI::Option* option;
      const std::string& path;
      tools::PictureFormat format;
    };
    for (const Asked& asked : {Asked{options->svg, options->svg_path, tools::PictureFormat::svg},
                               Asked{options->plot, options->plot_path, options->plot_format}}) {
      if (asked.option == nullptr || asked.option->count() == 0) continue;
      auto file = std::make_unique<platform::ReplacementFile>(asked.path, tools::PROGRAM_FILE_RULES);
      if (!file->open()) return fail(asked.path, tools::describe(file->error()));
      const tools::RenderResult result = tools::render_picture_into(script_of(asked.format), *file, asked.format);
      if (!result.ok()) return fail(result.program_missing ? "" : asked.path, result.error);
      pictures.push_back({&asked.path, std::move(file)});
    }
  }
  {
    const platform::HeldSignals held;
    if (!table.commit()) return fail(out_path, tools::describe(table.error()));
    for (Picture& picture : pictures) {
      if (!picture.file->commit()) return fail(*picture.path, tools::describe(picture.file->error()));
    }
  }
  out << summary;
  for (const Picture& picture : pictures) out << "Picture in " << platform::quote_file_name(*picture.path) << '\n';
  return 0;
}

}  // namespace alloy::diagram
