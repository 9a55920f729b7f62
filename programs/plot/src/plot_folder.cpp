#include "plot_folder.hpp"

#include <cmath>
#include <optional>
#include <ostream>

#include "gnuplot.hpp"
#include "platform/file_names.hpp"
#include "platform/text_file.hpp"
#include "program_output.hpp"
#include "scripts.hpp"
#include "calc/table_reader.hpp"
#include "touching.hpp"

namespace alloy::plot {
namespace {

namespace fs = std::filesystem;

// The pictures' names without their extension, which is the format's.
constexpr const char* GX_PICTURE = "G_Curve";
constexpr const char* SWEEP_PICTURE = "Line(MultiT)";

class Run {
 public:
  Run(const fs::path& folder, std::ostream& out, std::ostream& err, tools::PictureFormat format,
      const std::string& gnuplot)
      : folder_(folder), out_(out), err_(err), format_(format), gnuplot_(gnuplot) {}

  tools::PictureFormat format() const { return format_; }

  fs::path path(const char* name) const { return folder_ / name; }

  // A path as the user should read it: relative to the folder they named,
  // and on one line whatever characters the folder's name holds.
  std::string shown(const char* name) const {
    return platform::quote_file_name(folder_ == "." ? std::string(name) : (folder_ / name).string());
  }
  std::string shown_folder() const { return platform::quote_file_name(folder_.string()); }

  void problem(const std::string& where, const std::string& reason) {
    tools::report(err_, PROGRAM_NAME, where + ": " + reason);
    failed_ = true;
  }

  // The file's whole content, or nothing after saying why it cannot be read.
  std::optional<std::string> read(const char* name) {
    std::string text, error;
    if (!platform::read_text_file(path(name).string(), text, error)) {
      problem(shown(name), error);
      return std::nullopt;
    }
    return text;
  }

  void render(const std::string& script, const char* stem) {
    if (gnuplot_missing_) {
      failed_ = true;
      return;
    }
    const std::string name = std::string(stem) + "." + tools::format_word(format_);
    const char* picture = name.c_str();
    // A picture that is one of the tables (through a link) would replace it.
    for (const char* table : {GX_CURVE_FILE, SINGLE_LINE_FILE, SWEEP_FILE}) {
      std::error_code ignored;
      if (fs::equivalent(path(picture), path(table), ignored)) {
        problem(shown(picture), std::string("the same file as the table ") + shown(table) +
                                    ": it would be overwritten");
        return;
      }
    }
    const tools::RenderResult result = tools::render_picture(script, path(picture), format_, gnuplot_);
    if (result.program_missing) {
      gnuplot_missing_ = true;
      tools::report(err_, PROGRAM_NAME, result.error);
      failed_ = true;
    } else if (!result.ok()) {
      problem(shown(picture), result.error);
    } else {
      out_ << "wrote " << shown(picture) << '\n';
    }
  }

  bool failed() const { return failed_; }

 private:
  fs::path folder_;
  std::ostream& out_;
  std::ostream& err_;
  tools::PictureFormat format_;
  std::string gnuplot_;
  bool failed_ = false;
  bool gnuplot_missing_ = false;
};

bool present(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error)) || fs::exists(path, error);
}

std::string joules(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3g", value);
  return text;
}

void plot_gx_curves(Run& run, bool have_line_table) {
  const auto gx_text = run.read(GX_CURVE_FILE);
  std::optional<std::string> line_text;
  if (have_line_table) line_text = run.read(SINGLE_LINE_FILE);
  if (!gx_text || (have_line_table && !line_text)) return;

  auto curves = read_gx_curves(*gx_text);
  if (const auto* fault = std::get_if<TableFault>(&curves)) {
    run.problem(run.shown(GX_CURVE_FILE) + ":" + std::to_string(fault->line), fault->reason);
  }
  std::optional<TangentLine> line;
  TangentState state = have_line_table ? TangentState::unsolved : TangentState::missing;
  if (have_line_table) {
    auto read = read_tangent_line(*line_text);
    if (const auto* fault = std::get_if<TableFault>(&read)) {
      run.problem(run.shown(SINGLE_LINE_FILE) + ":" + std::to_string(fault->line), fault->reason);
      return;
    }
    line = std::move(std::get<std::optional<TangentLine>>(read));
    if (line) state = TangentState::drawn;
  }
  if (!std::holds_alternative<GxCurves>(curves)) return;
  const auto& gx = std::get<GxCurves>(curves);

  CommonTangent tangent;
  if (line) {
    tangent.line = &*line;
    tangent.alpha = find_touching_point(gx.x, gx.g_alpha, line->y);
    tangent.beta = find_touching_point(gx.x, gx.g_beta, line->y);
    const std::pair<const char*, const TouchingPoint*> phases[] = {{"G(alpha)", &tangent.alpha},
                                                                   {"G(beta)", &tangent.beta}};
    for (const auto& [name, point] : phases) {
      if (touches(*point)) continue;
      run.problem(run.shown(SINGLE_LINE_FILE),
                  std::string("the line does not touch the ") + name + " curve of " + GX_CURVE_FILE +
                      " (it comes no closer than " + joules(std::fabs(point->gap)) +
                      " J/mol): the two tables are not from the same calculation");
      return;
    }
  }
  run.render(gx_curves_script(gx, state, tangent, run.format()), GX_PICTURE);
}

void plot_sweep(Run& run) {
  const auto text = run.read(SWEEP_FILE);
  if (!text) return;
  auto rows = read_sweep(*text);
  if (const auto* fault = std::get_if<TableFault>(&rows)) {
    run.problem(run.shown(SWEEP_FILE) + ":" + std::to_string(fault->line), fault->reason);
    return;
  }
  run.render(sweep_script(std::move(std::get<std::vector<SweepTableRow>>(rows)), run.format()),
             SWEEP_PICTURE);
}

}  // namespace

int plot_folder(const fs::path& folder, std::ostream& out, std::ostream& err, tools::PictureFormat format,
                const std::string& gnuplot) {
  Run run(folder.empty() ? fs::path(".") : folder, out, err, format, gnuplot);
  std::error_code error;
  if (!fs::is_directory(run.path("."), error)) {
    run.problem(run.shown_folder(), error ? error.message() : "not a folder");
    return 1;
  }
  const bool have_gx = present(run.path(GX_CURVE_FILE));
  const bool have_line = present(run.path(SINGLE_LINE_FILE));
  const bool have_sweep = present(run.path(SWEEP_FILE));
  if (!have_gx && !have_line && !have_sweep) {
    run.problem(run.shown_folder(), std::string("no tables to plot (none of ") + GX_CURVE_FILE + ", " +
                                    SINGLE_LINE_FILE + ", " + SWEEP_FILE + ")");
    return 1;
  }
  if (have_gx) {
    plot_gx_curves(run, have_line);
  } else if (have_line) {
    run.problem(run.shown(SINGLE_LINE_FILE), std::string("there is no ") + GX_CURVE_FILE +
                                                  " beside it, whose curves the line is drawn with");
  }
  if (have_sweep) plot_sweep(run);
  return run.failed() ? 1 : 0;
}

}  // namespace alloy::plot
