// The block of a document file that belongs to the document's window: the
// palette list with its colour translation map, the customer record, a
// reserved block kept as read, and the guide lines. The window that shows the
// document owns one; a document without a window keeps its own so that
// opening and saving never lose the block.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "color/palette_entry.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CArchive;

// The customer record: who the job is for, dates, price and comments.
struct ClientInfo {
  CString address;
  CString city;
  CString postcode;
  CString country;
  CString endDate;
  CString deliveryDate;
  CString comments;
  double price = 0.0;
  CString fax;
  CString email;
  CString transport;
  CString clientName;
  CString phone;
  CString startDate;
  CString contact;
  CString terms;

  bool operator==(const ClientInfo&) const = default;
};

// A guide line: its colour and its position in document units.
struct GuideLine {
  std::int32_t color = 0;
  std::int32_t position = 0;
  bool operator==(const GuideLine&) const = default;
};

// What the document asks of the window that writes and reads its block.
class IDocFrameBlock {
 public:
  virtual ~IDocFrameBlock() = default;
  // The file version the next Serialize uses.
  virtual void SetFileVersion(int version) = 0;
  virtual void Serialize(CArchive& ar) = 0;
};

class CChildFrameBlock : public IDocFrameBlock {
 public:
  CChildFrameBlock();

  void SetFileVersion(int version) override { m_version = version; }
  int GetFileVersion() const { return m_version; }
  void Serialize(CArchive& ar) override;
  void SerializePalette(CArchive& ar, int version);
  static void SerializeClient(CArchive& ar, ClientInfo& record);

  // The colour that stands for c on screen: the mapped one, else c itself.
  COLORREF TranslateColor(COLORREF c) const;
  void SetColorMapping(COLORREF from, COLORREF to);
  void SetPaletteInfo(const std::vector<PalInfo>& palette) { m_palette = palette; }

  // Today's date as the record stores it ("%m/%d/%Y"); replaceable for tests.
  static std::function<CString()> s_today;
  // Fills a palette list with the program's built-in colours.
  static void FillBuiltInPalette(std::vector<PalInfo>& palette);
  const ColorMapPairs& ColorMap() const { return m_colorMap; }

  ClientInfo m_client;
  std::vector<PalInfo> m_palette;
  // Colour translation map in insertion order.
  ColorMapPairs m_colorMap;
  std::vector<std::uint8_t> m_reserved;
  CString m_reservedText;
  std::int32_t m_paletteFlag = 1;
  std::vector<GuideLine> m_vertGuides;
  std::vector<GuideLine> m_horzGuides;

 private:
  int m_version = 10;
};
