/*
 * Registers the picture options, checks them against the input files and the table output, and
 * writes the table and any asked pictures. write_outputs streams the table into a ReplacementFile,
 * renders each asked picture into its own ReplacementFile through script_of, and commits them only
 * after all have been produced, inside one scope that holds signals. diagram_scripts supplies
 * script_of by turning DiagramData into a gnuplot script for a given format. check_picture_options
 * must run before write_outputs, because it sets options.plot_format from the --plot file name.
 */
#include "picture_options.hpp"

#include <CLI/CLI.hpp>
#include <cerrno>
#include <cstring>
#include <memory>
#include <ostream>

#include "diagram_picture.hpp"
#include "gnuplot.hpp"
#include "options.hpp"
#include "platform/file_names.hpp"
#include "program_output.hpp"
#include "replacement_file.hpp"

namespace alloy::diagram {

void add_picture_options(CLI::App& app, PictureOptions& options) {
  // The handle is kept so that count() can later tell whether --plot was given.
  options.plot = app.add_option("--plot", options.plot_path,
                                "also draw the diagram with gnuplot in the format FILE's extension "
                                "names: .svg, .png (for slides) or .pdf")
                     ->type_name("FILE");
  app.add_flag("--celsius", options.celsius,
               "also give the picture's temperatures in degrees Celsius (an axis on the right)");
}

bool pictures_asked(const PictureOptions& options) {
  // A null option pointer counts as not asked.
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
  // --out is always checked against every input, while --svg and --plot are checked only when
  // given.
  for (const InputFile& input : inputs) {
    for (const Output& output : {Output{true, "--out", out_path}, Output{svg, "--svg", options.svg_path},
                                 Output{plot, "--plot", options.plot_path}}) {
      if (output.asked && same_file(input.path, output.path)) {
        return std::string(output.option) + " names the input file of " + input.option + ", " +
               quote_file_name(output.path) + ": it would be overwritten (see --help)";
      }
    }
  }
  // This also sets options.plot_format, which write_outputs later passes to the renderer.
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
  if (svg && plot && same_file(options.svg_path, options.plot_path)) {
    return "--svg and --plot name the same file, " + quote_file_name(options.plot_path) +
           " (see --help)";
  }
  // An empty string means no conflict was found.
  return "";
}

std::function<std::string(tools::PictureFormat)> diagram_scripts(const DiagramData& data,
                                                                 const PictureOptions& options) {
  // The lambda captures data by reference, so data must outlive the returned function.
  return [&data, celsius = options.celsius](tools::PictureFormat format) {
    return draw_diagram(data, {format, celsius}).script;
  };
}

int write_outputs(const PictureOptions* options, const std::string& out_path,
                  const std::function<bool(const TableSink&)>& write_table, const std::string& summary,
                  const std::function<std::string(tools::PictureFormat)>& script_of, std::ostream& out,
                  std::ostream& err, const char* program) {
  // Prints the error, prefixed by the quoted file name unless path is empty, and yields exit
  // status 1.
  auto fail = [&](const std::string& path, const std::string& error) {
    tools::report(err, program, (path.empty() ? "" : platform::quote_file_name(path) + ": ") + error);
    return 1;
  };
  std::string error;
  tools::ReplacementFile table(out_path);
  if (!table.open(error)) return fail(out_path, error);
  int write_error = 0;
  // errno is saved at the failed write so that later calls cannot change it before it is reported.
  const bool written = write_table([&](std::string_view chunk) {
    if (tools::write_all(table.fd(), chunk)) return true;
    write_error = errno;
    return false;
  });
  if (!written) return fail(out_path, std::string("cannot write: ") + std::strerror(write_error));

  struct Picture {
    const std::string* path;
    std::unique_ptr<tools::ReplacementFile> file;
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
      // Nothing has been committed yet, so returning early here leaves every output uncommitted.
      auto file = std::make_unique<tools::ReplacementFile>(asked.path);
      if (!file->open(error)) return fail(asked.path, error);
      const tools::RenderResult result = tools::render_picture_into(script_of(asked.format), *file, asked.format);
      // When the plotting program is missing, the error concerns no file, so no name is printed.
      if (!result.ok()) return fail(result.program_missing ? "" : asked.path, result.error);
      pictures.push_back({&asked.path, std::move(file)});
    }
  }
  {
    // All the commits happen while signals are held, so the table and the pictures are replaced
    // together.
    const tools::HeldSignals held;
    if (!table.commit(error)) return fail(out_path, error);
    for (Picture& picture : pictures) {
      if (!picture.file->commit(error)) return fail(*picture.path, error);
    }
  }
  // The summary and the picture lines are printed only after every commit has succeeded.
  out << summary;
  for (const Picture& picture : pictures) out << "Picture in " << platform::quote_file_name(*picture.path) << '\n';
  return 0;
}

}  // namespace alloy::diagram
