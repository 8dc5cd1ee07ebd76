// Helpers of the logo library tests: logos made of coloured rectangles,
// groups written to a scratch folder, and the bytes of files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "logos/logo_group.h"
#include "platform/file.h"
#include "raster/picture.h"
#include "raster/tests/raster_test_support.h"

namespace logotest {

// A logo (group) holding one filled rectangle (document units) of the
// colour; its price tags it.
inline EPicture* RectLogo(COLORREF colour, int left, int bottom, int right, int top, double price) {
  auto* logo = new EPicture(0);
  auto path = MakeRectPath(left, bottom, right, top, colour);
  logo->AddElement(path.get(), nullptr);
  logo->RecalcBounds(1);
  logo->m_price = price;
  return logo;
}

// Distinct pure-ish colours for logo i.
inline COLORREF LogoColour(int i) {
  static const COLORREF colours[] = {RGB(255, 0, 0),   RGB(0, 160, 0),   RGB(0, 0, 255),   RGB(255, 160, 0),
                                     RGB(160, 0, 160), RGB(0, 160, 160), RGB(120, 60, 0),  RGB(255, 0, 160),
                                     RGB(0, 80, 80),   RGB(80, 0, 200),  RGB(200, 200, 0), RGB(60, 120, 255)};
  return colours[i % 12];
}

// A group of n logos: logo i (from 0) is a rectangle of colour LogoColour(i)
// at a place and size of its own, price i + 1.
inline std::unique_ptr<CLogo> MakeGroup(int n) {
  auto g = std::make_unique<CLogo>();
  for (int i = 0; i < n; ++i) {
    const int x = 5000 * i, y = -3000 * i;
    const int w = 10000 + 2000 * (i % 3), h = 8000 + 3000 * (i % 4);
    g->AppendLogo(RectLogo(LogoColour(i), x, y, x + w, y + h, i + 1.0));
  }
  return g;
}

// A path as program text (Windows-1252), as a purchase list keeps it.
inline CString Str(const std::filesystem::path& p) { return CStringFromPath(p); }

// Writes a group file of MakeGroup logos whose keywords are given per logo
// (making its folder when missing).
inline void WriteKeywordGroup(const std::filesystem::path& path,
                              const std::vector<std::vector<std::string>>& keywords) {
  std::filesystem::create_directories(path.parent_path());
  auto g = MakeGroup(static_cast<int>(keywords.size()));
  for (const auto& words : keywords) {
    g->InsertKeywordCount(-1, static_cast<int>(words.size()));
    std::vector<CString> w;
    for (const std::string& s : words) w.push_back(CString::FromUtf8(s));
    if (!w.empty()) g->InsertKeywords(-1, w);
  }
  ASSERT_TRUE(g->SaveGroupFile(path, true)) << path;
}

inline std::vector<BYTE> FileBytes(const std::filesystem::path& p) {
  std::vector<BYTE> out;
  if (FILE* f = std::fopen(p.c_str(), "rb")) {
    BYTE buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
    std::fclose(f);
  }
  return out;
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<BYTE>& bytes) {
  FILE* f = std::fopen(p.c_str(), "wb");
  if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

inline int IntAt(const std::vector<BYTE>& b, std::size_t offset) {
  int v = 0;
  std::memcpy(&v, b.data() + offset, sizeof v);
  return v;
}

}  // namespace logotest
