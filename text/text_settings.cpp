/*
 * Holds the text element's shared state behind accessor functions: the current settings, the
 * registered font services and text tool, a screen context for measuring, and the caret. The font
 * choice at start-up goes through FontServices, which gives the registered object or, without one,
 * a built-in default that reads the installed styles. The caret is created first, then moved and
 * drawn, then destroyed; since it is drawn in XOR, its flags must follow every stroke.
 */
#include "text/text_settings.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <system_error>

#include "document/fonts.h"
#include "elements/services.h"
#include "platform/file.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/ttfont.h"
#include "platform/profile.h"

namespace fs = std::filesystem;

namespace {
// Neither pointer is owned: a registered object has to outlive its registration, which ends when
// another object or null is set.
TextFontServices* g_services = nullptr;
TextToolState* g_textTool = nullptr;

// The last byte stays zero from the memset, so a name too long for the field is cut but still
// terminated: 64 bytes hold 63 characters.
void CopyName(char* out, std::size_t size, const std::string& text) {
  std::memset(out, 0, size);
  std::strncpy(out, text.c_str(), size - 1);
}

ENUMLOGFONTEXA RecordOf(const InstalledFontStyle& s) {
  ENUMLOGFONTEXA e;
  e.elfLogFont = s.logFont;
  CopyName(e.elfFullName, sizeof e.elfFullName, s.fullName);
  CopyName(e.elfStyle, sizeof e.elfStyle, s.style);
  CopyName(e.elfScript, sizeof e.elfScript, "Western");
  return e;
}
}  // namespace

CurrentTextSettings& TextSettings() {
  static CurrentTextSettings settings;
  return settings;
}

void ResetTextSettings() { TextSettings() = CurrentTextSettings(); }

void SetNewTextSize(double size) {
  // Written as a negation so that a NaN is turned away too.
  if (!(size > 0)) return;
  CurrentTextSettings& s = TextSettings();
  Matrice& m = s.transform;
  // A character's size is the length of its transform's upright axis.
  const double now = std::hypot(m.m01, m.m11);
  if (now > 1e-9) {
    // Scaling the four linear terms by one factor keeps direction, slant and proportions: an
    // upright axis of length 2 and a size of 3 give k = 1.5. The translation is left alone.
    const double k = size / now;
    m.m00 *= k;
    m.m01 *= k;
    m.m10 *= k;
    m.m11 *= k;
  } else {
    // An axis of almost no length has no direction to keep and would make k explode, so the
    // transform starts again upright.
    m.SetIdentity();
    m.m00 = m.m11 = size;
  }
  s.heightScale = size;
  s.height = size;
}

CString FaceNameOf(const LOGFONTA& font) {
  // A face name may fill all 32 bytes without a terminating zero; the 33rd byte here supplies it.
  char face[33] = {};
  std::memcpy(face, font.lfFaceName, 32);
  return CString(face);
}

void SetFaceName(LOGFONTA& font, const CString& face) {
  std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
  std::strncpy(font.lfFaceName, face.GetString(), sizeof font.lfFaceName - 1);
}

void InitTextFontSettings(const CString& defaultVectorFont) {
  CurrentTextSettings& s = TextSettings();
  s.capitalHeight = static_cast<int>(GetProfileInt("Preference", "TrueType Height", 1));
  std::error_code ec;
  // The font and its index in the font folder, under the exact names first,
  // else in whatever letters a disk that ignores case gave them.
  const fs::path font = defaultVectorFont.IsEmpty() ? fs::path() : CDocFonts::VectorFontFile(defaultVectorFont);
  const fs::path index =
      font.empty() ? fs::path() : CDocFonts::VectorFontFile(CDocFonts::IndexFileName(CStringFromPath(font.filename())));
  // Both files must exist for the vector font to be taken. With the error code passed, a failing
  // disk query counts as a missing file and does not throw.
  if (!font.empty() && fs::is_regular_file(font, ec) && fs::is_regular_file(index, ec)) {
    s.fontKind = 0;
    s.fontName = CDocFonts::VectorFontName(font);
    return;
  }
  s.fontKind = 1;
  std::vector<ENUMLOGFONTEXA> faces;
  FontServices().EnumFontFaces(CString(), faces);
  const ENUMLOGFONTEXA* chosen = nullptr;
  for (const ENUMLOGFONTEXA& e : faces)
    if (FaceNameOf(e.elfLogFont).CompareNoCase("ARIAL") == 0) {
      chosen = &e;
      break;
    }
  if (!chosen) {
    // The program's own sans-serif face when it is installed, else the first.
    for (const ENUMLOGFONTEXA& e : faces)
      if (FaceNameOf(e.elfLogFont) == "DejaVu Sans" && e.elfLogFont.lfWeight == 400 && !e.elfLogFont.lfItalic) {
        chosen = &e;
        break;
      }
  }
  // With no face installed at all, fontKind is still 1, while fontName and trueTypeFont keep the
  // values they had.
  if (!chosen && !faces.empty()) chosen = &faces.front();
  if (chosen) {
    s.fontName = CString(chosen->elfFullName);
    s.trueTypeFont = chosen->elfLogFont;
  }
}

int TabInterval() { return static_cast<int>(GetProfileInt("Preference", "TABULATEUR", 5000)); }

// ---------------------------------------------------------------- font services

void TextFontServices::EnumFontFaces(const CString& face, std::vector<ENUMLOGFONTEXA>& out) {
  // Appends to out without clearing it, so entries already there stay.
  for (const InstalledFontStyle& s : InstalledFontStyles()) {
    if (!face.IsEmpty() && FaceNameOf(s.logFont).CompareNoCase(face) != 0) continue;
    out.push_back(RecordOf(s));
  }
}

int TextFontServices::FindInstalledFont(const LOGFONTA& font, ENUMLOGFONTEXA* out) {
  const std::vector<InstalledFontStyle>& styles = InstalledFontStyles();
  const CString face = FaceNameOf(font);
  const InstalledFontStyle* best = nullptr;
  for (const InstalledFontStyle& s : styles) {
    if (FaceNameOf(s.logFont).CompareNoCase(face) != 0) continue;
    // Same face: the style closest to the weight and slant asked for.
    auto cost = [&](const InstalledFontStyle& c) {
      // A wrong slant costs 1000, more than the usual weight differences: for 700 italic, a 400
      // italic style costs 300 and a 700 upright one 1000, so the italic wins. A weight of 0
      // counts as 400. On equal cost the earlier style stays.
      return std::abs(c.logFont.lfWeight - (font.lfWeight ? font.lfWeight : 400)) +
             (c.logFont.lfItalic != (font.lfItalic ? 1 : 0) ? 1000 : 0);
    };
    if (!best || cost(s) < cost(*best)) best = &s;
  }
  if (best) {
    if (out) {
      *out = RecordOf(*best);
      // Size, slant and line flags go back to what was asked for; the weight stays that of the
      // style found.
      out->elfLogFont.lfHeight = font.lfHeight;
      out->elfLogFont.lfWidth = font.lfWidth;
      out->elfLogFont.lfItalic = font.lfItalic;
      out->elfLogFont.lfUnderline = font.lfUnderline;
      out->elfLogFont.lfStrikeOut = font.lfStrikeOut;
      SetFaceName(out->elfLogFont, face);
    }
    return 1;
  }
  if (out && !styles.empty()) *out = RecordOf(styles.front());
  return 0;
}

// The first call for a name fixes its replacement, and later calls read it back, ignoring case. A
// null record for a new name stores a zeroed one.
int TextFontServices::FindFontSubstitute(const CString& name, ENUMLOGFONTEXA* record) {
  for (auto& [n, r] : m_substitutes)
    if (n.CompareNoCase(name) == 0) {
      if (record) *record = r;
      return 0;
    }
  m_substitutes.emplace_back(name, record ? *record : ENUMLOGFONTEXA{});
  return 1;
}

bool TextFontServices::AskMissingVectorFont(const CString&, const CString&, const fs::path&, CString*) {
  return false;
}

TextFontServices& FontServices() {
  // Each services object has its own substitution list, so registering another object also changes
  // the list in use.
  static TextFontServices fallback;
  return g_services ? *g_services : fallback;
}

void SetFontServices(TextFontServices* services) { g_services = services; }

TextToolState* TextTool() { return g_textTool; }
void SetTextTool(TextToolState* tool) { g_textTool = tool; }

CDC* ScreenMeasureDC() {
  // Made on the first call and then shared by all callers, so whatever a caller selects into it
  // must be put back.
  static std::unique_ptr<CDC> dc = [] {
    auto d = std::make_unique<CDC>();
    d->CreateDisplayDC();
    return d;
  }();
  return dc.get();
}

// ---------------------------------------------------------------- text cursor

namespace {
std::unique_ptr<STextCursor> g_cursor;
}

void STextCursor::Draw(ElemView* view, CDC* dc) {
  if (!dc || !view) return;
  // A repaint the view still owes runs at the first stroke, before the
  // state is turned: it sees the line as the screen has it.
  m_drawing = true;
  Stroke(view, dc);
  m_drawing = false;
  // Each stroke turns the state over: the first call shows the line, the second takes it away.
  // From then on m_drawn is true and Repaint goes by m_shown alone.
  m_shown = !m_shown;
  m_drawn = true;
}

void STextCursor::Repaint(ElemView* view, CDC* dc) {
  // A line not drawn yet is shown by the repaint, unless the repaint runs
  // within its first stroke: that stroke shows it.
  const bool show = m_shown || (!m_drawn && !m_drawing);
  if (!dc || !view || !show) return;
  // The fresh picture holds no line, so one stroke shows it and m_shown is set, not turned over as
  // in Draw.
  Stroke(view, dc);
  m_shown = m_drawn = true;
}

void STextCursor::Stroke(ElemView* view, CDC* dc) const {
  const CPoint a = view->DocToDev(m_line[0], m_line[1]);
  const CPoint b = view->DocToDev(m_line[2], m_line[3]);
  // A white pen in XOR inverts what lies under the caret: drawn twice, it
  // leaves the picture as it was.
  CPen pen(PS_SOLID, 2, RGB(255, 255, 255));
  CPen* old = dc->SelectObject(&pen);
  const int rop = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(a.x, a.y);
  dc->LineTo(b.x, b.y);
  // The old pen must be back in the context before the local pen is destroyed at the end of the
  // function.
  dc->SetROP2(rop);
  dc->SelectObject(old);
}

STextCursor* ActiveTextCursor() { return g_cursor.get(); }

STextCursor* CreateTextCursor() {
  if (!g_cursor) g_cursor = std::make_unique<STextCursor>();
  return g_cursor.get();
}

void DestroyTextCursor() { g_cursor.reset(); }

void MoveTextCursor(ElemView* view, CDC* dc, int x1, int y1, int x2, int y2) {
  if (!g_cursor || !dc) return;
  // Only the new line is stroked. A line still on the screen has to be taken away with Draw before
  // this call, or it stays there and m_shown turns the wrong way.
  g_cursor->SetLine(x1, y1, x2, y2);
  g_cursor->Draw(view, dc);
}
