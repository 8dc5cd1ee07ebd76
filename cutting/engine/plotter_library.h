// The plotter-driver library: the list of installed cutter models and their
// records of 66 strings. The models live in the text file "plotters.cfg" of
// the cutting data folder (<folder>/cutting/plotters.cfg), one section per
// model:
//
//   [ROLAND CAMM-1]
//   1=ROLAND CAMM-1
//   16=ROLAND
//   25=COM1
//
// Keys are the string indices 0..65; missing keys are empty strings. Values
// are kept as written (backslash escapes are decoded by the cut job).
// Lines starting with '#' or ';' are comments.
#pragma once

#include <array>
#include <string>

namespace cutting {

class PInformation {
 public:
  static constexpr int kCount = 66;
  PInformation() = default;
  std::string& operator[](int i) { return m_strings.at(static_cast<size_t>(i)); }
  const std::string& operator[](int i) const { return m_strings.at(static_cast<size_t>(i)); }
  void Clear() { m_strings.fill(std::string()); }

 private:
  std::array<std::string, kCount> m_strings{};
};

// Path of the model file for a program folder.
std::string PlotterFilePath(const std::string& folder);

// Number of installed models; 0 when the file is missing or unreadable.
int GetNbPlotter(const std::string& folder);
// Fills the record of model index (0-based); leaves it untouched and returns
// false when there is no such model.
bool GetPlotterInfo(const std::string& folder, int index, PInformation* record);
// Headless set-up: makes sure the model file exists and returns its path. A
// missing file is seeded with the models installed with the program (see
// InstallCuttingData); without those, with one HP-GL model in absolute
// coordinates.
std::string SetupPlotter(const std::string& folder);
// Gives a program folder the cutter data installed with the program
// (<shipped>/cutting/): the model file and the ZEPHRA table, each copied
// when the folder has none. A model file that still holds nothing but the
// lone "HPGL" model SetupPlotter used to write is replaced too: that model
// declared absolute coordinates and sent relative ones. Files are copied
// under a temporary name and renamed once whole. False when a file could
// not be installed.
bool InstallCuttingData(const std::string& programFolder, const std::string& shippedFolder);
// Stores the record in the model file at path: replaces the section of the same
// model name (string 1), or appends a new one. The file is rewritten through a
// temporary file. False when the record has no model name or the write fails.
bool WritePlotter(const std::string& path, const PInformation* record);

}  // namespace cutting
