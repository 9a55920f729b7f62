// binary-alloy-plot [--format svg|png|pdf] [FOLDER]: draws the tables that
// binary-alloy wrote in FOLDER (the current folder by default) as pictures
// beside them.
#include <cstring>
#include <iostream>
#include <string>

#include "picture_format.hpp"
#include "platform/file_names.hpp"
#include "platform/standard_streams.hpp"
#include "plot_folder.hpp"
#include "program_output.hpp"
#include "platform/replacement_file.hpp"
#include "version.hpp"

namespace {

void usage(std::ostream& out) {
  out << "Usage: " << alloy::plot::PROGRAM_NAME << " [--format svg|png|pdf] [FOLDER] | --help | --version\n"
      << "Draws the tables of binary-alloy found in FOLDER (default: the current folder) with gnuplot:\n"
      << "  G_Curve.txt and Line(SingleT).txt -> G_Curve.svg       (G-X curves, common tangent)\n"
      << "  Line(MultiT).txt                  -> Line(MultiT).svg  (phase boundary)\n"
      << "--format png or pdf draws G_Curve.png and Line(MultiT).png (or .pdf) instead, for slides\n"
      << "and papers.\n";
}

}  // namespace

int main(int argc, char** argv) {
  using alloy::plot::PROGRAM_NAME;
  if (!alloy::platform::ensure_standard_streams()) return 1;
  alloy::tools::ignore_broken_pipes();
  alloy::platform::remove_temporaries_on_signals(false);
  if (argc == 2 && (std::strcmp(argv[1], "-h") == 0 || std::strcmp(argv[1], "--help") == 0)) {
    usage(std::cout);
    return alloy::tools::finish_standard_output(PROGRAM_NAME, 0);
  }
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::cout << PROGRAM_NAME << ' ' << alloy::VERSION << '\n';
    return alloy::tools::finish_standard_output(PROGRAM_NAME, 0);
  }
  alloy::tools::PictureFormat format = alloy::tools::PictureFormat::svg;
  const char* folder = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    std::string word;
    if (arg == "--format" || arg.rfind("--format=", 0) == 0) {
      if (arg == "--format") {
        if (i + 1 == argc) {
          std::cerr << PROGRAM_NAME << ": --format: expected svg, png or pdf\n";
          usage(std::cerr);
          return 2;
        }
        word = argv[++i];
      } else {
        word = arg.substr(std::strlen("--format="));
      }
      if (!alloy::tools::format_from_word(word, format)) {
        std::cerr << PROGRAM_NAME << ": --format: " << alloy::platform::quote_file_name(word)
                  << " is not svg, png or pdf\n";
        usage(std::cerr);
        return 2;
      }
      continue;
    }
    if (!arg.empty() && arg[0] == '-') {
      std::cerr << PROGRAM_NAME << ": unknown option " << alloy::platform::quote_file_name(arg)
                << " (write ./" << alloy::platform::quote_file_name(arg) << " for a folder of that name)\n";
      usage(std::cerr);
      return 2;
    }
    if (folder != nullptr) {
      std::cerr << PROGRAM_NAME << ": expected at most one argument, a folder\n";
      usage(std::cerr);
      return 2;
    }
    folder = argv[i];
  }
  const int status =
      alloy::plot::plot_folder(folder != nullptr ? folder : ".", std::cout, std::cerr, format);
  return alloy::tools::finish_standard_output(PROGRAM_NAME, status);
}
