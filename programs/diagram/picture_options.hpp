// binary-alloy-diagram's picture options and the drawing of the pictures
// they ask for:
//   --svg FILE    the picture as SVG, whatever the name
//   --plot FILE   the picture in the format its extension names (.svg, .png
//                 or .pdf), PNG for slides and PDF for papers
//   --celsius     degrees Celsius on an axis on the right, and beside the
//                 temperatures written in the picture
// and what a figure for a paper needs:
//   --label P=NAME,...  names shown in place of the phases' own
//   --title TEXT        the title (empty: none)
//   --weight-percent    the composition axis in weight percent
//   --overlay FILE      measured points (T, X and a label) as markers
//   --size single|double  a page for a journal's single or double column
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "report/diagram_text.hpp"
#include "report/picture_data.hpp"
#include "picture_format.hpp"
#include "picture_page.hpp"

namespace CLI {
class App;
class Option;
}  // namespace CLI

namespace alloy::diagram {

struct PictureOptions {
  std::string svg_path;
  std::string plot_path;
  tools::PictureFormat plot_format = tools::PictureFormat::svg;
  bool celsius = false;
  std::string labels;  // as given to --label
  std::string title;
  bool weight_percent = false;
  std::string overlay_path;
  std::string size;
  tools::Page page;  // the page --size chose
  bool overlay_given = false;
  CLI::Option* svg = nullptr;
  CLI::Option* plot = nullptr;
  CLI::Option* label_option = nullptr;
  CLI::Option* title_option = nullptr;
  CLI::Option* weight_option = nullptr;
  CLI::Option* overlay_option = nullptr;
  CLI::Option* size_option = nullptr;
  CLI::Option* celsius_option = nullptr;
};

// The pages of --size: a journal's single column (3.5 inches wide) and
// double column (7 inches), with fonts of 7 and 9 points printed there;
// without --size the page of the screen and of slides.
tools::Page page_of_size(const std::string& size);

// What the figure options make of a diagram's description: the phases'
// shown names, the title, the axis in weight percent (atomic masses in
// g/mol; 0 when the model has none, and the option is refused) and the
// measured points.  Returns the message of a refusal (exit status 1), or
// nothing.
std::string apply_figure_options(const PictureOptions& options, report::DiagramData& data, double mass_a, double mass_b,
                                 const std::string& model_without_masses = "");

// Reads --overlay's file: one point a line, tab-separated temperature (K),
// composition (on the axis's scale: mole fraction, or weight percent) and
// an optional label; '#' starts a comment line, and a first line whose
// temperature is not a number is a header.  False with one line naming the
// file and the line otherwise.
bool read_measured_points(const std::string& path, const std::string& text, bool weight_percent,
                          std::vector<report::DiagramData::MeasuredPoint>& points, std::string& error);

// Adds --plot, --celsius and the figure options (--svg is the program's
// own, given here).
void add_picture_options(CLI::App& app, PictureOptions& options);

// An input file and the option that names it (--tdb, --params).
struct InputFile {
  const char* option;
  std::string path;
};

// After parsing: --plot's extension, no two of --out, --svg and --plot
// naming one file, and none of them naming one of the inputs (the same file
// by device and inode, whatever the links or names).  Returns the message
// of a refusal (exit status 2), or nothing; sets plot_format.
std::string check_picture_options(PictureOptions& options, const std::string& out_path,
                                  const std::vector<InputFile>& inputs = {});

bool pictures_asked(const PictureOptions& options);

// The outputs of a run: the table at out_path, written by write_table to
// the sink it is given, and each picture asked for, drawn with gnuplot from
// the script that script_of gives for its format.  Each goes to a temporary
// file; only when all are complete are they put in place, one after the
// other with the signals held, so that an interrupted or failed run never
// leaves a new table beside an old picture.  Then the summary and "Picture
// in FILE" for each picture go to out.  Returns 0, or 1 after one line on
// err for the first file that could not be written or drawn (nothing is
// then replaced).
int write_outputs(const PictureOptions* options, const std::string& out_path,
                  const std::function<bool(const report::TableSink&)>& write_table, const std::string& summary,
                  const std::function<std::string(tools::PictureFormat)>& script_of, std::ostream& out,
                  std::ostream& err, const char* program);

// The labelled diagram's script for each format.
std::function<std::string(tools::PictureFormat)> diagram_scripts(const report::DiagramData& data,
                                                                 const PictureOptions& options);

}  // namespace alloy::diagram
