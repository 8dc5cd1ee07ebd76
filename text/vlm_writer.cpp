// Writing VLM fonts for the font maker: replacing a glyph (and its width),
// and setting or clearing kerning. A glyph replacement writes the new font
// and index files beside the old ones and puts them in place only when both
// are complete; the old files stay untouched when anything fails.
#include <cstring>
#include <fstream>
#include <system_error>

#include "document/fonts.h"
#include "path/path.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/vlm_font.h"

namespace fs = std::filesystem;

namespace {

constexpr UINT kIdsCannotOpen = 2443;

void CannotOpen(const CString& path) { AfxMessageBox(LoadStringId(kIdsCannotOpen) + "  " + path, MB_OK); }

// Resolves the name as WriteReplacing does, so the file read here is the one replaced later. The
// size limit is checked before the buffer is sized. An empty file counts as read, which is why
// callers test the font for its four header bytes themselves.
bool ReadAll(const CString& path, std::vector<std::uint8_t>& out) {
  std::error_code ec;
  const fs::path p = CDocFonts::VectorFontFile(path);
  if (!fs::is_regular_file(p, ec)) return false;
  const auto size = fs::file_size(p, ec);
  if (ec || size > vlm::kMaxFontBytes) return false;
  std::ifstream in(p, std::ios::binary);
  if (!in) return false;
  out.resize(static_cast<std::size_t>(size));
  return size == 0 || static_cast<bool>(in.read(reinterpret_cast<char*>(out.data()), static_cast<std::streamsize>(size)));
}

// Little-endian and signed: bytes 30 75 (hex) give 30000, 18 FC give -1000. A word that is not
// wholly inside the data reads as 0.
std::int16_t WordAt(const std::vector<std::uint8_t>& d, std::size_t byte) {
  return byte + 2 <= d.size() ? static_cast<std::int16_t>(d[byte] | (d[byte + 1] << 8)) : 0;
}

// A word that would not fit wholly is dropped, so the buffer never grows and a short font keeps
// its length.
void PutWord(std::vector<std::uint8_t>& d, std::size_t byte, std::int16_t v) {
  if (byte + 2 > d.size()) return;
  d[byte] = static_cast<std::uint8_t>(v & 0xFF);
  d[byte + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
}

int AbsWord(std::int16_t w) { return std::abs(static_cast<int>(w)); }

// Writes the bytes beside the target and renames them over it.
bool WriteReplacing(const CString& target, const std::vector<std::uint8_t>& bytes) {
  try {
    WriteFileAtomically(CDocFonts::VectorFontFile(target), [&](CFile& f) {
      if (!bytes.empty()) f.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    });
    return true;
  } catch (const CException&) {
    return false;
  }
}

}  // namespace

// Writes the paths from `from` up to but not including `to`; -1 stands for the first path and for
// the end. Returns words, not bytes: a move followed by a line gives 6. ReplaceVlmGlyph shifts the
// index by this count, so everything written has to pass through `word`.
int ETextLine::WriteVlmGlyph(CFile& file, const PathArray& paths, int from, int to) {
  if (from == -1) from = 0;
  if (to == -1) to = paths.GetSize();
  int n = 0;
  auto word = [&](int v) {
    const auto w = static_cast<std::int16_t>(v);
    file.Write(&w, 2);
    ++n;
  };
  for (int i = from; i < to && i < paths.GetSize(); ++i) {
    const EPath& p = paths[i];
    std::size_t cursor = 0;
    const std::size_t count = p.m_points.size();
    for (int kind : p.m_kinds) {
      switch (kind) {
        case kNodeMove:
        case kNodeLine:
          if (cursor < count) {
            word(kind == kNodeMove ? 30000 : 31000);
            word(p.m_points[cursor].x);
            word(p.m_points[cursor].y);
          }
          // The cursor moves on even when the points ran out, so later kinds are not given points
          // that belong to earlier ones.
          cursor += 1;
          break;
        case kNodeBezier:
          if (cursor + 3 <= count) {
            word(32000);
            for (std::size_t k = 0; k < 3; ++k) {
              word(p.m_points[cursor + k].x);
              word(p.m_points[cursor + k].y);
            }
          }
          cursor += 3;
          break;
        case kNodeQuadratic:
          // The readers understand quadratic curves as command 28000.
          if (cursor + 2 <= count) {
            word(28000);
            for (std::size_t k = 0; k < 2; ++k) {
              word(p.m_points[cursor + k].x);
              word(p.m_points[cursor + k].y);
            }
          }
          cursor += 2;
          break;
        default:
          // Arcs have no glyph command: their points are passed over.
          cursor += static_cast<std::size_t>(NodePointCount(kind));
          break;
      }
    }
  }
  return n;
}

// Joins three pieces in memory: the old bytes before the glyph, the new glyph, and the old bytes
// after it, then shifts the index entries to match. Returns 1 only when both files were replaced.
// The open font is dropped first, even when the call then fails.
int ETextLine::ReplaceVlmGlyph(const CString& fontPath, BYTE code, const PathArray* paths) {
  vlm::OpenFont& f = vlm::Font();
  f.firstCode = 33;
  f.lastCode = 155;
  vlm::Close();
  vlm::ReleaseTables();
  f.path.Empty();
  if (!paths || paths->IsEmpty()) return 0;
  std::vector<std::uint8_t> font;
  if (!ReadAll(fontPath, font) || font.size() < 4) {
    CannotOpen(fontPath);
    return 0;
  }
  const int first = AbsWord(WordAt(font, 0)), last = AbsWord(WordAt(font, 2));
  f.firstCode = first;
  f.lastCode = last;
  const int count = last - first + 1;
  if (count <= 0 || code < first || code > last) return 0;
  const CString indexPath = GetVlmIndexPath(fontPath);
  std::vector<std::uint8_t> index;
  if (!ReadAll(indexPath, index)) {
    CannotOpen(indexPath);
    return 0;
  }
  std::vector<std::int32_t> offsets(static_cast<std::size_t>(count), -1);
  for (int i = 0; i < count && 4 * static_cast<std::size_t>(i) + 4 <= index.size(); ++i)
    std::memcpy(&offsets[static_cast<std::size_t>(i)], &index[4 * static_cast<std::size_t>(i)], 4);
  const long long fileWords = static_cast<long long>(font.size() / 2);
  const int ci = code - first;
  long long B = offsets[static_cast<std::size_t>(ci)];
  if (B < 0) B = offsets[0];
  // Offsets count 16-bit words, and a glyph ends where the next code's begins. When the next entry
  // is missing (-1), the clamp below raises `end` to B, so nothing is cut out and the new glyph is
  // inserted at B.
  long long end = code == last ? fileWords : offsets[static_cast<std::size_t>(ci) + 1];
  // A damaged index cannot make the copy leave the file.
  B = std::clamp<long long>(B, 0, fileWords);
  end = std::clamp<long long>(end, B, fileWords);
  // The glyph words and the width of the letter.
  CMemFile glyph;
  const int n = WriteVlmGlyph(glyph, *paths, -1, -1);
  CRect bounds;
  bool any = false;
  for (int i = 0; i < paths->GetSize(); ++i) {
    CRect b;
    (*paths)[i].GetBounds(&b, FALSE);
    if (!any) {
      bounds = b;
      any = true;
    } else {
      bounds.UnionRect(bounds, b);
    }
  }
  std::vector<std::uint8_t> out(font.begin(), font.begin() + static_cast<std::ptrdiff_t>(2 * B));
  // The width table follows the two header words: with first code 33, 'A' (65) has ci 32 and its
  // width at byte 68.
  PutWord(out, 4 + 2 * static_cast<std::size_t>(ci), static_cast<std::int16_t>(bounds.right - bounds.left));
  out.insert(out.end(), glyph.Data().begin(), glyph.Data().end());
  out.insert(out.end(), font.begin() + static_cast<std::ptrdiff_t>(2 * end), font.end());
  // Example: an old glyph from word 4000 to 4060 replaced by 80 words gives 20, so a glyph that
  // began at 4060 now begins at 4080.
  const long long delta = B + n - end;
  // A short index grows to one entry per code, with -1 for those it lacked; bytes beyond the last
  // code's entry are kept.
  std::vector<std::uint8_t> newIndex(index.size() < 4 * static_cast<std::size_t>(count) ? 4 * static_cast<std::size_t>(count)
                                                                                      : index.size());
  std::copy(index.begin(), index.end(), newIndex.begin());
  for (int i = 0; i < count; ++i) {
    std::int32_t v = offsets[static_cast<std::size_t>(i)];
    // Glyphs stored after the old one move; so do the codes after this one
    // that shared its place, which an empty old glyph gives them.
    if (v > B || (i > ci && v >= 0 && v == B)) v = static_cast<std::int32_t>(v + delta);
    std::memcpy(&newIndex[4 * static_cast<std::size_t>(i)], &v, 4);
  }
  // The index goes first: a failure here returns with the font file still untouched.
  if (!WriteReplacing(indexPath, newIndex)) {
    CannotOpen(indexPath);
    return 0;
  }
  if (!WriteReplacing(fontPath, out)) {
    WriteReplacing(indexPath, index);  // the pair stays as it was
    CannotOpen(fontPath);
    return 0;
  }
  return 1;
}

// Zeroes the kerning table in place. The file keeps its length, so the glyph offsets in the index
// file stay right and that file is not written.
void ETextLine::ClearVlmKerning(const CString& fontPath) {
  vlm::Close();
  vlm::OpenFont& f = vlm::Font();
  std::vector<std::uint8_t> font;
  if (!ReadAll(fontPath, font) || font.size() < 4) {
    CannotOpen(fontPath);
    return;
  }
  f.firstCode = AbsWord(WordAt(font, 0));
  f.lastCode = AbsWord(WordAt(font, 2));
  const int count = f.lastCode - f.firstCode + 1;
  m_openGlyphCount = static_cast<short>(count);
  if (count <= 0) return;
  f.widths.assign(static_cast<std::size_t>(count), 0);
  for (int i = 0; i < count; ++i) f.widths[static_cast<std::size_t>(i)] = WordAt(font, 4 + 2 * static_cast<std::size_t>(i));
  f.kerning.assign(vlm::kKerningEntries, 0);
  const std::size_t base = 4 + 2 * static_cast<std::size_t>(count);
  for (int i = 0; i < vlm::kKerningEntries; ++i) PutWord(font, base + 2 * static_cast<std::size_t>(i), 0);
  f.tablesLoaded = false;
  f.path.Empty();
  if (!WriteReplacing(fontPath, font)) CannotOpen(fontPath);
}

// Takes the kerning of a letter pair from how the first two characters now stand: the difference
// between the measured advance and the actual distance `d` becomes the table entry. Nothing is
// written unless the first is in a vector font, both name the same font, both are scaled uniformly
// and both fold to plain letters.
void ETextLine::SetVlmKerning(CDC* dc) {
  if (GetCount() < 2 || !dc) return;
  CCaractere& a = Char(0);
  CCaractere& b = Char(1);
  if (a.trueType || a.fontName != b.fontName) return;
  if (!a.transform.IsUniformScale() || !b.transform.IsUniformScale()) return;
  const double k = GetPairKerning(a, b, dc);
  const double adv = GetAdvanceWithTabs(a.code, dc, a, TRUE, TRUE);
  const double d = b.transform.m02 - a.transform.m02;
  const double F = GetCharScale(a);
  const double s = m_vlmDivisor;
  if (F == 0) return;
  // The terms in k cancel, leaving (adv - d) / F * s: with adv 600, d 550, F 2, s 10 and k 3 it is
  // 30 + 220 = 250. The cast drops the fraction.
  const int value = static_cast<int>(k * s + ((adv - d) - k * F) / F * s);
  vlm::Close();
  const int L = FoldAccentedCode(static_cast<signed char>(static_cast<unsigned char>(a.code & 0xFF)));
  const int R = FoldAccentedCode(static_cast<signed char>(static_cast<unsigned char>(b.code & 0xFF)));
  auto letter = [](int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(L) || !letter(R)) return;
  // The row is the left letter, the column the right one, 58 of each from 'A' to 'z': 'T' then 'o'
  // gives 19 * 58 + 46 = 1148. The letter test above keeps both parts within 0 to 57.
  const int index = (L - 65) * 58 + (R - 65);
  std::vector<std::uint8_t> font;
  if (!ReadAll(a.fontName, font) || font.size() < 4) return;
  vlm::OpenFont& f = vlm::Font();
  const unsigned first = static_cast<unsigned>(AbsWord(WordAt(font, 0)));
  const unsigned last = static_cast<unsigned>(AbsWord(WordAt(font, 2)));
  f.firstCode = (first < 33 || first > 255) ? 33 : static_cast<int>(first);
  f.lastCode = (last < 151 || last > 255) ? 154 : static_cast<int>(last);
  const int count = f.lastCode - f.firstCode + 1;
  m_openGlyphCount = static_cast<short>(count);
  PutWord(font, 4 + 2 * static_cast<std::size_t>(count) + 2 * static_cast<std::size_t>(index),
          static_cast<std::int16_t>(value));
  f.tablesLoaded = false;
  f.path.Empty();
  WriteReplacing(a.fontName, font);
}
