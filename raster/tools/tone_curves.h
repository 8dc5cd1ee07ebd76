// Tone curves: one curve per printing ink (cyan, magenta, yellow, black),
// each a list of points joined by straight segments inside a curve area, and
// the 256-entry look-up table computed from it (input ink amount to output
// ink amount, 0 = no ink, 255 = full ink). The editing gestures of the curve
// editor, the application of the tables to a picture, and the .lut file that
// keeps the curves and tables live here, without any window.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/gfx/raster_image.h"

// The editor's channels, in the order of its buttons. "All" shows the four
// curves and edits none.
enum ToneChannel : int { kToneAll = 0, kToneCyan = 1, kToneMagenta = 2, kToneYellow = 3, kToneBlack = 4 };

using ToneTable = std::array<int, 256>;

// Why a .lut file was not read or written.
enum class LutError {
  None,
  CannotOpen,    // the file could not be opened or read
  CannotWrite,   // the file could not be written (the old one is left as it was)
  Short,         // the file ends before its last point
  TrailingData,  // bytes follow the last point list
  BadTable,      // a stored table entry lies outside 0..255
};

class ToneCurves {
 public:
  // The curve area of a new set of curves; straight curves, identity tables.
  ToneCurves();

  // Places the curves in a new area (normalised): every list becomes the
  // two end points (left, bottom) and (right, top), every table the identity.
  void SetArea(const CRect& area);
  const CRect& Area() const { return m_area; }

  // Storage slot of a channel 1..4: 0 black, 1 cyan, 2 magenta, 3 yellow (the
  // order of the file and of every loop over the four).
  static int Slot(int channel) { return channel == kToneBlack ? 0 : channel; }
  ToneTable& Table(int channel) { return m_tables[Slot(channel)]; }
  const ToneTable& Table(int channel) const { return m_tables[Slot(channel)]; }
  std::vector<CPoint>& Points(int channel) { return m_points[Slot(channel)]; }
  const std::vector<CPoint>& Points(int channel) const { return m_points[Slot(channel)]; }

  // ---- editing (points in the editor's client pixels, y downward) ----
  int Channel() const { return m_channel; }
  void SetChannel(int channel) { m_channel = channel; }
  int Selected() const { return m_selected; }
  bool Dragging() const { return m_dragging; }
  int InputPercent() const { return m_inputPercent; }
  int OutputPercent() const { return m_outputPercent; }

  // The input and output percents of a point of the area.
  void ShowPercents(CPoint p);
  // Selects the last point of the current channel within 5 pixels of p
  // (right and bottom edges excluded); a miss keeps the selection.
  void HitTest(CPoint p);
  // Button press: selects a point or inserts one at p (never past the last
  // point), starts a drag and moves an interior point to p, clamped between
  // its neighbours. Nothing in channel "all".
  void Press(CPoint p);
  // Pointer move: while dragging, moves the selected point (end points along
  // their edge), never past a neighbour's height; otherwise shows the
  // percents of p when it lies in the area. True when a point moved.
  bool Move(CPoint p);
  // Button release: a drag ends and its channel's table is computed. True
  // when the table was computed.
  bool Release();
  // Right-button release: removes the interior point under p and computes
  // the channel's table. True when a point was removed.
  bool RightRelease(CPoint p);
  // Straight curves and identity tables: all four in channel "all", else the
  // current channel's.
  void Reset();

  // Computes a channel's table from its curve. A curve of fewer than two
  // points, or one that gives no sample, leaves the table as it is.
  void ComputeTable(int channel);
  static void SetIdentity(ToneTable& table);
  // Every entry v becomes 255 - v, or 0 when that is negative.
  static void InvertTable(ToneTable& table);

  // ---- application ----
  // Passes the picture's ink planes through the tables: each colour is split
  // into cyan, magenta, yellow and black amounts (the black taking the grey
  // part), each amount goes through its table, and the inks are merged
  // again. Palette pictures have their palette remapped. False (the picture
  // unchanged) when the picture holds nothing.
  bool ApplyTables(RasterImage& image) const;
  // The colour one colour becomes.
  COLORREF MapColor(COLORREF color) const;

  // ---- .lut files ----
  // The file's bytes: the first 64 entries of the black, cyan, magenta and
  // yellow tables (signed 32-bit, little-endian), then the four point lists
  // in the same order (a 16-bit count, 0xFFFF followed by a 32-bit count for
  // longer lists, then x and y of each point as signed 32-bit values).
  std::vector<std::uint8_t> Store() const;
  // Reads the bytes of a file. All or nothing: a damaged or short file
  // leaves the curves as they were. Entries 64 to 255 of each table, which
  // the file does not hold, are computed again from the loaded curve (the
  // identity for a curve of fewer than two points), so a file always gives
  // the same tables.
  LutError Load(const std::vector<std::uint8_t>& bytes);
  // Writes through a temporary file renamed over the target when complete.
  LutError SaveFile(const std::filesystem::path& path) const;
  LutError LoadFile(const std::filesystem::path& path);

 private:
  void StraightCurve(int slot);
  void Clamp(std::size_t index, CPoint& p) const;

  CRect m_area;
  std::array<ToneTable, 4> m_tables{};
  std::array<std::vector<CPoint>, 4> m_points;
  int m_channel = kToneCyan;
  int m_selected = -1;
  bool m_dragging = false;
  int m_inputPercent = 0;
  int m_outputPercent = 0;
};

// A 320 x 240 colour picture on which the curves can be tried without an
// image: the hues from left to right over a grey ramp, darker toward the
// bottom.
RasterImage MakeToneSamplePicture();

// A top-down copy of a picture (palette kept); unallocated when the source
// is.
RasterImage DuplicateTopDown(const RasterImage& source);
