// Shared set-up of the text tests: a view with a fixed scale, a scratch
// font folder holding the test vector font, the program's sans-serif face as
// the current TrueType font, and recorded messages.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "color/pen_defaults.h"
#include "document/fonts.h"
#include "document/services.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/vlm_font.h"

namespace texttest {

// unitsPerPixel document units make one pixel; document (originX, originY)
// is device (0, clientHeight); y runs down on the device.
class View : public DocView {
 public:
  // The defaults show 192000 by 108000 document units. unitsPerPixel must not be zero, since the
  // conversions divide by it.
  explicit View(double unitsPerPixel = 100.0, int originX = 0, int originY = 0, int width = 1920, int height = 1080)
      : m_scale(unitsPerPixel), m_ox(originX), m_oy(originY), m_w(width), m_h(height) {}
  // Adding 0.5 before floor rounds to the nearest pixel on both sides of zero, where a bare cast
  // would cut towards zero. With the defaults, document (1000, 2000) becomes device (10, 1060).
  CPoint DocToDev(int x, int y) const override {
    return CPoint(static_cast<int>(std::floor((x - m_ox) / m_scale + 0.5)),
                  m_h - static_cast<int>(std::floor((y - m_oy) / m_scale + 0.5)));
  }
  // The device y of b is the larger one when t lies above b, so the rectangle returned then has a
  // top greater than its bottom.
  CRect DocToDevRect(int l, int b, int r, int t) const override {
    const CPoint a = DocToDev(l, b), c = DocToDev(r, t);
    return CRect(a.x, a.y, c.x, c.y);
  }
  // Reverses DocToDev only to the pixel: document x 1049 falls on pixel 10, which comes back as
  // 1000.
  CPoint DevToDoc(int x, int y) const override {
    return CPoint(static_cast<int>(std::floor(x * m_scale + 0.5)) + m_ox,
                  static_cast<int>(std::floor((m_h - y) * m_scale + 0.5)) + m_oy);
  }
  // Starts from the lower left device corner, so the top field of the result holds the smaller
  // document y.
  CRect DevToDocRect(const CRect& d) const override {
    const CPoint a = DevToDoc(d.left, d.bottom), c = DevToDoc(d.right, d.top);
    return CRect(a.x, a.y, c.x, c.y);
  }
  CRect GetVisibleArea() const override { return CRect(0, 0, m_w, m_h); }
  // Only records the request for tests to inspect; a null rectangle is stored as the whole client
  // area.
  void InvalidateArea(const CRect* r, BOOL) override { invalidated.push_back(r ? *r : CRect(0, 0, m_w, m_h)); }
  double ToDisplayUnit(double docLength) const override { return docLength / 10000.0; }
  double DocUnitsPerPixel() const override { return m_scale; }
  // The same mapping as DocToDev without the rounding: x' = m[0]x + m[2]y + m[4] and y' = m[1]x +
  // m[3]y + m[5]. With the defaults y = 2000 gives -20 + 1080 = 1060.
  void DocToDevAffine(double m[6]) const override {
    m[0] = 1.0 / m_scale;
    m[1] = 0;
    m[2] = 0;
    m[3] = -1.0 / m_scale;
    m[4] = -m_ox / m_scale;
    m[5] = m_h + m_oy / m_scale;
  }
  CSize ClientSize() const override { return CSize(m_w, m_h); }
  CRect VisibleDeviceArea() const override { return CRect(0, 0, m_w, m_h); }
  double DeviceCoordinateLimit() const override { return 32767.0; }
  void AutoScroll(int dx, int dy) override { scrolls.emplace_back(dx, dy); }

  std::vector<CRect> invalidated;
  std::vector<std::pair<int, int>> scrolls;

 private:
  double m_scale;
  int m_ox, m_oy, m_w, m_h;
};

inline std::filesystem::path Scratch(const std::string& name) {
  // GoogleTest has a current test only while one runs, set-up included; elsewhere this pointer is
  // null and the name below cannot be built.
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path p = std::filesystem::path(PAVRINO_TEST_OUTPUT) / std::to_string(::getpid()) /
                                  (std::string(info->test_suite_name()) + "_" + info->name() + "_" + name);
  // Leaves an empty folder even if the name was used before. The process id in the path keeps test
  // programs running side by side apart.
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p;
}

// A file that cannot be opened gives an empty vector, just like an empty file.
inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The folder must exist already, because the stream does not create
// it.
inline void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline LOGFONTA Face(const char* name, int weight = 400) {
  LOGFONTA lf{};
  // Copies at most 31 characters into the zeroed 32-byte field, so a longer name is cut but still
  // terminated.
  std::strncpy(lf.lfFaceName, name, 31);
  lf.lfWeight = weight;
  return lf;
}

// Each test starts from the start-up text settings, with DejaVu Sans as the
// TrueType font, the test vector font in a scratch font folder and a fresh
// profile.
class TextTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = Scratch("fonts");
    SetProfileFolder(folder / "profile");
    std::filesystem::copy_file(std::filesystem::path(PAVRINO_TEST_DATA) / "Testfont.vlm", folder / "Testfont.vlm");
    std::filesystem::copy_file(std::filesystem::path(PAVRINO_TEST_DATA) / "Testfontind.vlm",
                               folder / "Testfontind.vlm");
    CDocFonts::SetVectorFontFolder(folder);
    vlm::SetSourceFolder(folder / "source");
    // The vector font state is global and outlives a test, so it is closed and reset here before
    // any text is made.
    vlm::Close();
    vlm::ReleaseTables();
    vlm::Font().path.Empty();
    vlm::Font().firstCode = 33;
    vlm::Font().lastCode = 155;
    vlm::ResetMissingFontState();
    FontServices().ClearSubstitutes();
    ResetTextSettings();
    CurrentTextSettings& s = TextSettings();
    s.fontKind = 1;
    s.trueTypeFont = Face("DejaVu Sans");
    s.fontName = "DejaVu Sans";
    // The current pen, brush, insert mode and output scale are globals too, set again so that no
    // test depends on what an earlier one left.
    CurrentPen = LOGPEN{};
    CurrentPen.lopnStyle = 5;
    CurrentPen.lopnWidth.x = 1;
    CurrentBrush = LOGBRUSH{};
    CurrentBrush.lbColor = RGB(0, 0, 0);
    InsertModeOn = true;
    OutputScaleDivisor = 1.0;
  }
  void TearDown() override {
    // Clears the three folder settings so that nothing later looks in this test's scratch folder.
    // The files themselves stay on disk.
    CDocFonts::SetVectorFontFolder({});
    vlm::SetSourceFolder({});
    SetProfileFolder({});
  }

  CString VectorFontPath() const { return CString::FromUtf8((folder / "Testfont.vlm").string()); }

  // A text set from a string at (x, y) in DejaVu Sans, one inch high.
  std::unique_ptr<ETextLine> TrueTypeText(const char* text, double height = 1.0, int x = 0, int y = 0,
                                          const char* face = "DejaVu Sans") {
    auto t = std::make_unique<ETextLine>();
    const LOGFONTA lf = Face(face);
    // The 1 after the face name marks a TrueType font; VectorText passes 0 there.
    t->InitText(text, height, x, y, ScreenMeasureDC(), nullptr, face, 1, &lf, false);
    return t;
  }

  // The same in the test vector font.
  std::unique_ptr<ETextLine> VectorText(const char* text, double height = 1.0, int x = 0, int y = 0) {
    auto t = std::make_unique<ETextLine>();
    const LOGFONTA lf{};
    // The font is named by the full path of its file, and the zeroed LOGFONTA carries no face
    // name.
    t->InitText(text, height, x, y, ScreenMeasureDC(), nullptr, VectorFontPath(), 0, &lf, false);
    return t;
  }

  std::filesystem::path folder;
  ScopedMessageRecorder messages;
};

}  // namespace texttest
