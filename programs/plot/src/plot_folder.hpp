// The whole command: finds the tables in a folder and renders each picture
// beside them, as SVG, PNG or PDF (the extension says which).
//
//   G_Curve.txt (+ Line(SingleT).txt)  ->  G_Curve.svg
//   Line(MultiT).txt                   ->  Line(MultiT).svg
#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

#include "picture_format.hpp"

namespace alloy::plot {

inline constexpr const char* PROGRAM_NAME = "binary-alloy-plot";

// Renders every picture whose tables are in folder.  Each picture written is
// named on out; each problem is one line on err ("binary-alloy-plot:
// <file>[:<line>]: <reason>"), and a faulty table does not stop the other
// picture.  Returns the exit status: 0 when every table found was rendered,
// 1 when any was not, or when the folder holds no table at all.
int plot_folder(const std::filesystem::path& folder, std::ostream& out, std::ostream& err,
                tools::PictureFormat format = tools::PictureFormat::svg,
                const std::string& gnuplot = "gnuplot");

}  // namespace alloy::plot
