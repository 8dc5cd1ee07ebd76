/*
 * Keeps the cutter models in a text file and reads that file afresh on each call, so nothing is
 * cached and the file is the only shared state. ReadModels turns it into sections of numbered
 * strings, which the counting, lookup, installation and writing code build on. SetupPlotter
 * prepares a new folder: it lets InstallCuttingData copy the shipped data first and writes one
 * built-in model only if the file is still missing. Replacements go through a temporary file
 * beside the target, which is then renamed.
 */
#include "cutting/engine/plotter_library.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/paths.h"

namespace cutting {

namespace {

struct ModelSection {
  std::string name;
  std::vector<std::pair<int, std::string>> entries;
};

// A file that cannot be opened gives the same empty list as one without sections. Entries stay in
// file order, and a repeated key is kept twice.
std::vector<ModelSection> ReadModels(const std::string& path) {
  std::vector<ModelSection> models;
  std::ifstream in(path, std::ios::binary);
  if (!in) return models;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      // In "[ROLAND CAMM-1]" the last ']' is at position 14, so 13 characters from position 1 are
      // taken; without a ']' the rest of the line is the name.
      const auto close = line.rfind(']');
      models.push_back({line.substr(1, close == std::string::npos ? std::string::npos : close - 1), {}});
      continue;
    }
    if (models.empty()) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string key = line.substr(0, eq);
    // At most two digits keeps atoi in range: "007" is dropped here, "66" by the check against
    // kCount below, and "65" is the highest key that passes.
    if (key.find_first_not_of("0123456789") != std::string::npos || key.size() > 2) continue;
    const int index = std::atoi(key.c_str());
    if (index < 0 || index >= PInformation::kCount) continue;
    models.back().entries.emplace_back(index, line.substr(eq + 1));
  }
  return models;
}

}  // namespace

std::string PlotterFilePath(const std::string& folder) {
  return (std::filesystem::path(folder) / "cutting" / "plotters.cfg").string();
}

int GetNbPlotter(const std::string& folder) {
  return static_cast<int>(ReadModels(PlotterFilePath(folder)).size());
}

bool GetPlotterInfo(const std::string& folder, int index, PInformation* record) {
  if (!record || index < 0) return false;
  const auto models = ReadModels(PlotterFilePath(folder));
  if (index >= static_cast<int>(models.size())) return false;
  // Cleared only once the index is known to exist, so a failed call leaves the record alone; keys
  // missing from the section then read as empty.
  record->Clear();
  for (const auto& [i, value] : models[static_cast<size_t>(index)].entries) (*record)[i] = value;
  return true;
}

namespace {

// The one model SetupPlotter used to seed a new folder with: it declared
// absolute coordinates ("PA") without the word that makes the job send them.
bool IsOldLoneDefault(const std::vector<ModelSection>& models) {
  if (models.size() != 1 || models[0].name != "HPGL") return false;
  const std::vector<std::pair<int, std::string>> old{
      {0, "POUCE"}, {1, "HPGL"}, {10, "40"}, {11, "40"}, {16, "HPGL"}, {24, "2000"},
      {25, "COM1"}, {26, "9600"}, {27, "8"}, {29, "1"}, {30, "NONE"}, {40, "PU%x,%y;"},
      {41, "PD%x,%y;"}, {42, "PU;"}, {43, "IN;PA;"}};
  // Vector equality covers the order too, so one changed, added or moved entry is enough to keep
  // the file from being replaced.
  return models[0].entries == old;
}

// The G-code router as earlier versions installed it, on whatever port the
// user chose since: without a lift or a plunge, and not listed as a router,
// it cut in the air or dragged the tool through the work.
bool IsEarlierGcodeRouter(const ModelSection& m) {
  if (m.name != "GCODE") return false;
  const std::vector<std::pair<int, std::string>> earlier{
      {0, "MILLIM\xC3\x88TRE"}, {1, "GCODE"}, {5, "YES"}, {10, "40"}, {11, "40"}, {14, "TRUE"},
      {16, "GCODE"}, {24, "2000"}, {26, "9600"}, {27, "8"}, {29, "1"}, {30, "NONE"},
      {40, "G00X%xY%y\\a"}, {41, "G01X%xY%y\\a"}, {42, "M2\\a"}, {43, "G20\\aG90\\a"}};
  // The port (string 25) is left out of the comparison, since it may differ without the model
  // having been altered otherwise.
  std::vector<std::pair<int, std::string>> kept;
  for (const auto& entry : m.entries)
    if (entry.first != 25) kept.push_back(entry);
  return kept == earlier;
}

// The partial file lies in the target's own folder, so the rename stays within one file system and
// the target name never shows a half-copied file.
bool CopyWhole(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code ec;
  std::filesystem::create_directories(to.parent_path(), ec);
  const std::filesystem::path partial = to.string() + ".tmp";
  std::filesystem::copy_file(from, partial, std::filesystem::copy_options::overwrite_existing, ec);
  if (!ec) std::filesystem::rename(partial, to, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    return false;
  }
  return true;
}

}  // namespace

bool InstallCuttingData(const std::string& programFolder, const std::string& shippedFolder) {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(programFolder) / "cutting";
  const fs::path shipped = fs::path(shippedFolder) / "cutting";
  bool ok = true;
  std::error_code ec;
  for (const char* name : {"plotters.cfg", "zephra_table.txt"}) {
    const fs::path to = target / name;
    const fs::path from = shipped / name;
    // When both folders are the same place there is nothing to install, and copying would have the
    // file as its own source.
    if (fs::equivalent(to, from, ec)) continue;
    bool install = !fs::exists(to, ec);
    if (!install && std::string(name) == "plotters.cfg") install = IsOldLoneDefault(ReadModels(to.string()));
    if (!install) continue;
    if (!fs::is_regular_file(from, ec) || !CopyWhole(from, to)) ok = false;
  }
  // The G-code router of an earlier installation becomes the one installed
  // now, on the port the user chose; a model the user changed stays his.
  const fs::path models = target / "plotters.cfg", shippedModels = shipped / "plotters.cfg";
  if (!fs::equivalent(models, shippedModels, ec)) {
    // The loop walks a list read before the first change, so WritePlotter can rewrite the file
    // meanwhile.
    for (const ModelSection& m : ReadModels(models.string())) {
      if (!IsEarlierGcodeRouter(m)) continue;
      for (const ModelSection& now : ReadModels(shippedModels.string())) {
        if (now.name != m.name) continue;
        PInformation record;
        for (const auto& [i, value] : now.entries) record[i] = value;
        // The shipped port must not survive: string 25 comes from the user's section, or stays
        // empty if that has none.
        record[25].clear();
        for (const auto& [i, value] : m.entries)
          if (i == 25) record[25] = value;
        if (!WritePlotter(models.string(), &record)) ok = false;
        break;
      }
    }
  }
  return ok;
}

std::string SetupPlotter(const std::string& folder) {
  const std::string path = PlotterFilePath(folder);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) InstallCuttingData(folder, ProgramDataDir().string());
  if (!std::filesystem::exists(path, ec)) {
    // WritePlotter creates no folders, so the parent has to exist before it opens its temporary
    // file.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    // The installed models are missing: one HP-GL plotter, in the absolute
    // coordinates its start declares.
    PInformation rec;
    rec[0] = "MILLIM\xC3\x88TRE";  // as the installed file spells it (UTF-8)
    rec[1] = "HP-GL Plotter";
    rec[5] = "YES";
    rec[10] = "40";
    rec[11] = "40";
    rec[16] = "HPGL";
    rec[24] = "2000";
    rec[40] = "PU%x,%y;";
    rec[41] = "PD%x,%y;";
    rec[42] = "PU;SP0;";
    rec[43] = "IN;SP1;PA;";
    WritePlotter(path, &rec);
  }
  return path;
}

bool WritePlotter(const std::string& path, const PInformation* record) {
  if (!record || (*record)[1].empty()) return false;
  // A line break inside a value would be read back as a separate line, possibly as a new section.
  for (int i = 0; i < PInformation::kCount; ++i)
    if ((*record)[i].find_first_of("\r\n") != std::string::npos) return false;
  auto models = ReadModels(path);
  ModelSection updated{(*record)[1], {}};
  for (int i = 0; i < PInformation::kCount; ++i)
    if (!(*record)[i].empty()) updated.entries.emplace_back(i, (*record)[i]);
  bool replaced = false;
  // String 1 identifies a model and the section heading only stands in for it: "[A]" holding "1=B"
  // is matched as B.
  auto modelName = [](const ModelSection& m) {
    for (const auto& [i, v] : m.entries)
      if (i == 1) return v;
    return m.name;
  };
  for (auto& m : models) {
    // The first match is replaced in place, so the indices GetPlotterInfo takes stay the same; a
    // new model goes to the end.
    if (!replaced && modelName(m) == updated.name) {
      m = updated;
      replaced = true;
    }
  }
  if (!replaced) models.push_back(updated);

  std::ostringstream out;
  for (const auto& m : models) {
    out << '[' << m.name << "]\n";
    for (const auto& [i, v] : m.entries) out << i << '=' << v << '\n';
    out << '\n';
  }
  // The block below closes the stream, and so flushes it, before the file is renamed.
  const std::string tmp = path + ".tmp";
  {
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    if (!f) return false;
    const std::string text = out.str();
    f.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!f) return false;
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace cutting
