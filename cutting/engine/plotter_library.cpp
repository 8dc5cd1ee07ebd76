#include "cutting/engine/plotter_library.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

namespace cutting {

namespace {

struct ModelSection {
  std::string name;
  std::vector<std::pair<int, std::string>> entries;
};

std::vector<ModelSection> ReadModels(const std::string& path) {
  std::vector<ModelSection> models;
  std::ifstream in(path, std::ios::binary);
  if (!in) return models;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    if (line[0] == '[') {
      const auto close = line.rfind(']');
      models.push_back({line.substr(1, close == std::string::npos ? std::string::npos : close - 1), {}});
      continue;
    }
    if (models.empty()) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string key = line.substr(0, eq);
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
  record->Clear();
  for (const auto& [i, value] : models[static_cast<size_t>(index)].entries) (*record)[i] = value;
  return true;
}

std::string SetupPlotter(const std::string& folder) {
  const std::string path = PlotterFilePath(folder);
  std::error_code ec;
  if (!std::filesystem::exists(path, ec)) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    PInformation rec;
    rec[0] = "POUCE";
    rec[1] = "HPGL";
    rec[10] = "40";
    rec[11] = "40";
    rec[16] = "HPGL";
    rec[24] = "2000";
    rec[25] = "COM1";
    rec[26] = "9600";
    rec[27] = "8";
    rec[29] = "1";
    rec[30] = "NONE";
    rec[40] = "PU%x,%y;";
    rec[41] = "PD%x,%y;";
    rec[42] = "PU;";
    rec[43] = "IN;PA;";
    WritePlotter(path, &rec);
  }
  return path;
}

bool WritePlotter(const std::string& path, const PInformation* record) {
  if (!record || (*record)[1].empty()) return false;
  for (int i = 0; i < PInformation::kCount; ++i)
    if ((*record)[i].find_first_of("\r\n") != std::string::npos) return false;
  auto models = ReadModels(path);
  ModelSection updated{(*record)[1], {}};
  for (int i = 0; i < PInformation::kCount; ++i)
    if (!(*record)[i].empty()) updated.entries.emplace_back(i, (*record)[i]);
  bool replaced = false;
  auto modelName = [](const ModelSection& m) {
    for (const auto& [i, v] : m.entries)
      if (i == 1) return v;
    return m.name;
  };
  for (auto& m : models) {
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
