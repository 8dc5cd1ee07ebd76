// Font signatures: the outlines of the letters and digits of one font,
// normalised for outline matching, written as one file (or one record of a
// package); the TrueType glyph reader that feeds them from installed faces;
// and the identification search over a package.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <fstream>
#include <system_error>

#include "fonts/outline_matching.h"
#include "fonts/signature_package.h"
#include "document/fonts.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/file.h"
#include "platform/message.h"

namespace fonts {

namespace fs = std::filesystem;

namespace {

// Windows-1252 codes 128 to 159 (0: unassigned).
constexpr unsigned kHigh[32] = {0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0, 0x017D, 0, 0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013,
                                0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Codes outside 128 to 159 are passed through, because Windows-1252 and Unicode agree there. 128
// gives 0x20AC, while an unassigned code such as 129 gives 0.
unsigned Unicode(unsigned char code) {
  if (code >= 128 && code < 160) return kHigh[code - 128];
  return code;
}

// The outline being converted: points kept, the contour's start and count.
struct OutlineState {
  // Both vectors belong to the caller and are only appended to here; counts gets its entry when a
  // contour closes, not when it opens.
  std::vector<CPoint>* points = nullptr;
  std::vector<int>* counts = nullptr;
  double scale = 1;
  bool open = false;
  // current is the exact end of the last segment and the first control point of the next curve;
  // lastKept is the last point really stored. They differ after a curve, whose end moves current
  // without being stored.
  CPoint start, current, lastKept;
  int count = 0;

  // Font units become the common 10000-unit em: with 2048 units per em, 1024 maps to 5000.
  // Rounding happens here once, so later comparisons are between whole units.
  CPoint Map(const FT_Vector& v) const {
    return CPoint(static_cast<int>(std::lround(static_cast<double>(v.x) * scale)),
                  static_cast<int>(std::lround(static_cast<double>(v.y) * scale)));
  }
  // Every stored point must come through here, or count and lastKept no longer match the points
  // vector.
  void Append(const CPoint& p) {
    points->push_back(p);
    lastKept = p;
    ++count;
  }
  // FreeType has no callback for the end of a contour, so this runs at the next move and once more
  // after the decomposition. The open flag makes a call without an open contour do nothing.
  void CloseContour() {
    if (!open) return;
    // The contour ends on its start point.
    if (points->empty() || points->back() != start) Append(start);
    counts->push_back(count);
    open = false;
  }
};

// The previous contour must be closed before start and count are overwritten, since closing needs
// both. Returning 0, here and in the other callbacks, tells FreeType to go on.
int OnMove(const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineState*>(user);
  s->CloseContour();
  s->open = true;
  s->count = 0;
  s->start = s->current = s->Map(*to);
  s->Append(s->start);
  return 0;
}

int OnLine(const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineState*>(user);
  s->current = s->Map(*to);
  s->Append(s->current);
  return 0;
}

int OnConic(const FT_Vector* control, const FT_Vector* to, void* user) {
  auto* s = static_cast<OutlineState*>(user);
  CPoint ctrl[3] = {s->current, s->Map(*control), s->Map(*to)};
  CPoint samples[30];
  SCalcul::EvalBezierPoints(ctrl, 3, samples, 15);
  // A sample is kept only if its horizontal and vertical distances from the last kept point add up
  // to more than 10. From (100, 100), (106, 104) gives 10 and is dropped, (106, 105) gives 11 and
  // is kept. Small curves thus add few points or none.
  for (int k = 1; k <= 13; ++k)
    if (std::abs(samples[k].x - s->lastKept.x) + std::abs(samples[k].y - s->lastKept.y) > 10) s->Append(samples[k]);
  // The unrounded-off chain of curves depends on this: the next segment starts at the curve's true
  // end, whichever samples were kept.
  s->current = ctrl[2];
  return 0;
}

int OnCubic(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
  // Faces with cubic outlines are not listed; a stray one is taken point by
  // point as its control polygon's samples.
  auto* s = static_cast<OutlineState*>(user);
  CPoint ctrl[4] = {s->current, s->Map(*c1), s->Map(*c2), s->Map(*to)};
  CPoint samples[30];
  SCalcul::EvalBezierPoints(ctrl, 4, samples, 15);
  for (int k = 1; k <= 13; ++k)
    if (std::abs(samples[k].x - s->lastKept.x) + std::abs(samples[k].y - s->lastKept.y) > 10) s->Append(samples[k]);
  s->current = ctrl[3];
  return 0;
}

// Low byte first, whatever the machine's byte order; -2 becomes FE FF. Values outside the signed
// 16-bit range lose their high bits, so callers must limit them first.
void Put16(std::vector<std::uint8_t>& out, int v) {
  const auto u = static_cast<std::uint16_t>(static_cast<std::int16_t>(v));
  out.push_back(static_cast<std::uint8_t>(u & 0xFF));
  out.push_back(static_cast<std::uint8_t>(u >> 8));
}

// Same byte order as Put16, in four bytes. An area of -1, stored as -10000, becomes F0 D8 FF FF.
void Put32(std::vector<std::uint8_t>& out, std::int64_t v) {
  const auto u = static_cast<std::uint32_t>(static_cast<std::int32_t>(v));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF));
}

// On a short read v is left untouched and the stream is in a failed state; callers must test the
// result before using v.
bool Get16(std::istream& in, std::int16_t& v) {
  unsigned char b[2];
  if (!in.read(reinterpret_cast<char*>(b), 2)) return false;
  v = static_cast<std::int16_t>(b[0] | (b[1] << 8));
  return true;
}

bool Get32(std::istream& in, std::int32_t& v) {
  unsigned char b[4];
  if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
  v = static_cast<std::int32_t>(static_cast<std::uint32_t>(b[0]) | (static_cast<std::uint32_t>(b[1]) << 8) |
                                (static_cast<std::uint32_t>(b[2]) << 16) | (static_cast<std::uint32_t>(b[3]) << 24));
  return true;
}

// Turns a CException from the file layer into false, so that callers can show their own message.
// Other exception types pass through.
bool WriteBytesAtomically(const fs::path& out, const std::vector<std::uint8_t>& bytes) {
  try {
    WriteFileAtomically(out, [&](CFile& file) { file.Write(bytes.data(), static_cast<UINT>(bytes.size())); });
  } catch (const CException&) {
    return false;
  }
  return true;
}

}  // namespace

// Returns 1 on success and -1 on failure, with both vectors empty on failure. A character the face
// lacks is a success with no contours, so the result alone does not tell whether there is anything
// to draw.
double MatchingPolygone::ReadTrueTypeGlyph(const std::string& facePath, int faceIndex, std::vector<CPoint>& points,
                                           unsigned char character, std::vector<int>& counts) {
  points.clear();
  counts.clear();
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library)) return -1;
  FT_Face face = nullptr;
  double result = -1;
  // FreeType calls return 0 on success, hence the negations. The em size must be positive because
  // the scale below divides by it.
  if (!FT_New_Face(library, facePath.c_str(), faceIndex, &face) && FT_IS_SCALABLE(face) && face->units_per_EM > 0) {
    const FT_UInt glyph = FT_Get_Char_Index(face, Unicode(character));
    if (glyph == 0) {
      result = 1;  // no outline for the character: no contour
    } else if (!FT_Load_Glyph(face, glyph, FT_LOAD_NO_SCALE) && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
      const FT_Outline& outline = face->glyph->outline;
      // The outline's size as the system's native record format would hold
      // it: a header per contour and a point record per point.
      const long size = 16L * outline.n_contours + 12L * outline.n_points;
      if (size <= kOutlineLimit) {
        OutlineState state;
        state.points = &points;
        state.counts = &counts;
        // The glyph was loaded with FT_LOAD_NO_SCALE, so its coordinates are in font units and
        // this is the only scaling applied.
        state.scale = 10000.0 / face->units_per_EM;
        FT_Outline_Funcs funcs{OnMove, OnLine, OnConic, OnCubic, 0, 0};
        // The copy is shallow and still points into the glyph slot, so it must be used before the
        // face is released.
        FT_Outline copy = outline;
        FT_Outline_Decompose(&copy, &funcs, &state);
        // The last contour has no following move to close it; without this call its count would be
        // missing and its points would belong to no contour.
        state.CloseContour();
        result = 1;
      }
    }
  }
  if (face) FT_Done_Face(face);
  FT_Done_FreeType(library);
  if (result < 0) {
    points.clear();
    counts.clear();
  }
  return result;
}

// Takes what stands between "Police=" and the next comma: "Police=ROMAN.VLM,Prix=$20" gives
// "ROMAN.VLM". Without the key the result is empty; without a comma it runs to the end. A name
// containing a comma is cut there.
CString MatchingPolygone::FontNameOfText(const std::string& text) {
  const std::size_t at = text.find("Police=");
  if (at == std::string::npos) return {};
  const std::size_t start = at + 7;
  const std::size_t comma = text.find(',', start);
  return CString(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
}

// Cuts the flat point list into one path per count, in order. The counts must therefore follow the
// points exactly, as each contour starts where the one before ended.
std::vector<std::unique_ptr<EPath>> MatchingPolygone::ContoursToPaths(const std::vector<CPoint>& points,
                                                                      const std::vector<int>& counts) {
  std::vector<std::unique_ptr<EPath>> paths;
  std::size_t first = 0;
  CRect all;
  for (int count : counts) {
    // A count that is not positive or runs past the points yields no path. The start still
    // advances by a positive count, but never moves backwards for a negative one.
    if (count <= 0 || first + static_cast<std::size_t>(count) > points.size()) {
      first += static_cast<std::size_t>(std::max(count, 0));
      continue;
    }
    auto path = std::make_unique<EPath>();
    for (int k = 0; k < count; ++k) {
      path->m_kinds.push_back(k == 0 ? kNodeMove : kNodeLine);
      path->m_points.push_back(points[first + static_cast<std::size_t>(k)]);
    }
    first += static_cast<std::size_t>(count);
    path->RecalcBounds(1);
    path->SnapStartToEnd();
    path->RecalcBounds(1);
    CRect b;
    path->GetBounds(&b, FALSE);
    b.NormalizeRect();
    // The union starts from the first box rather than from the default rectangle, so it covers
    // just the contours.
    if (paths.empty())
      all = b;
    else
      all |= b;
    paths.push_back(std::move(path));
  }
  if (paths.empty()) return paths;
  const int height = all.bottom - all.top, width = all.right - all.left;
  if (height > 32000 || width > 32000) {
    // All paths share one origin and one factor, so holes keep their place inside their letters. A
    // glyph 40000 high and 30000 wide gets factor 0.5 and becomes 20000 by 15000, which suits the
    // 16-bit coordinates of the signature.
    const double factor = 20000.0 / (height > width ? height : width);
    for (auto& p : paths) {
      p->Scale(all.left, all.top, factor, FALSE);
      p->RecalcBounds(1);
    }
  }
  return paths;
}

void MatchingPolygone::MergePathSegments(std::vector<std::unique_ptr<EPath>>& paths) {
  for (auto& p : paths) {
    // The tolerance is passed by address, so it is set afresh for each path; a change made during
    // one call cannot reach the next path.
    int tolerance = 5;
    p->MergeShortSegments(&tolerance, 0, 0);
  }
}

// Reorders the paths and fills kinds in step with them, 1 for outer and 0 for hole. With 0 outer,
// 1 hole, 2 outer and 3 hole, the order grows from 0 to 1 0, then 2 1 0, then 2 1 3 0: path 0
// always ends up last.
void MatchingPolygone::OrderContours(std::vector<std::unique_ptr<EPath>>& paths, std::vector<std::uint8_t>& kinds) {
  std::vector<EPath*> raw;
  for (auto& p : paths) raw.push_back(p.get());
  // All flags are worked out before any path is moved, because each test looks at the whole set.
  std::vector<std::uint8_t> outer(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i)
    outer[i] = paths[i]->IsOuterContour(raw, static_cast<int>(i)) ? 1 : 0;
  // Path 0 first; a later outer contour goes to the front, a later hole just
  // before the last one.
  std::vector<std::size_t> order;
  if (!paths.empty()) order.push_back(0);
  for (std::size_t i = 1; i < paths.size(); ++i) {
    if (outer[i])
      order.insert(order.begin(), i);
    else
      order.insert(order.end() - 1, i);
  }
  std::vector<std::unique_ptr<EPath>> sorted;
  kinds.clear();
  for (std::size_t i : order) {
    paths[i]->SetDirection(0);
    kinds.push_back(outer[i]);
    sorted.push_back(std::move(paths[i]));
  }
  paths = std::move(sorted);
}

// Measures from first to the end of the vector, so it must be called before the next contour's
// points are added. Returns -1 for a start outside the vector or a perimeter of 100 or less.
double MatchingPolygone::ContourArea(const std::vector<CPoint>& points, int first) {
  if (first < 0 || static_cast<std::size_t>(first) >= points.size()) return -1;
  double perimeter = 0;
  for (std::size_t k = static_cast<std::size_t>(first) + 1; k < points.size(); ++k) {
    const double dx = static_cast<double>(points[k].x) - points[k - 1].x;
    const double dy = static_cast<double>(points[k].y) - points[k - 1].y;
    perimeter += std::sqrt(dx * dx + dy * dy);
  }
  if (perimeter <= 100) return -1;
  // Measured at a perimeter of 30 inches in square inches, whatever unit the
  // screen shows: the same figure when written and when searched.
  const double f = 300000.0 / perimeter;
  double twice = 0;
  const std::size_t n = points.size() - static_cast<std::size_t>(first);
  // The index wraps so that the last point joins the first. For a contour that already ends on its
  // start this term is zero.
  for (std::size_t k = 0; k < n; ++k) {
    const CPoint& a = points[static_cast<std::size_t>(first) + k];
    const CPoint& b = points[static_cast<std::size_t>(first) + (k + 1) % n];
    twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return std::fabs(twice) / 2 * f * f / 1e8;
}

// Builds the whole signature in memory: character count, characters, text length, text, one 32-bit
// offset per character, then the records. ReadSignatureCharacter walks the same layout, so the two
// must change together.
std::vector<std::uint8_t> MatchingPolygone::MakeSignature(const CString& name, const GlyphReader& reader) {
  m_characters = kSignatureCharacters;
  const std::string chars = m_characters.GetString();
  const int L = static_cast<int>(chars.size());
  std::vector<std::uint8_t> head;
  Put16(head, L);
  head.insert(head.end(), chars.begin(), chars.end());
  const std::string text =
      "Revendeur=VELMORA, Police=" + std::string(name.GetString()) + ",Prix=$20 , Web=" + kWebHost;
  Put16(head, static_cast<int>(text.size()));
  head.insert(head.end(), text.begin(), text.end());

  std::vector<std::uint8_t> records;
  // Each offset is counted from the end of its own table entry. With L = 3 the first is 8: after
  // reading 4 of the 12 table bytes, skipping 8 lands on the first record.
  std::int64_t running = 4LL * L - 4;
  bool warned = false;
  for (char c : chars) {
    std::vector<CPoint> glyph;
    std::vector<int> glyphCounts;
    // If the reader gives no contours, a record with a zero count is still written, so the table
    // keeps one entry per character.
    reader(static_cast<unsigned char>(c), glyph, glyphCounts);
    auto paths = ContoursToPaths(glyph, glyphCounts);
    MergePathSegments(paths);
    std::vector<std::uint8_t> kinds;
    if (paths.size() > 1) {
      OrderContours(paths, kinds);
    } else if (paths.size() == 1) {
      paths[0]->SetDirection(0);
      kinds.assign(1, 1);
    }
    std::vector<std::uint8_t> headers;
    std::vector<std::uint8_t> pointBytes;
    std::vector<CPoint> charPoints;
    int n = 0, P = 0;
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EPath& p = *paths[i];
      bool polyline = true;
      for (std::size_t k = 1; k < p.m_kinds.size(); ++k) polyline = polyline && p.m_kinds[k] == kNodeLine;
      // Only points are stored, not node kinds, so curves must be flattened before m_points is
      // read.
      if (!polyline) p.ConvertToPolyline(1.0);
      const std::vector<CPoint>& pts = p.m_points;
      if (pts.empty()) continue;
      if (pts.size() > 32000 && !warned) {
        AfxMessageBox(kStrTooManySignaturePoints, MB_OK);
        warned = true;
      }
      // The count is stored in 16 signed bits, so a longer contour is cut at 32000 points; the
      // message above appears at most once per signature.
      const int count = static_cast<int>(std::min<std::size_t>(pts.size(), 32000));
      int minX = INT_MAX, maxX = INT_MIN, minY = INT_MAX, maxY = INT_MIN;
      const int firstOfContour = static_cast<int>(charPoints.size());
      for (int k = 0; k < count; ++k) {
        // Points are narrowed before the bounds and area are taken, so the header describes the
        // coordinates as stored.
        const CPoint q(static_cast<std::int16_t>(pts[static_cast<std::size_t>(k)].x),
                       static_cast<std::int16_t>(pts[static_cast<std::size_t>(k)].y));
        minX = std::min(minX, q.x);
        maxX = std::max(maxX, q.x);
        minY = std::min(minY, q.y);
        maxY = std::max(maxY, q.y);
        charPoints.push_back(q);
        Put16(pointBytes, q.x);
        Put16(pointBytes, q.y);
      }
      const double area = ContourArea(charPoints, firstOfContour);
      // Indexed by i, not n: skipped empty paths would otherwise shift the kinds against their
      // contours.
      headers.push_back(i < kinds.size() ? kinds[i] : 1);
      // Stored in ten-thousandths with the rest cut off: 56.25 becomes 562500, and the -1 of a
      // tiny contour becomes -10000.
      Put32(headers, static_cast<std::int64_t>(area * 10000));
      Put16(headers, minY);
      Put16(headers, maxY);
      Put16(headers, minX);
      Put16(headers, maxX);
      Put16(headers, count);
      ++n;
      P += count;
    }
    Put32(head, running);
    // A record takes 2 bytes for its contour count, 15 per contour header and 4 per point; 4 is
    // taken off because the next table entry lies 4 bytes further on. One contour of 5 points
    // takes 37 bytes and adds 33.
    running += 15LL * n + 4LL * P - 2;
    Put16(records, n);
    records.insert(records.end(), headers.begin(), headers.end());
    records.insert(records.end(), pointBytes.begin(), pointBytes.end());
  }
  // The records may join only now, when the offset table in head is complete.
  head.insert(head.end(), records.begin(), records.end());
  return head;
}

// The extension is added to the full file name, so ROMAN.VLM gives ROMAN.VLM.OPT in the folder.
bool MatchingPolygone::WriteSignatureFile(const CString& fontPath, const fs::path& folder) {
  const fs::path font = CDocFonts::VectorFontFile(fontPath);
  const std::string file = font.filename().string();
  const CString name = CString::FromUtf8(file);
  const std::vector<std::uint8_t> bytes = MakeSignature(
      name, [&](unsigned char c, std::vector<CPoint>& p, std::vector<int>& n) { ReadVlmGlyph(p, n, fontPath, c); });
  if (!WriteBytesAtomically(folder / (file + ".OPT"), bytes)) {
    AfxMessageBox(kStrSignatureNotWritten, MB_OK);
    return false;
  }
  return true;
}

// Returns how many signatures were written; a font that fails is not counted and the rest still
// follow. A folder that cannot be listed gives 0.
int MatchingPolygone::WriteFolderSignatures(const fs::path& folder, const fs::path& out) {
  std::vector<fs::path> fonts;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    std::string upper = entry.path().filename().string();
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    auto ends = [&](const std::string& tail) {
      return upper.size() >= tail.size() && upper.compare(upper.size() - tail.size(), tail.size(), tail) == 0;
    };
    // Names are compared in capitals, so romanind.vlm is left out just like ROMANIND.VLM.
    if (!entry.is_regular_file(ec) || !ends(".VLM") || ends("IND.VLM") || ends("EIN.VLM")) continue;
    fonts.push_back(entry.path());
  }
  // Directory order is unspecified; sorting makes the order of work repeatable.
  std::sort(fonts.begin(), fonts.end());
  int written = 0;
  for (const fs::path& f : fonts) {
    MatchingPolygone m;
    if (m.WriteSignatureFile(CString::FromUtf8(f.string()), out)) ++written;
  }
  return written;
}

// Here out is the full path of the file to write, not a folder as in WriteSignatureFile.
bool MatchingPolygone::WriteTrueTypeSignatureFile(const std::string& facePath, int faceIndex, const CString& name,
                                                  const fs::path& out) {
  const std::vector<std::uint8_t> bytes =
      MakeSignature(name, [&](unsigned char c, std::vector<CPoint>& p, std::vector<int>& n) {
        ReadTrueTypeGlyph(facePath, faceIndex, p, c, n);
      });
  if (!WriteBytesAtomically(out, bytes)) {
    AfxMessageBox(kStrSignatureNotWritten, MB_OK);
    return false;
  }
  return true;
}

// Finds one character's record and fills the three vectors, which are meaningful only when it
// returns true: a late failure can leave counts and kinds partly filled.
bool MatchingPolygone::ReadSignatureCharacter(std::istream& file, int recordOffset, int expectedContours,
                                              char character, std::vector<CPoint>& points, std::vector<int>& counts,
                                              std::vector<std::uint8_t>& kinds, bool checkArea) {
  points.clear();
  counts.clear();
  kinds.clear();
  if (recordOffset < 0) return false;
  // An earlier read may have left the stream failed, and seekg would then do nothing.
  file.clear();
  file.seekg(recordOffset);
  const CListeFontFile::SignatureHead head = CListeFontFile::ReadSignatureHead(file, 1, SHRT_MAX, 0, SHRT_MAX);
  if (!head.ok) return false;
  const std::size_t k = head.characters.find(character);
  if (k == std::string::npos) return false;
  // The head has been read up to the offset table, so this goes to the k-th entry. The skip read
  // there counts from the end of that entry, hence the second relative seek.
  file.seekg(static_cast<std::streamoff>(4 * k), std::ios::cur);
  std::int32_t skip = 0;
  if (!Get32(file, skip) || skip < 0) return false;
  file.seekg(skip, std::ios::cur);
  std::int16_t n = 0;
  if (!file || !Get16(file, n) || n < 0) return false;
  // An expected count of -1 accepts any number of contours.
  if (expectedContours != -1 && n != expectedContours) return false;
  long long areaSum = 0;
  int total = 0;
  for (int c = 0; c < n; ++c) {
    char kind = 0;
    std::int32_t area = 0;
    std::int16_t bound = 0, count = 0;
    if (!file.get(kind) || !Get32(file, area)) return false;
    // The four bounds are read only to get past them.
    for (int b = 0; b < 4; ++b)
      if (!Get16(file, bound)) return false;
    if (!Get16(file, count) || count > 3999 || count < 0) return false;
    kinds.push_back(static_cast<std::uint8_t>(kind));
    counts.push_back(count);
    areaSum += area;
    total += count;
    // Checked inside the loop, so an oversized record is refused before its points are allocated.
    if (total >= 8000) return false;
  }
  // Both sums are compared in the stored units of ten-thousandths. This check comes before the
  // points are read, so unlikely fonts cost little.
  if (checkArea && std::fabs(static_cast<double>(m_areaTotal) - static_cast<double>(areaSum)) > m_areaTolerance)
    return false;
  if (total == 0 || total >= 8000) return false;
  std::vector<unsigned char> bytes(static_cast<std::size_t>(total) * 4);
  if (!file.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return false;
  points.reserve(static_cast<std::size_t>(total));
  for (int i = 0; i < total; ++i) {
    const unsigned char* b = &bytes[static_cast<std::size_t>(i) * 4];
    points.emplace_back(static_cast<std::int16_t>(b[0] | (b[1] << 8)), static_cast<std::int16_t>(b[2] | (b[3] << 8)));
  }
  return true;
}

// With two or more results it refines them; with none or one it searches the whole package again.
// Returns true even if nothing matched.
bool MatchingPolygone::SearchPackage(int shapeCount, char letter, std::vector<ListeFonte>& results,
                                     CListeFontFile& package, SearchProgress* progress) {
  std::vector<CString> names;
  package.ListNames(names);
  std::vector<CPoint> points;
  std::vector<int> counts;
  std::vector<std::uint8_t> kinds;
  const bool checkArea = m_allClosed != 0;
  if (results.size() > 1) {
    // A refinement: every kept font is scored again with this letter and
    // keeps the mean of both scores.
    if (progress) progress->Begin(static_cast<int>(results.size()));
    std::vector<ListeFonte> refined;
    for (const ListeFonte& r : results) {
      if (progress) progress->Step();
      if (ReadSignatureCharacter(package.File(), r.offset, shapeCount, letter, points, counts, kinds, checkArea) &&
          !points.empty()) {
        const double s = ScoreContoursByKind(points, counts, shapeCount, kinds);
        // The newest letter weighs as much as all earlier ones together: scores 40, 60 and 80 give
        // 50, then 65. Fonts that fail the read for this letter drop out of the list.
        refined.emplace_back(r.name, (s + r.score) / 2, r.offset);
        ++m_scoredCount;
      }
    }
    results = std::move(refined);
  } else {
    // A search from the whole package starts from an empty list.
    results.clear();
    if (progress) progress->Begin(static_cast<int>(names.size()));
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (progress) progress->Step();
      const int offset = package.GetRecordOffset(static_cast<int>(i));
      if (ReadSignatureCharacter(package.File(), offset, shapeCount, letter, points, counts, kinds, checkArea) &&
          !points.empty()) {
        const double s = ScoreContoursByKind(points, counts, shapeCount, kinds);
        // The record offset is kept with the result, so a refinement can go straight to the font
        // without looking it up by index.
        results.emplace_back(names[i], s, offset);
        ++m_scoredCount;
      }
    }
  }
  if (progress) progress->End();
  return true;
}

}  // namespace fonts
