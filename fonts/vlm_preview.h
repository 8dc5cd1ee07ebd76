// The fast preview of a vector (VLM) font: its tables and glyphs read
// straight from the font file and its index file, each glyph decoded into
// polygons and scaled into a box, without building a text element.
//
// Every read is bounded by the file: a glyph that runs past the file, an
// operand beyond the glyph's own words, a line before the first move or more
// contours than a glyph may hold give a shorter glyph, never a read outside.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

class CDC;

namespace fonts {

// The decoded outline of one glyph in font units.
struct VlmGlyph {
  std::vector<std::vector<POINT>> contours;
  long minX = 100000000, minY = 100000000, maxX = -100000000, maxY = -100000000;
  bool Empty() const { return contours.empty(); }
  // Every contour ends where it begins.
  bool Closed() const;
};

class VlmGlyphPreview {
 public:
  static constexpr int kMaxContours = 200;
  static constexpr int kMaxGlyphWords = 299999;
  static constexpr int kMaxCount = 299;

  // 0 when loaded; 1 when the character count lies outside 2..299 (no table
  // read); 2 when the font file cannot be read.
  int LoadFontTables(const std::filesystem::path& font);
  void FreeFontTables();
  bool Loaded() const { return !widths_.empty(); }
  int FirstCode() const { return first_; }
  int LastCode() const { return last_; }

  // The font code of a Windows-1252 code in a font of first..last codes;
  // codes that land outside the font become 32.
  static int MapCharCode(int code, int first, int last);
  int MapCharCode(int code) const { return MapCharCode(code, first_, last_); }
  // The advance (font units) of a character: 0 when unknown or negative.
  // Accented letters take the advance of the glyph they are drawn with.
  int GetCharAdvance(int character) const;
  // The x offset of character index of the sample (a space advances as an M).
  int GetCharOffset(const CString& sample, int index) const;
  // Words of a glyph and its word offset in the font file.
  int GetGlyphSize(int code) const;
  int GetGlyphOffset(int code) const;
  // The glyph's words, cut at the end of the file.
  std::vector<std::int16_t> ReadGlyphWords(int code) const;
  // The outline of a character (mapped as the drawing maps it); empty for a
  // code outside the font or a glyph of no or too many words.
  VlmGlyph DecodeGlyph(int code) const;

  // Placement in the sample box: the font's 20000 units span the box's
  // height, font y = 0 on its bottom edge, x0 the character's offset.
  static std::vector<std::vector<POINT>> PlaceInLine(const VlmGlyph& glyph, const CRect& box, int x0);
  // Placement of the big character, centred and filling its box; an
  // outline of no height is centred as a line, a single point in the middle.
  static std::vector<std::vector<POINT>> PlaceBig(const VlmGlyph& glyph, const CRect& box);
  // Draws placed contours: filled when the glyph is closed, else lines.
  static void Paint(CDC* dc, const std::vector<std::vector<POINT>>& contours, bool closed);

  // Draws a character: the big character (inLine false) into box, or the
  // sample's character of that index (inLine true) into box. False when
  // nothing was drawn.
  bool DrawVlmGlyph(CDC* dc, int code, bool inLine, const CString& sample, int index, const CRect& box) const;

 private:
  std::vector<std::uint8_t> data_;    // the font file
  std::vector<std::int16_t> widths_;
  std::vector<std::int16_t> kerning_;
  std::vector<std::int32_t> index_;
  int first_ = 0, last_ = 0;
};

}  // namespace fonts
