#include "fonts/font_maker.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <system_error>

#include "document/doc.h"
#include "document/fonts.h"
#include "elements/shapes/superpath.h"
#include "path/path.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/text_records.h"
#include "text/vlm_font.h"

namespace fs = std::filesystem;

namespace fonts {

namespace {

constexpr int kTemplateFirst = 33;
constexpr int kTemplateLast = 155;
constexpr int kAddedCodes = 100;  // 156 to 255
constexpr int kPlaceholders = 101;
constexpr std::int16_t kPlaceholder[6] = {30000, kGlyphOriginX, kGlyphOriginY, 31000, kGlyphOriginX,
                                          kGlyphOriginY + 1000};

std::int16_t WordAt(const std::vector<std::uint8_t>& d, std::size_t byte) {
  return static_cast<std::int16_t>(d[byte] | (d[byte + 1] << 8));
}

void PutWord(std::vector<std::uint8_t>& d, std::int16_t v) {
  d.push_back(static_cast<std::uint8_t>(v & 0xFF));
  d.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

void PutLong(std::vector<std::uint8_t>& d, std::int32_t v) {
  for (int i = 0; i < 4; ++i) d.push_back(static_cast<std::uint8_t>((static_cast<std::uint32_t>(v) >> (8 * i)) & 0xFF));
}


bool ReadAll(const fs::path& p, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return false;
  const auto size = fs::file_size(p, ec);
  if (ec || size > vlm::kMaxFontBytes) return false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.resize(static_cast<std::size_t>(size));
  return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
}

// Written whole beside the target, then renamed over it.
bool WriteWhole(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
  try {
    WriteFileAtomically(target, [&](CFile& f) {
      if (!bytes.empty()) f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    });
    return true;
  } catch (const CException&) {
    return false;
  }
}

void CannotOpen(const CString& name) { AfxMessageBox(LoadStringId(kStrCannotOpen) + name, MB_OK); }

// A font file as program text: its path, or its name in the font folder when
// Windows-1252 cannot hold the folder's letters.
CString PathText(const fs::path& p) { return CDocFonts::VectorFontName(p); }

}  // namespace

std::string UpperCase(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

std::optional<fs::path> FindFileAnyCase(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  if (fs::is_regular_file(folder / name, ec)) return folder / name;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && CStringFromPath(it->path().filename()).CompareNoCase(CStringFromPath(fs::path(name))) == 0)
      return it->path();
  return std::nullopt;
}

CString NextCharacter(const CString& lastChar) {
  // An empty last character starts again at 'A'; after code 255 comes '!'.
  if (lastChar.IsEmpty()) return CString("A");
  const unsigned code = static_cast<unsigned char>(lastChar[0]) + 1u;
  const char c = static_cast<char>(code > 255 ? '!' : code);
  return CString(std::string(1, c).c_str());
}

CString CharacterCode(const CString& character) {
  const unsigned code = character.IsEmpty() ? 0u : static_cast<unsigned char>(character[0]);
  CString s;
  s.Format("%d", static_cast<int>(code));
  return s;
}

namespace {

// Names Windows keeps for its devices (CON, PRN, AUX, NUL, COM1 to COM9,
// LPT1 to LPT9, the last two also with a superscript 1, 2 or 3), in any
// case, whatever follows the first dot: "Aux.Vlm" is the device, not a
// file, and a shared Windows disk cannot hold it.
bool IsWindowsDeviceName(const CString& name) {
  std::string base(name.GetString());
  base = base.substr(0, base.find('.'));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (char& c : base)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (base == "CON" || base == "PRN" || base == "AUX" || base == "NUL") return true;
  if (base.size() != 4 || (base.compare(0, 3, "COM") != 0 && base.compare(0, 3, "LPT") != 0)) return false;
  const unsigned char digit = static_cast<unsigned char>(base[3]);
  // Windows-1252 superscripts: 0xB9 one, 0xB2 two, 0xB3 three.
  return (digit >= '1' && digit <= '9') || digit == 0xB9 || digit == 0xB2 || digit == 0xB3;
}

}  // namespace

bool IsAcceptableFontName(const CString& name) {
  if (name.IsEmpty()) return false;
  if (IsWindowsDeviceName(name)) return false;
  if (name.Find("..") >= 0) return false;
  for (int i = 0; i < name.GetLength(); ++i) {
    const unsigned char c = static_cast<unsigned char>(name[i]);
    if (c < 32 || c == 127 || c == '/' || c == '\\' || c == ':') return false;
    // Letters that file names elsewhere cannot hold: a font so named could
    // not be copied to another computer.
    if (c == '*' || c == '"' || c == '<' || c == '>' || c == '|') return false;
  }
  return true;
}

std::vector<std::uint8_t> MakeFontFromTemplate(const std::vector<std::uint8_t>& t) {
  if (t.size() < 4 || t.size() % 2 != 0) return {};
  const int first = WordAt(t, 0);
  const int last = WordAt(t, 2);
  if (first != kTemplateFirst || last != kTemplateLast) return {};
  const std::size_t count = static_cast<std::size_t>(last - 32);
  const std::size_t kerning = 4 + 2 * count;
  const std::size_t glyphs = kerning + 2 * static_cast<std::size_t>(vlm::kKerningEntries);
  if (t.size() < glyphs) return {};
  std::vector<std::uint8_t> out;
  out.reserve(t.size() + 2 * (kAddedCodes + 6 * kPlaceholders));
  PutWord(out, static_cast<std::int16_t>(first));
  PutWord(out, 255);
  out.insert(out.end(), t.begin() + 4, t.begin() + static_cast<std::ptrdiff_t>(kerning));
  for (int i = 0; i < kAddedCodes; ++i) PutWord(out, 1000);
  // A new font has no kerning of its own yet.
  for (int i = 0; i < vlm::kKerningEntries; ++i) PutWord(out, 0);
  out.insert(out.end(), t.begin() + static_cast<std::ptrdiff_t>(glyphs), t.end());
  for (int i = 0; i < kPlaceholders; ++i)
    for (std::int16_t w : kPlaceholder) PutWord(out, w);
  return out;
}

std::vector<std::uint8_t> MakeIndexFromTemplate(const std::vector<std::uint8_t>& index, std::uint64_t fontBytes) {
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i + 4 <= index.size(); i += 4) {
    std::int32_t v;
    std::memcpy(&v, &index[i], 4);
    PutLong(out, v + kAddedCodes);
  }
  std::int32_t next = static_cast<std::int32_t>(fontBytes / 2) + kAddedCodes;
  PutLong(out, next);
  for (int i = 0; i < kAddedCodes; ++i) {
    next += 6;
    PutLong(out, next);
  }
  return out;
}

std::vector<fs::path>& TemplateFolders() {
  static std::vector<fs::path> folders = [] {
    std::vector<fs::path> f;
#ifdef PAVRINO_BUILT_VLM_DIR
    f.emplace_back(PAVRINO_BUILT_VLM_DIR);
#endif
    return f;
  }();
  return folders;
}

namespace {

// The font and its index from the template; false after a message.
bool CreateFont(const fs::path& fontFolder, const CString& name, const fs::path& fontPath) {
  std::optional<fs::path> templateFont = FindFileAnyCase(fontFolder, kTemplateFont);
  std::optional<fs::path> templateIndex = FindFileAnyCase(fontFolder, kTemplateIndex);
  for (const fs::path& folder : TemplateFolders()) {
    if (templateFont) break;
    templateFont = FindFileAnyCase(folder, kTemplateFont);
    templateIndex = FindFileAnyCase(folder, kTemplateIndex);
  }
  std::vector<std::uint8_t> tmpl;
  std::vector<std::uint8_t> font;
  if (!templateFont || !ReadAll(*templateFont, tmpl) || (font = MakeFontFromTemplate(tmpl)).empty()) {
    CannotOpen("  " + PathText(fontFolder / kTemplateFont));
    return false;
  }
  // A font without its index cannot take a glyph: the pair or nothing.
  std::vector<std::uint8_t> index;
  if (!templateIndex || !ReadAll(*templateIndex, index) || index.size() < 4 * 123) {
    CannotOpen("  " + PathText(fontFolder / kTemplateIndex));
    return false;
  }
  if (!WriteWhole(fontPath, font)) {
    CannotOpen(name + ".Vlm");
    return false;
  }
  const fs::path indexPath = fontPath.parent_path() / PathFromCString(vlm::IndexPath(PathText(fontPath.filename())));
  if (!WriteWhole(indexPath, MakeIndexFromTemplate(index, tmpl.size()))) {
    CannotOpen("  " + PathText(indexPath));
    std::error_code ec;
    fs::remove(fontPath, ec);
    return false;
  }
  return true;
}

}  // namespace

StoreResult StoreFontCharacter(SDoc& doc, const fs::path& fontFolder, FontMakerState& state,
                               const AskFontCharacter& ask) {
  // 1. The selected paths, in font units.
  PathArray glyph;
  bool outside = false;
  for (SElem* e : doc.m_elements) {
    if (!e->IsPath() || !e->IsSelected() || e->m_erased) continue;
    auto* source = static_cast<EPath*>(e);
    EPath work;
    work.SetGeometry(source->m_kinds, source->m_points);
    work.ConvertArcsToBeziers();
    // Scaled and moved in full precision, so that a letter far from the
    // origin is caught before any 16-bit word wraps.
    std::vector<CPoint> points = work.m_points;
    for (CPoint& p : points) {
      const double x = p.x * kGlyphScale + kGlyphOriginX;
      const double y = p.y * kGlyphScale + kGlyphOriginY;
      if (x < std::numeric_limits<std::int16_t>::min() || x > std::numeric_limits<std::int16_t>::max() ||
          y < std::numeric_limits<std::int16_t>::min() || y > std::numeric_limits<std::int16_t>::max())
        outside = true;
    }
    work.Scale(0, 0, kGlyphScale, FALSE);
    work.Move(0, 0, kGlyphOriginX, kGlyphOriginY);
    work.RecalcBounds(1);
    glyph.Add(work);
  }
  if (glyph.IsEmpty()) {
    AfxMessageBox(kStrNothingSelected, MB_OK);
    return StoreResult::kNothingSelected;
  }
  if (outside) {
    AfxMessageBox(kStrLetterOutsideGrid, MB_OK);
    return StoreResult::kRefused;
  }
  vlm::Font().firstCode = kTemplateFirst;
  vlm::Font().lastCode = kTemplateLast;

  FontCharacterQuestion q;
  q.character = NextCharacter(state.lastChar);
  q.code = CharacterCode(q.character);
  q.fontName = state.fontName;
  if (!ask || !ask(q)) return StoreResult::kCancelled;
  const CString name = q.fontName;
  if (!IsAcceptableFontName(name) || q.character.IsEmpty()) {
    AfxMessageBox(kStrBadFontName, MB_OK);
    return StoreResult::kRefused;
  }
  // Program text holds Windows-1252: a letter outside it (a Polish 'Ł')
  // arrives as '?', which would name the file otherwise than the box shows
  // and which no file name may hold.
  if (name.Find('?') >= 0) {
    AfxMessageBox(kStrFontNameLetters, MB_OK);
    return StoreResult::kRefused;
  }
  // "shop" adds to a "Shop.Vlm" copied from a disk that ignores case rather
  // than making a second font beside it.
  fs::path fontPath = fontFolder / PathFromCString(name + ".Vlm");
  if (const auto existing = FindFileAnyCase(fontFolder, PathFromCString(name + ".Vlm").string())) fontPath = *existing;
  std::error_code ec;
  if (!fs::exists(fontPath, ec)) {
    fs::create_directories(fontFolder, ec);
    if (!CreateFont(fontFolder, name, fontPath)) return StoreResult::kRefused;
  }
  state.fontName = name;
  ETextLine scratch;
  const BYTE code = static_cast<BYTE>(q.character[0]);
  const int stored = scratch.ReplaceVlmGlyph(PathText(fontPath), code, &glyph);
  state.lastChar = q.character.Left(1);
  return stored ? StoreResult::kStored : StoreResult::kNotStored;
}

void MoveSelectionToZero(SDoc& doc, DocView* view, int keepX, int keepY) {
  const CRect b = doc.GetSelectionBounds(false, 0, false);
  const int left = std::min(b.left, b.right);
  const int bottom = std::min(b.top, b.bottom);
  doc.SaveSelectionForUndo(false, kStrUndoMove, true);
  const int dx = keepX ? 0 : -left;
  const int dy = keepY ? 0 : -bottom;
  if (dx != 0 || dy != 0) {
    for (SElem* e : doc.m_elements)
      if (e->IsPath() && !e->m_erased && e->IsSelected()) e->Move(0, 0, dx, dy);
  }
  if (view) {
    doc.InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
    view->DiscardTracker();
    doc.InvalidateSelectionArea(view);
    doc.InvalidateSelectionBounds(view);
  }
  doc.SetModified(TRUE);
}

namespace {

// The undo label of the commands that lay a text out again.
constexpr UINT kUndoTextTransformation = 2702;

// Where the characters of a text stand: moved by a new layout or not.
std::vector<double> Placement(ETextLine& text) {
  std::vector<double> v;
  v.reserve(6 * static_cast<std::size_t>(std::max(text.GetCount(), 0)));
  for (int i = 0; i < text.GetCount(); ++i) {
    const auto& m = text.Char(i).transform;
    v.insert(v.end(), {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12});
  }
  return v;
}

}  // namespace

void ResetFontKerning(SDoc& doc, DocView* view, CDC* dc, const std::function<void(SElem& compound)>& layAlongPath) {
  // Laying a text out again takes its size, slant and turn away with the
  // kerning: the element is recorded first ("Transformation sur le texte",
  // one step for all the texts of the command), and only when its letters
  // are to move, so that clearing an empty table leaves no empty step.
  bool firstStep = true;
  auto relay = [&](SElem* owner, ETextLine& text) {
    std::unique_ptr<SElem> trial(text.Clone());
    auto* laid = static_cast<ETextLine*>(trial.get());
    laid->ResetLayout(dc, view);
    if (Placement(*laid) == Placement(text)) return;
    doc.SaveElementForUndo(owner, false, kUndoTextTransformation, firstStep);
    firstStep = false;
    text.ResetLayout(dc, view);
  };
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    ETextLine* text = e->GetTextLine();
    // Only vector fonts keep a kerning table of their own.
    if (!text || text->GetCount() == 0 || text->IsTrueTypeChar(0)) continue;
    text->ClearVlmKerning(text->GetFontFileName(0));
    if (!dc) continue;
    if (auto* compound = e->IsSuperPath() ? static_cast<CSuperPath*>(e) : nullptr) {
      // Along a path the letters are laid again from the text the path
      // carries; laying out the letters shown would take them off the path.
      if (compound->m_sourceText && compound->m_sourceText->IsTextLine()) {
        relay(compound, *compound->m_sourceText->GetTextLine());
        if (layAlongPath) layAlongPath(*compound);
      }
      continue;
    }
    relay(e, *text);
  }
  // Letters the kerning no longer spaces moved: the drawing has changed.
  if (!firstStep) doc.SetModified(TRUE);
}

void StoreKerningPair(SDoc& doc, CDC* dc) {
  if (!doc.FindTextInEditMode()) return;
  for (SElem* e : doc.m_elements) {
    if (e->m_erased) continue;
    if (ETextLine* text = e->GetTextLine()) text->SetVlmKerning(dc);
  }
}

}  // namespace fonts
