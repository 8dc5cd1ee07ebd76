// The installed-font list: a start-up listing from a fresh fontconfig read,
// the styles of every face, matching a stored description; and one drawn
// letter scored against the letters of a vector font.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include <algorithm>
#include <filesystem>
#include <string>

#include "fonts/font_maker.h"
#include "fonts/installed_fonts.h"
#include "fonts/outline_matching.h"
#include "fonts/signature_package.h"
#include "path/path.h"

namespace {

void BM_ListInstalledFontsFromFontconfig(benchmark::State& state) {
  for (auto _ : state) {
    fonts::SystemFontSource().Reload();
    fonts::InstalledFonts list;
    benchmark::DoNotOptimize(list.EnumInstalledFonts(0));
  }
}
BENCHMARK(BM_ListInstalledFontsFromFontconfig)->Unit(benchmark::kMillisecond);

void BM_StylesOfEveryFace(benchmark::State& state) {
  fonts::InstalledFonts list;
  list.EnumInstalledFonts(0);
  std::vector<ENUMLOGFONTEXA> styles;
  for (auto _ : state) {
    list.ForgetStyles();
    for (const ENUMLOGFONTEXA& e : list.List()) list.EnumFontFaces(fonts::FaceOf(e), styles);
    benchmark::DoNotOptimize(styles.data());
  }
}
BENCHMARK(BM_StylesOfEveryFace)->Unit(benchmark::kMillisecond);

void BM_MatchAMissingFont(benchmark::State& state) {
  fonts::InstalledFonts list;
  list.EnumInstalledFonts(0);
  LOGFONTA wanted{};
  wanted.lfWeight = 400;
  wanted.lfPitchAndFamily = 2;
  std::snprintf(wanted.lfFaceName, sizeof wanted.lfFaceName, "No Such Face");
  ENUMLOGFONTEXA out{};
  for (auto _ : state) benchmark::DoNotOptimize(list.MatchInstalledFont(wanted, &out));
}
BENCHMARK(BM_MatchAMissingFont)->Unit(benchmark::kMicrosecond);

// One drawn letter (the O of the font maker's template) scored against the
// 62 letters and digits of that font, each read from the font file as a
// package search reads it: a sixth of a package of a few hundred fonts.
void BM_OneLetterAgainstEveryLetterOfAFont(benchmark::State& state) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() / "pavrino-fonts-bench";
  std::filesystem::create_directories(dir);
  const auto from = fonts::TemplateFolders().front();
  std::filesystem::copy_file(from / fonts::kTemplateFont, dir / "T.Vlm", std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(from / fonts::kTemplateIndex, dir / "Tind.Vlm", std::filesystem::copy_options::overwrite_existing);
  const CString font = CString::FromUtf8((dir / "T.Vlm").string());
  fonts::MatchingPolygone m;
  std::vector<CPoint> points;
  std::vector<int> counts;
  m.ReadVlmGlyph(points, counts, font, 'O');
  int first = 0;
  for (int count : counts) {
    fonts::MatchingPolygone::turnrep rep;
    fonts::MatchingPolygone::PolygonToTurnRep(points, first, count, rep);
    m.m_shapeReps.push_back(rep);
    first += count;
  }
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz1234567890";
  for (auto _ : state) {
    double best = 1e9;
    for (char c : letters) {
      std::vector<CPoint> p;
      std::vector<int> n;
      m.ReadVlmGlyph(p, n, font, static_cast<unsigned char>(c));
      if (n.size() >= m.m_shapeReps.size()) best = std::min(best, m.ScoreContours(p, n, static_cast<int>(n.size())));
    }
    benchmark::DoNotOptimize(best);
  }
}
BENCHMARK(BM_OneLetterAgainstEveryLetterOfAFont)->Unit(benchmark::kMillisecond);

// One drawn letter (the G of DejaVu Serif, moved and scaled) searched in the
// package of every installed face made at build time, as the identification
// window does: the package opened, the shapes prepared, the G of every font
// read and scored.
void BM_OneLetterAgainstTheWholePackage(benchmark::State& state) {
  std::filesystem::path package;
  for (const auto& folder : fonts::TemplateFolders())
    if (std::filesystem::exists(folder / "Data.fff")) package = folder / "Data.fff";
  if (package.empty()) {
    state.SkipWithError("no package");
    return;
  }
  fonts::MatchingPolygone reader;
  std::vector<CPoint> points;
  std::vector<int> counts;
  reader.ReadTrueTypeGlyph("/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", 0, points, 'G', counts);
  for (CPoint& p : points) p = CPoint(p.x * 2 + 5000, p.y * 2 - 700);
  int fonts = 0;
  for (auto _ : state) {
    auto shapes = fonts::MatchingPolygone::ContoursToPaths(points, counts);
    fonts::MatchingPolygone m;
    for (auto& s : shapes) m.m_shapes.push_back(s.get());
    m.PrepareShapes();
    fonts::CListeFontFile file;
    file.Open(package);
    fonts = file.GetCount();
    std::vector<fonts::ListeFonte> results;
    m.SearchPackage(static_cast<int>(shapes.size()), 'G', results, file);
    benchmark::DoNotOptimize(results.data());
  }
  state.counters["fonts"] = fonts;
}
BENCHMARK(BM_OneLetterAgainstTheWholePackage)->Unit(benchmark::kMillisecond);

}  // namespace
