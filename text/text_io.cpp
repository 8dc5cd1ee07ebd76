// The text's record in OVN documents (every format level) and its tagged
// attribute block for copy and paste.
#include <cmath>
#include <cstring>
#include <memory>

#include "color/block_io.h"
#include "document/fonts.h"
#include "elements/format_level.h"
#include "path/path.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"
#include "text/text_line.h"
#include "text/vlm_font.h"

namespace {

constexpr UINT kIdsFontReplaced = 2495;
// Smallest possible character record (levels below 100, no outline path).
constexpr std::size_t kMinCharBytes = 300;

// The levels at which StoreRecord writes a text. LoadRecord accepts the older levels 0 to 7 as
// well, so this list must not be used to decide what can be read.
bool IsTextLevel(int L) { return L == 71 || L == 72 || L == 80 || L == 90 || (L >= 100 && L <= 107); }

// Throws and does not come back, so the checks that call it need no return behind them.
void Damaged() { AfxThrowArchiveException(CArchiveException::badIndex); }

// Reads exactly 32 bits, the width that StoreRecord writes with its casts. The same holds for the
// doubles and bytes below: one read of another width would shift all that follows in the record.
int ReadInt(CArchive& ar) {
  std::int32_t v = 0;
  ar >> v;
  return v;
}
double ReadDouble(CArchive& ar) {
  double v = 0;
  ar >> v;
  return v;
}
BYTE ReadByte(CArchive& ar) {
  BYTE v = 0;
  ar >> v;
  return v;
}

// Fields 19 to 22: absolute height and four ints, eight bytes, the face-name
// length (always 32) and the face name.
void WriteLogFont(CArchive& ar, const LOGFONTA& lf) {
  // The sign of the height is lost here: -40 is written as 40 and read back as 40. The attribute
  // block stores the whole structure instead and keeps the sign.
  ar << static_cast<std::int32_t>(lf.lfHeight < 0 ? -lf.lfHeight : lf.lfHeight) << static_cast<std::int32_t>(lf.lfWidth)
     << static_cast<std::int32_t>(lf.lfEscapement) << static_cast<std::int32_t>(lf.lfOrientation)
     << static_cast<std::int32_t>(lf.lfWeight);
  ar << lf.lfItalic << lf.lfUnderline << lf.lfStrikeOut << lf.lfCharSet << lf.lfOutPrecision << lf.lfClipPrecision
     << lf.lfQuality << lf.lfPitchAndFamily;
  ar << static_cast<std::int32_t>(32);
  ar.Write(lf.lfFaceName, 32);
}

// A face-name length other than 32 is a damaged record when strict; the old
// layouts take lengths up to 32.
void ReadLogFont(CArchive& ar, LOGFONTA& lf, bool strict) {
  lf.lfHeight = ReadInt(ar);
  lf.lfWidth = ReadInt(ar);
  lf.lfEscapement = ReadInt(ar);
  lf.lfOrientation = ReadInt(ar);
  lf.lfWeight = ReadInt(ar);
  lf.lfItalic = ReadByte(ar);
  lf.lfUnderline = ReadByte(ar);
  lf.lfStrikeOut = ReadByte(ar);
  lf.lfCharSet = ReadByte(ar);
  lf.lfOutPrecision = ReadByte(ar);
  lf.lfClipPrecision = ReadByte(ar);
  lf.lfQuality = ReadByte(ar);
  lf.lfPitchAndFamily = ReadByte(ar);
  const int n = ReadInt(ar);
  if (strict ? n != 32 : (n < 0 || n > 32)) Damaged();
  std::memset(lf.lfFaceName, 0, sizeof lf.lfFaceName);
  // Only as many bytes as the length says are taken from the archive. The name was zeroed before,
  // so a short one is already terminated; the line after this ends a full 32-byte one at 31
  // characters.
  ar.EnsureRead(lf.lfFaceName, static_cast<std::size_t>(n));
  lf.lfFaceName[31] = 0;
}

// A character no coordinate can hold is a damaged record: the transform must
// be finite and keep the character within the document's integer range, and
// the box must leave room for the growth that bounds give it.
void CheckPlacement(const CCaractere& c) {
  const Matrice& m = c.transform;
  // Finiteness is tested first because a comparison with NaN is false and would let it through.
  // The limit of one thousand million for offsets and box edges stays below the largest 32-bit
  // value of about 2147 million.
  for (double v : {m.m00, m.m01, m.m10, m.m11})
    if (!std::isfinite(v) || std::fabs(v) > 1.0e6) Damaged();
  for (double v : {m.m02, m.m12})
    if (!std::isfinite(v) || std::fabs(v) > 1.0e9) Damaged();
  for (double v : {m.m20, m.m21, m.m22})
    if (!std::isfinite(v)) Damaged();
  for (LONG v : {c.box.left, c.box.top, c.box.right, c.box.bottom})
    if (v < -1000000000 || v > 1000000000) Damaged();
}

CString AfterLastSeparator(const CString& name) { return CDocFonts::FileNamePart(name); }

// A vector-font name from a file: the font folder and a plain file name
// (the name alone when program text cannot hold the folder's letters).
CString VectorFontPath(const CString& stored) {
  const CString name = CDocFonts::SafeFontFileName(stored);
  return CDocFonts::VectorFontName(CDocFonts::VectorFontFolder() / PathFromCString(name));
}

// A name from an old file joined to the font folder; nothing that leaves it.
CString FolderPath(const CString& stored) {
  CString name = AfterLastSeparator(stored);
  // These two names contain no separator and so come through the step above unchanged; emptied,
  // they leave just the folder.
  if (name == "." || name == "..") name.Empty();
  return CDocFonts::VectorFontName(CDocFonts::VectorFontFolder() / PathFromCString(name));
}

// The missing-font road of a TrueType font: the replacement and, the first
// time the name is met, message 2495. False when no font is installed at
// all: the stored font is then kept.
bool ReplaceMissingFont(const CString& storedName, const ENUMLOGFONTEXA& firstInstalled, bool haveFirst,
                        CString& fullName, LOGFONTA& lf) {
  if (!haveFirst) return false;
  // The search starts from the first installed font, so that is the replacement when the
  // substitution leaves the record as it is.
  ENUMLOGFONTEXA record = firstInstalled;
  if (FontServices().FindFontSubstitute(storedName, &record) == 1) {
    CString text = LoadStringId(kIdsFontReplaced);
    text.Replace("Police1", storedName.GetString());
    text.Replace("Police2", record.elfFullName);
    AfxMessageBox(text, MB_OK);
  }
  fullName = CString(record.elfFullName);
  lf = record.elfLogFont;
  return true;
}

// The text goes out as a length and its bytes, without a terminator. ReadBlockString relies on
// that, and an empty string is a lone 0.
void WriteBlockString(BlockWriter& w, const CString& s) {
  w.Int(s.GetLength());
  if (s.GetLength()) w.Raw(s.GetString(), static_cast<UINT>(s.GetLength()));
}

CString ReadBlockString(BlockReader& r) {
  const int n = r.Int();
  // The length is checked against what is left of the block before memory is taken for it, so a
  // damaged length throws instead of asking for a huge string.
  if (n < 0 || static_cast<std::uint64_t>(n) > r.Remaining()) AfxThrowArchiveException(CArchiveException::endOfFile);
  std::string s(static_cast<std::size_t>(n), '\0');
  if (n) r.Raw(s.data(), static_cast<UINT>(n));
  return CString(s);
}

// The scale a reader of a record before level 100 applies to TrueType
// characters: the element font's em over its ascent, as LoadRecord finds it.
double OldRecordScale(ETextLine& text) {
  CDC* dc = ScreenMeasureDC();
  // Works on a copy of the first character dressed in the element's own font, because an old
  // record holds one font for the whole text. The text must not be empty; StoreRecord checks that
  // before calling.
  CCaractere c = text.m_chars.front();
  c.lf = text.m_lf;
  c.trueType = 1;
  c.fontName = text.m_fontName;
  const bool wasSelected = text.m_fontSelected != 0;
  double s = 1.0;
  text.SelectMetricsFont(dc, c, TRUE);
  text.ReadFontMetrics(dc, c, s, TRUE);
  // The font is released only if it was selected here, so a selection the caller had made
  // survives.
  if (text.m_fontSelected && !wasSelected) text.ReleaseFont(dc);
  // The measured value is turned over: 1.25 gives 0.8. A value of 0 counts as 1, here and at the
  // return, because the caller divides by the result.
  s = s != 0 ? 1.0 / s : 1.0;
  // For one value of this profile setting the scale is multiplied by about 0.853. LoadRecord
  // applies the same factor under the same condition, and the two must stay alike or a stored text
  // would change size on reading.
  if (GetProfileString("Setting", "Compagny", "") == "Ville de Tarnel") s = s * 0.87 / 1.02;
  return s == 0 ? 1.0 : s;
}

}  // namespace

// ---------------------------------------------------------------- archive record

void ETextLine::Serialize(CArchive& ar) {
  EShape::Serialize(ar);
  if (ar.IsStoring())
    StoreRecord(ar);
  else
    LoadRecord(ar);
}

void ETextLine::StoreRecord(CArchive& ar) {
  // The order of the writes below is the format itself: LoadRecord reads the same fields in the
  // same order, guarded by the same levels. Any field added or moved here has to change there too,
  // under a level test.
  const int L = g_formatLevel;
  if (!IsTextLevel(L)) return;
  if (L >= 104) {
    ar << m_engraveDepth << static_cast<std::int32_t>(m_engravePasses);
    for (double d : m_effectParams.first) ar << d;
    ar << static_cast<std::int32_t>(m_storedFlagA);
    for (double d : m_effectParams.second) ar << d;
  }
  if (L >= 100) ar << static_cast<std::int32_t>(m_newBrushHatch) << m_storedByteC;
  // A placeholder for levels 90 and up; LoadRecord reads it and drops it.
  if (L >= 90) ar << static_cast<std::int32_t>(0);
  if (L >= 80) ar << m_circleRadius << m_circleX << m_circleY;
  CRect b;
  GetBounds(&b, FALSE);
  ar << static_cast<std::int32_t>(b.left) << static_cast<std::int32_t>(b.top) << static_cast<std::int32_t>(b.right)
     << static_cast<std::int32_t>(b.bottom);
  WriteLogFont(ar, m_lf);
  ar << static_cast<std::int32_t>(GetCount());
  // Records before level 100 measure TrueType heights on the font's ascent,
  // not on its em: the reader scales them by s, so they are written scaled
  // by 1 / s, with the letter and line spacings in their old measure too.
  // A text saved for an older version then reopens at the size it had.
  const bool oldTrueType = L < 100 && m_fontKind == 1 && !m_chars.empty();
  const double oldScale = oldTrueType ? OldRecordScale(*this) : 1.0;
  const int saved = g_formatLevel;
  for (const CCaractere& source : m_chars) {
    // The scaling for old levels is done on a copy, so saving does not alter the text on screen.
    CCaractere c = source;
    if (oldTrueType) {
      Matrice about;
      // Scaling about the character's own origin changes its size and leaves its place. With an
      // old scale of 0.8 the letter is written 1.25 times as large, and the reader's 0.8 brings it
      // back to 1.
      about.SetScaleAbout(c.transform.m02, c.transform.m12, 1.0 / oldScale, 1.0 / oldScale);
      c.transform = ComposeMatrices(about, c.transform);
    }
    if (L >= 100) {
      ar << static_cast<std::int32_t>(c.brushHatch);
      // A font missing here is stored as the drawing named it, with the
      // size and lines the character has now.
      const bool replaced = !c.replacedFontName.IsEmpty() && c.fontName == c.replacementName;
      LOGFONTA lf = c.lf;
      if (replaced && c.trueType) {
        std::memcpy(lf.lfFaceName, c.replacedLf.lfFaceName, sizeof lf.lfFaceName);
        lf.lfWeight = c.replacedLf.lfWeight;
        lf.lfItalic = c.replacedLf.lfItalic;
        lf.lfCharSet = c.replacedLf.lfCharSet;
        lf.lfPitchAndFamily = c.replacedLf.lfPitchAndFamily;
      }
      WriteLogFont(ar, lf);
      // The font's own name, never the folder it was found in here: the
      // reader looks a vector font up in its own font folder.
      ar << AfterLastSeparator(replaced ? c.replacedFontName : c.fontName);
      ar << static_cast<std::int32_t>(c.textDescent) << static_cast<std::int32_t>(c.textAscent)
         << static_cast<std::int32_t>(c.outlineAscent) << static_cast<std::int32_t>(c.outlineDescent)
         << static_cast<std::int32_t>(c.clearedWord);
      // The brush style is written here and again with the colours below. LoadRecord reads both
      // into the same field, so the later one is the value that counts.
      ar << static_cast<std::int32_t>(c.brushStyle) << static_cast<std::int32_t>(c.trueType)
         << static_cast<BYTE>(c.scriptState & 0xFF);
    }
    // The two zeros fill the place of the character's origin, which LoadRecord reads past and sets
    // to 0.
    ar << static_cast<std::int32_t>(c.code) << 0.0 << 0.0;
    ar << static_cast<std::int32_t>(c.box.left) << static_cast<std::int32_t>(c.box.top)
       << static_cast<std::int32_t>(c.box.right) << static_cast<std::int32_t>(c.box.bottom);
    ar << 0.0 << 0.0 << static_cast<std::int32_t>(c.flagWord ? 1 : 0);
    ar << c.sizeFactor << c.heightScale << c.reservedScale << c.xScale << c.yScale << c.rangeValue;
    ar << static_cast<std::int32_t>(c.penColor) << static_cast<std::int32_t>(c.fillColor)
       << static_cast<std::int32_t>(c.brushStyle);
    ar << c.circleValue << c.contourDist1;
    ar << static_cast<std::int32_t>(c.penWidth) << static_cast<std::int32_t>(c.penStyle);
    ar << c.contourDist2 << c.letterSpacing << c.reservedScale1 << c.reservedScale2;
    ar << static_cast<std::int32_t>(c.storedInts[0]);
    ar << c.anchorX << c.anchorY << c.secondX << c.secondY << c.arcAngle;
    ar << static_cast<std::int32_t>(c.storedInts[1] ? 1 : 0) << static_cast<std::int32_t>(c.storedInts[2] ? 1 : 0)
       << static_cast<std::int32_t>(c.storedInts[3] ? 1 : 0) << static_cast<std::int32_t>(c.storedIntB ? 1 : 0);
    ar << c.storedDouble;
    const Matrice& m = c.transform;
    ar << m.m00 << m.m01 << m.m02 << m.m10 << m.m11 << m.m12 << m.m20 << m.m21 << m.m22;
    // The number of paths is written less one, so a character without paths stores -1. The reader
    // adds the one again.
    ar << static_cast<std::int32_t>(c.outlinePaths.GetSize() - 1);
    for (int k = 0; k < c.outlinePaths.GetSize(); ++k) c.outlinePaths[k].Serialize(ar);
  }
  g_formatLevel = saved;
  ar << static_cast<std::int32_t>(m_fontKind == 1 ? 1 : 0)
     << static_cast<std::int32_t>(TextSettings().capitalHeight ? 1 : 0);
  ar << static_cast<std::int32_t>(m_insertion.x) << static_cast<std::int32_t>(m_insertion.y);
  // Taking the spacing from 0.12 undoes itself when done twice: 0.05 is written as 0.07 and the
  // reader makes 0.05 of it again. The line spacing is multiplied here and divided by the same
  // scale there, 1.6 to 1.28 and back.
  const double letterSpacing = oldTrueType ? 0.12 - m_letterSpacing : m_letterSpacing;
  const double lineSpacing = oldTrueType ? m_lineSpacing * oldScale : m_lineSpacing;
  ar << letterSpacing << static_cast<std::int32_t>(m_insertionViewY) << lineSpacing
     << static_cast<std::int32_t>(m_caret);
  ar << AfterLastSeparator(m_fontName);
  ar << m_heightScale << m_storedScale << m_wordSpacing;
  ReleaseVectorFontTables();
  ar << m_storedFlagB;
  RecalcBounds(1);
}

void ETextLine::LoadRecord(CArchive& ar) {
  // Reading goes by the level kept in the element, while storing goes by the global one. The four
  // groups below choose the layout, and a level in none of them returns before the present
  // characters are cleared.
  const int L = m_formatLevel;
  const bool modern = L >= 100 && L <= 107;
  const bool mid = L == 71 || L == 72 || L == 80 || L == 90 || (L >= 4 && L <= 7);
  const bool old23 = L == 2 || L == 3;
  const bool old01 = L == 0 || L == 1;
  if (!modern && !mid && !old23 && !old01) return;
  m_chars.clear();
  CDC* dc = ScreenMeasureDC();
  // Only levels 0 and 1 carry a version number of their own. The others keep 3, and a version
  // below 1 ends the record here.
  int version = 3;
  if (old01) {
    version = ReadInt(ar);
    m_storedWord = version;
    if (version < 1) return;
  }
  if (L >= 104 && modern) {
    m_engraveDepth = ReadDouble(ar);
    m_engravePasses = ReadInt(ar);
    for (double& d : m_effectParams.first) d = ReadDouble(ar);
    m_storedFlagA = ReadInt(ar);
    for (double& d : m_effectParams.second) d = ReadDouble(ar);
  }
  if (modern) {
    m_newBrushHatch = ReadInt(ar);
    m_storedByteC = ReadByte(ar);
  } else {
    m_newBrushHatch = 4;
    m_storedByteC = 0;
  }
  // Takes up the zero that StoreRecord writes at these levels; leaving it out would shift the
  // whole rest of the record.
  if (modern || L == 90) ReadInt(ar);
  if (modern || L == 90 || L == 80) {
    m_circleRadius = ReadDouble(ar);
    m_circleX = ReadDouble(ar);
    m_circleY = ReadDouble(ar);
  } else {
    m_circleRadius = m_circleX = m_circleY = 0.0;
  }
  CRect b;
  b.left = ReadInt(ar);
  b.top = ReadInt(ar);
  b.right = ReadInt(ar);
  b.bottom = ReadInt(ar);
  SetBounds(b);
  ReadLogFont(ar, m_lf, !(old01 || old23));
  const int n = ReadInt(ar);
  // A negative count has to go before the cast, which would turn it into a huge unsigned one. The
  // check after it compares the count with at least 300 bytes per character, before the loop
  // starts to build them.
  if (n < 0) Damaged();
  ar.CheckCount(static_cast<ULONGLONG>(n), kMinCharBytes);
  CString checkedNames;
  std::vector<ENUMLOGFONTEXA> installed;
  ENUMLOGFONTEXA firstInstalled{};
  bool haveFirst = false;
  // The installed fonts are listed when the first TrueType name has to be looked up, and the list
  // is kept for the rest of the record. A text in vector fonts alone does not list them at all.
  auto firstFont = [&] {
    if (installed.empty()) {
      FontServices().EnumFontFaces(CString(), installed);
      haveFirst = !installed.empty();
      if (haveFirst) firstInstalled = installed.front();
    }
  };
  // Records of level 0 or 1 with version 1 have no path count behind the character, so not even
  // that number may be read.
  const bool withPaths = !(old01 && version == 1);
  for (int i = 0; i < n; ++i) {
    CCaractere c;
    c.storedIntA = 1;
    if (modern) {
      c.brushHatch = ReadInt(ar);
      ReadLogFont(ar, c.lf, true);
      CString name;
      ar >> name;
      c.fontName = AfterLastSeparator(name);
      c.textDescent = ReadInt(ar);
      c.textAscent = ReadInt(ar);
      c.outlineAscent = ReadInt(ar);
      c.outlineDescent = ReadInt(ar);
      c.clearedWord = ReadInt(ar);
      c.brushStyle = ReadInt(ar);
      c.trueType = ReadInt(ar);
      c.scriptState = ReadByte(ar);
      // The font of the character.
      if (!c.trueType) {
        c.fontName = VectorFontPath(c.fontName);
      } else if (c.fontName.IsEmpty() || checkedNames.Find(c.fontName.GetString()) < 0) {
        ENUMLOGFONTEXA found{};
        firstFont();
        const int ok = FontServices().FindInstalledFont(c.lf, &found);
        if (ok) {
          // Only names that were found are remembered. One that is not installed is looked up
          // again for every character, so each of them receives its replacement and its own note
          // of the stored font.
          checkedNames += c.fontName;
          if (found.elfFullName[0]) c.fontName = CString(found.elfFullName);
        } else {
          CString full;
          LOGFONTA lf = c.lf;
          if (ReplaceMissingFont(c.fontName, haveFirst ? found : firstInstalled, haveFirst, full, lf)) {
            // The stored name and font are noted before they are overwritten. As long as the
            // character still uses the replacement, StoreRecord writes the noted font back, so
            // passing through this machine does not change the drawing's font.
            c.replacedFontName = c.fontName;
            c.replacedLf = c.lf;
            c.replacementName = full;
            c.fontName = full;
            c.lf = lf;
          }
        }
      }
    }
    c.code = ReadInt(ar);
    ReadDouble(ar);
    ReadDouble(ar);
    c.originX = c.originY = 0.0;
    c.box.left = ReadInt(ar);
    c.box.top = ReadInt(ar);
    c.box.right = ReadInt(ar);
    c.box.bottom = ReadInt(ar);
    c.storedD1 = ReadDouble(ar);
    c.storedD2 = ReadDouble(ar);
    c.flagWord = ReadInt(ar);
    c.sizeFactor = ReadDouble(ar);
    c.heightScale = ReadDouble(ar);
    c.reservedScale = ReadDouble(ar);
    c.xScale = ReadDouble(ar);
    c.yScale = ReadDouble(ar);
    c.rangeValue = ReadDouble(ar);
    c.penColor = static_cast<COLORREF>(ReadInt(ar));
    c.fillColor = static_cast<COLORREF>(ReadInt(ar));
    // Overwrites the style read with the font fields in newer records.
    c.brushStyle = ReadInt(ar);
    c.circleValue = ReadDouble(ar);
    c.contourDist1 = ReadDouble(ar);
    c.penWidth = ReadInt(ar);
    c.penStyle = ReadInt(ar);
    c.contourDist2 = ReadDouble(ar);
    c.letterSpacing = ReadDouble(ar);
    c.reservedScale1 = ReadDouble(ar);
    c.reservedScale2 = ReadDouble(ar);
    c.storedInts[0] = ReadInt(ar);
    c.anchorX = ReadDouble(ar);
    c.anchorY = ReadDouble(ar);
    c.secondX = ReadDouble(ar);
    c.secondY = ReadDouble(ar);
    c.arcAngle = ReadDouble(ar);
    c.storedInts[1] = ReadInt(ar);
    c.storedInts[2] = ReadInt(ar);
    c.storedInts[3] = ReadInt(ar);
    c.storedIntB = ReadInt(ar);
    c.storedDouble = ReadDouble(ar);
    Matrice& m = c.transform;
    m.m00 = ReadDouble(ar);
    m.m01 = ReadDouble(ar);
    m.m02 = ReadDouble(ar);
    m.m10 = ReadDouble(ar);
    m.m11 = ReadDouble(ar);
    m.m12 = ReadDouble(ar);
    m.m20 = ReadDouble(ar);
    m.m21 = ReadDouble(ar);
    m.m22 = ReadDouble(ar);
    // Checked as soon as the transform is complete, before the paths are read and before the
    // character joins the text.
    CheckPlacement(c);
    // Cleared before IsDrawableChar looks at the character. The final kind is set from the
    // element's font kind in the loop after the tail.
    if (old23 || old01) c.trueType = 0;
    if (withPaths) {
      // A stored -1 becomes no paths; anything lower is damage. Each path is taken to need at
      // least 16 bytes when the count is checked against the archive.
      const int count = ReadInt(ar) + 1;
      if (count < 0) Damaged();
      ar.CheckCount(static_cast<ULONGLONG>(count), 16);
      // In levels 0 to 3 a character that is not drawable has a path count but no path data behind
      // it, so nothing may be read for it.
      const bool take = (old23 || old01) ? IsDrawableChar(c) != 0 : true;
      if (take) {
        for (int k = 0; k < count; ++k) {
          // The pointer owns the path while it is being read, so an exception from a damaged
          // archive frees it. Ownership passes to the character once the read has succeeded.
          auto path = std::make_unique<EPath>();
          path->m_kinds.clear();
          path->m_points.clear();
          path->m_formatLevel = L;
          path->Serialize(ar);
          c.outlinePaths.AddOwned(path.release());
        }
      }
    }
    m_chars.push_back(c);
  }
  m_fontKind = ReadInt(ar) ? 1 : 0;
  // The number is read at every level to keep the place in the record, though its value is dropped
  // for older ones.
  m_capitalHeight = ReadInt(ar);
  if (!modern) m_capitalHeight = 0;
  m_insertion.x = ReadInt(ar);
  m_insertion.y = ReadInt(ar);
  m_letterSpacing = ReadDouble(ar);
  m_insertionViewY = ReadInt(ar);
  m_lineSpacing = ReadDouble(ar);
  m_caret = ReadInt(ar);
  // The caret is brought back to the last character when it points outside the text: with 5
  // characters a stored 9 becomes 4, and an empty text gives 0.
  if (m_caret < 0 || m_caret > std::max(0, GetCount() - 1)) m_caret = std::max(0, GetCount() - 1);
  CString storedName;
  ar >> storedName;
  if (old01 || old23) {
    m_fontName = FolderPath(storedName);
  } else {
    storedName = AfterLastSeparator(storedName);
    // A TrueType text whose face reads System takes its face from the stored name, cut to 31
    // characters so that the terminator fits in the 32-byte field.
    if (m_fontKind == 1 && FaceNameOf(m_lf) == "System") SetFaceName(m_lf, storedName.Left(31));
    if (m_fontKind == 0) {
      m_fontName = VectorFontPath(storedName);
    } else if (!modern) {
      // In older records the characters carry no font, so the element's font is looked up here
      // once and handed to all of them in the loop below. Newer records have already done this for
      // each character.
      ENUMLOGFONTEXA found{};
      firstFont();
      if (FontServices().FindInstalledFont(m_lf, &found)) {
        m_fontName = found.elfFullName[0] ? CString(found.elfFullName) : storedName;
      } else {
        // Begins with the stored name, so that this name stays when no font at all is installed.
        CString full = storedName;
        LOGFONTA lf = m_lf;
        if (ReplaceMissingFont(storedName, haveFirst ? found : firstInstalled, haveFirst, full, lf)) m_lf = lf;
        m_fontName = full;
      }
    } else {
      m_fontName = storedName;
    }
  }
  m_heightScale = ReadDouble(ar);
  m_storedScale = ReadDouble(ar);
  m_wordSpacing = ReadDouble(ar);
  // The flag byte is absent from level 0 and 1 records of version 1 or 2, and the field then keeps
  // its value.
  if (!old01 || version >= 3) m_storedFlagB = ReadByte(ar);
  // After the tail.
  if (L <= 102) {
    // Up to level 102 the spacing of the element holds for all its letters; later levels keep the
    // value read with each one.
    for (CCaractere& c : m_chars) c.letterSpacing = m_letterSpacing;
  }
  bool recompute = true;
  if (!modern) {
    // One font for the whole text: every character takes it, and TrueType
    // characters are rescaled from the old height measure.
    const bool trueType = m_fontKind == 1;
    const bool customer = GetProfileString("Setting", "Compagny", "") == "Ville de Tarnel";
    // Declared outside the loop because at levels 0 and 1 it is measured for the first letter
    // alone and then used again for the others.
    double s = 1.0;
    for (int i = 0; i < GetCount(); ++i) {
      CCaractere c = m_chars[static_cast<std::size_t>(i)];
      c.letterSpacing = m_letterSpacing;
      c.reservedScale1 = m_wordSpacing;
      if (!trueType) {
        // Cleared in the element's font before it is copied to the character, so both agree that a
        // vector text is neither italic nor underlined.
        m_lf.lfItalic = 0;
        m_lf.lfUnderline = 0;
      }
      c.lf = m_lf;
      c.brushHatch = m_newBrushHatch;
      c.fontName = m_fontName;
      c.outlineDescent = c.outlineAscent = c.clearedWord = c.textAscent = c.textDescent = 0;
      c.brushStyle = GetBrushStyle();
      c.trueType = trueType ? 1 : 0;
      m_capitalHeight = TextSettings().capitalHeight;
      if (trueType) {
        if (mid) {
          if (i == 0) SelectMetricsFont(dc, c, TRUE);
          ReadFontMetrics(dc, c, s, TRUE);
          // The middle levels use the reciprocal of the measured value, as OldRecordScale does
          // when storing, so that the two scalings cancel. Levels 0 to 3 below use the measured
          // value as it is.
          s = s != 0 ? 1.0 / s : 1.0;
          if (customer) s = s * 0.87 / 1.02;
          if (s == 0) s = 1.0;
          if (i == 0) {
            // The element's spacings are converted once, with the first letter. Doing it for each
            // would apply the change again and again, and 0.12 minus the value would flip back on
            // every second letter.
            m_letterSpacing = 0.12 - m_letterSpacing;
            m_lineSpacing /= s;
          }
        } else if (old23 || (old01 && i == 0)) {
          if (i == 0) SelectMetricsFont(dc, c, TRUE);
          ReadFontMetrics(dc, c, s, TRUE);
          if (s == 0) s = 1.0;
          if (i == 0) {
            // Only the part that differs from 0.12 is scaled, so 0.12 itself stays. With a scale
            // of 2, a spacing of 0.22 becomes 0.10 / 2 + 0.12 = 0.17.
            m_letterSpacing = (m_letterSpacing - 0.12) / s + 0.12;
            m_lineSpacing /= s;
          }
        }
        Matrice about;
        // The scaling is centred on the letter's own origin, so the letters change size without
        // moving along the line.
        about.SetScaleAbout(c.transform.m02, c.transform.m12, s, s);
        c.transform = ComposeMatrices(about, c.transform);
      }
      m_chars[static_cast<std::size_t>(i)] = c;
    }
    if (m_fontSelected) ReleaseFont(dc);
  }
  // After reading, new typing continues in the style of the last character; an empty text has none
  // to take it from.
  if (!m_chars.empty()) RestoreCurrentStyle(&m_chars.back(), dc);
  if (!modern) {
    // Older texts get their bounds before the control characters are synchronised, newer ones
    // after it; the flag keeps the second calculation from running for older ones.
    RecalcBounds(1);
    recompute = false;
  }
  SyncControlChars();
  if (recompute) RecalcBounds(1);
}

// ---------------------------------------------------------------- attribute blocks

void ETextLine::WriteAttributeBlock(CFile* file, int flag) {
  EShape::WriteAttributeBlock(file, flag);
  const int L = g_formatLevel;
  // A block is the mark DEB, the level, the length of the body, the body and the mark FIN. The
  // length is not known yet, so a zero holds its place until the body has been written.
  file->Write("DEB", 3);
  const std::int32_t level = L;
  file->Write(&level, 4);
  const ULONGLONG lengthAt = file->GetPosition();
  const std::int32_t zero = 0;
  file->Write(&zero, 4);
  const ULONGLONG bodyStart = file->GetPosition();
  BlockWriter w(file);
  const bool modern = L >= 100 && L <= 107;
  // At any other level the body stays empty with length 0, but the marks, level and length are
  // still written, so the block can be stepped over.
  if (modern || L == 90) {
    if (modern) {
      w.Int(m_newBrushHatch);
      w.Raw(&m_storedByteC, 1);
    }
    w.Double(m_circleRadius);
    w.Double(m_circleX);
    w.Double(m_circleY);
    // The structure is written byte for byte, here and per character, so reader and writer need
    // the same LOGFONTA layout. Its height keeps its sign, unlike in the archive record.
    w.Raw(&m_lf, sizeof(LOGFONTA));
    w.Int(GetCount());
    for (const CCaractere& source : m_chars) {
      // Clearing the origin and the two stored values is done on a copy, so copying a text leaves
      // the element as it was.
      CCaractere c = source;
      c.originX = c.originY = 0;
      c.storedD1 = c.storedD2 = 0;
      w.Int(c.code);
      if (modern) {
        w.Int(c.trueType ? 1 : 0);
        w.Int(c.brushHatch);
        w.Int(static_cast<int>(c.gm.gmBlackBoxX));
        w.Int(static_cast<int>(c.gm.gmBlackBoxY));
        w.Int(c.gm.gmptGlyphOrigin.x);
        w.Int(c.gm.gmptGlyphOrigin.y);
        w.Raw(&c.gm.gmCellIncX, 2);
        w.Raw(&c.gm.gmCellIncY, 2);
        w.Int(c.measured);
        w.Int(c.storedWord);
        w.Int(c.scriptState);
        w.Int(c.clearedWord);
        w.Int(c.textDescent);
        w.Int(c.textAscent);
        // The outline descent stands before the ascent here, while the archive record has them the
        // other way round. The two formats are not interchangeable field by field.
        w.Int(c.outlineDescent);
        w.Int(c.outlineAscent);
      }
      w.Double(c.originX);
      w.Double(c.originY);
      w.Int(c.box.left);
      w.Int(c.box.top);
      w.Int(c.box.right);
      w.Int(c.box.bottom);
      w.Double(c.storedD1);
      w.Double(c.storedD2);
      w.Int(c.flagWord ? 1 : 0);
      for (double d : {c.sizeFactor, c.heightScale, c.reservedScale, c.xScale, c.yScale, c.rangeValue}) w.Double(d);
      w.Int(static_cast<int>(c.penColor));
      w.Int(static_cast<int>(c.fillColor));
      w.Int(c.brushStyle);
      w.Double(c.circleValue);
      w.Double(c.contourDist1);
      w.Int(c.penWidth);
      w.Int(c.penStyle);
      for (double d : {c.contourDist2, c.letterSpacing, c.reservedScale1, c.reservedScale2}) w.Double(d);
      w.Int(c.storedInts[0]);
      for (double d : {c.anchorX, c.anchorY, c.secondX, c.secondY, c.arcAngle}) w.Double(d);
      if (modern) {
        w.Raw(&c.lf, sizeof(LOGFONTA));
        WriteBlockString(w, c.fontName);
      }
      w.Int(c.storedInts[1] ? 1 : 0);
      w.Int(c.storedInts[2] ? 1 : 0);
      w.Int(c.storedInts[3] ? 1 : 0);
      w.Int(c.storedIntB ? 1 : 0);
      w.Double(c.storedDouble);
      // Eight zero bytes stand before the matrix; ReadAttributeBlock reads them and ignores them.
      const unsigned char header[8] = {};
      w.Raw(header, 8);
      const Matrice& m = c.transform;
      for (double d : {m.m00, m.m01, m.m02, m.m10, m.m11, m.m12, m.m20, m.m21, m.m22}) w.Double(d);
      // The count less one is written for every character, but paths follow for drawable ones
      // only. The reader makes the same IsDrawableChar test, and a difference between the two
      // would put it out of step with the file.
      w.Int(c.outlinePaths.GetSize() - 1);
      if (IsDrawableChar(c))
        for (int k = 0; k < c.outlinePaths.GetSize(); ++k) c.outlinePaths[k].WriteAttributeBlock(file, flag);
    }
    w.Int(m_fontKind == 1 ? 1 : 0);
    w.Int(m_capitalHeight ? 1 : 0);
    w.Int(m_insertion.x);
    w.Int(m_insertion.y);
    w.Double(m_letterSpacing);
    w.Int(m_insertionViewY);
    w.Double(m_lineSpacing);
    w.Int(m_caret);
    // Newer levels keep the name as the element holds it, with its folder if it has one; level 90
    // gets the bare file name.
    WriteBlockString(w, modern ? m_fontName : AfterLastSeparator(m_fontName));
    w.Double(m_heightScale);
    w.Double(m_storedScale);
    w.Double(m_wordSpacing);
    w.Raw(&m_storedFlagB, 1);
  }
  // The block's length, so that a reader can skip a level it does not know.
  const ULONGLONG end = file->GetPosition();
  const auto length = static_cast<std::int32_t>(end - bodyStart);
  // Goes back to fill in the length and then returns to the end, without which FIN would overwrite
  // the start of the body. The length covers the body alone, neither the header nor FIN.
  file->Seek(static_cast<LONGLONG>(lengthAt), CFile::begin);
  file->Write(&length, 4);
  file->Seek(static_cast<LONGLONG>(end), CFile::begin);
  file->Write("FIN", 3);
}

void ETextLine::ReadAttributeBlock(CFile* file, int* count) {
  EShape::ReadAttributeBlock(file, count);
  CDC* dc = ScreenMeasureDC();
  // The characters the element had are dropped before the blocks are looked at, so a file without
  // a usable text block leaves an empty text.
  m_chars.clear();
  BlockReader r(file);
  while (r.NextBlock()) {
    const int L = r.Level();
    const bool modern = L >= 100 && L <= 107;
    // Only level 90 and levels 100 to 107 have a body that can be read here. Others are skipped by
    // their length, and the loop goes on to the next block.
    if (!modern && L != 90) {
      r.SkipBlockBody();
      continue;
    }
    if (modern) {
      m_newBrushHatch = r.Int();
      r.Raw(&m_storedByteC, 1);
    }
    m_circleRadius = r.Double();
    m_circleX = r.Double();
    m_circleY = r.Double();
    r.Raw(&m_lf, sizeof(LOGFONTA));
    const int n = r.Int();
    // A character is taken to need at least 200 bytes, so 1000 characters are refused when fewer
    // than 200000 bytes remain. The product is made in 64 bits so that a large count cannot wrap
    // round and pass.
    if (n < 0 || static_cast<std::uint64_t>(n) * 200 > r.Remaining())
      AfxThrowArchiveException(CArchiveException::endOfFile);
    for (int i = 0; i < n; ++i) {
      CCaractere c;
      c.storedIntA = 1;
      c.code = r.Int();
      if (modern) {
        c.trueType = r.Int();
        c.brushHatch = r.Int();
        c.gm.gmBlackBoxX = static_cast<UINT>(r.Int());
        c.gm.gmBlackBoxY = static_cast<UINT>(r.Int());
        c.gm.gmptGlyphOrigin.x = r.Int();
        c.gm.gmptGlyphOrigin.y = r.Int();
        r.Raw(&c.gm.gmCellIncX, 2);
        r.Raw(&c.gm.gmCellIncY, 2);
        c.measured = r.Int();
        c.storedWord = r.Int();
        c.scriptState = r.Int();
        c.clearedWord = r.Int();
        c.textDescent = r.Int();
        c.textAscent = r.Int();
        c.outlineDescent = r.Int();
        c.outlineAscent = r.Int();
      }
      c.originX = r.Double();
      c.originY = r.Double();
      c.box.left = r.Int();
      c.box.top = r.Int();
      c.box.right = r.Int();
      c.box.bottom = r.Int();
      c.storedD1 = r.Double();
      c.storedD2 = r.Double();
      c.flagWord = r.Int();
      c.sizeFactor = r.Double();
      c.heightScale = r.Double();
      c.reservedScale = r.Double();
      c.xScale = r.Double();
      c.yScale = r.Double();
      c.rangeValue = r.Double();
      c.penColor = static_cast<COLORREF>(r.Int());
      c.fillColor = static_cast<COLORREF>(r.Int());
      c.brushStyle = r.Int();
      c.circleValue = r.Double();
      c.contourDist1 = r.Double();
      c.penWidth = r.Int();
      c.penStyle = r.Int();
      c.contourDist2 = r.Double();
      c.letterSpacing = r.Double();
      c.reservedScale1 = r.Double();
      c.reservedScale2 = r.Double();
      c.storedInts[0] = r.Int();
      c.anchorX = r.Double();
      c.anchorY = r.Double();
      c.secondX = r.Double();
      c.secondY = r.Double();
      c.arcAngle = r.Double();
      if (modern) {
        // Newer blocks carry a font per character, in the middle of its fields. At level 90 the
        // characters share the element's font, read ahead of them.
        r.Raw(&c.lf, sizeof(LOGFONTA));
        c.fontName = ReadBlockString(r);
      } else {
        c.lf = m_lf;
        c.trueType = m_fontKind;
      }
      c.storedInts[1] = r.Int();
      c.storedInts[2] = r.Int();
      c.storedInts[3] = r.Int();
      c.storedIntB = r.Int();
      c.storedDouble = r.Double();
      unsigned char header[8];
      r.Raw(header, 8);
      Matrice& m = c.transform;
      m.m00 = r.Double();
      m.m01 = r.Double();
      m.m02 = r.Double();
      m.m10 = r.Double();
      m.m11 = r.Double();
      m.m12 = r.Double();
      m.m20 = r.Double();
      m.m21 = r.Double();
      m.m22 = r.Double();
      // Pasted characters pass the same limits as those from a document; a bad transform or box
      // throws before the character joins the text.
      CheckPlacement(c);
      const int paths = r.Int() + 1;
      if (paths < 0) AfxThrowArchiveException(CArchiveException::endOfFile);
      // Mirrors the test of the writer: a character that is not drawable has a count but no path
      // blocks, so reading any would consume the next character.
      if (IsDrawableChar(c)) {
        auto path = std::make_unique<EPath>();
        for (int k = 0; k < paths; ++k) {
          path->m_kinds.clear();
          path->m_points.clear();
          int unused = 0;
          path->ReadAttributeBlock(file, &unused);
          c.outlinePaths.Add(*path);
        }
      }
      m_chars.push_back(c);
    }
    m_fontKind = r.Int() ? 1 : 0;
    m_capitalHeight = r.Int();
    m_insertion.x = r.Int();
    m_insertion.y = r.Int();
    m_letterSpacing = r.Double();
    m_insertionViewY = r.Int();
    m_lineSpacing = r.Double();
    m_caret = r.Int();
    // The same limits as in LoadRecord: the caret ends up on an existing character, or at 0 in an
    // empty text.
    if (m_caret < 0 || m_caret > std::max(0, GetCount() - 1)) m_caret = std::max(0, GetCount() - 1);
    m_fontName = ReadBlockString(r);
    m_heightScale = r.Double();
    m_storedScale = r.Double();
    m_wordSpacing = r.Double();
    r.Raw(&m_storedFlagB, 1);
    // The style for further typing comes from the element's current character here, where
    // LoadRecord takes it from the last character of the text.
    RestoreCurrentStyle(&m_current, dc);
  }
  // The caller may pass no counter; when it does, it gets the last count the reader holds after
  // the final block.
  if (count) *count = r.LastCount();
}
