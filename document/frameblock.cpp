/*
 * Reads or writes the window's part of a document through one archive, taking the direction from
 * IsStoring and the layout from m_version, so SetFileVersion has to come before Serialize. The
 * values carry no tags: flag, palette with colour map, customer record, then the version-dependent
 * tail with reserved block and guide lines. A field moved or dropped on one side shifts everything
 * after it. Counts read from the archive pass docarchive::CheckCount before they size a buffer or
 * drive a loop.
 */
#include "document/frameblock.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "color/palette.h"
#include "document/archive_util.h"
#include "platform/archive.h"
#include "platform/exceptions.h"

namespace {

CString FormatToday() {
  std::time_t now = std::time(nullptr);
  std::tm tmNow{};
  localtime_r(&now, &tmNow);
  char buf[32];
  std::strftime(buf, sizeof buf, "%m/%d/%Y", &tmNow);
  return CString(buf);
}

// The price goes through the record's "%f" text on both sides, so it keeps
// six decimals.
double PriceThroughText(double price) {
  // For example 12.3456789 becomes "12.345679" and comes back as 12.345679, so a price already
  // rounded this way stays the same on the next save.
  CString text;
  text.Format("%f", price);
  return std::atof(text.GetString());
}

// A short read throws, so callers do not go on with a half-filled buffer.
void ReadExact16(CArchive& ar, void* buffer) {
  if (ar.Read(buffer, 16) != 16) AfxThrowArchiveException(CArchiveException::endOfFile);
}

}  // namespace

std::function<CString()> CChildFrameBlock::s_today = FormatToday;

CChildFrameBlock::CChildFrameBlock() {
  m_client.startDate = s_today();
  m_client.deliveryDate = "00-00-0000";
}

void CChildFrameBlock::FillBuiltInPalette(std::vector<PalInfo>& palette) {
  palette = ColorPalette::BuiltInEntries();
}

COLORREF CChildFrameBlock::TranslateColor(COLORREF c) const { return LookUpColorMapping(m_colorMap, c); }

void CChildFrameBlock::SetColorMapping(COLORREF from, COLORREF to) { ::SetColorMapping(m_colorMap, from, to); }

// The order here is the file's order and differs from the order of the members in ClientInfo; both
// branches must list the fields alike.
void CChildFrameBlock::SerializeClient(CArchive& ar, ClientInfo& r) {
  if (ar.IsStoring()) {
    ar << r.address << r.city << r.postcode << r.comments << r.country << r.endDate
       << r.deliveryDate << r.fax << r.email << r.transport << r.clientName << r.phone
       << r.startDate << r.terms << r.contact;
    ar << PriceThroughText(r.price);
  } else {
    // Reading fills a local record, so an exception midway leaves r as it was.
    ClientInfo in;
    ar >> in.address >> in.city >> in.postcode >> in.comments >> in.country >> in.endDate >>
        in.deliveryDate >> in.fax >> in.email >> in.transport >> in.clientName >> in.phone >>
        in.startDate >> in.terms >> in.contact;
    double price = 0.0;
    ar >> price;
    in.price = PriceThroughText(price);
    r = in;
  }
}

void CChildFrameBlock::SerializePalette(CArchive& ar, int /*version*/) {
  if (ar.IsStoring()) {
    const auto n = static_cast<std::int32_t>(m_palette.size());
    // The negated count marks the form that has a marker and a colour map: three entries store -3,
    // 1, 0, 0. An empty palette stores 0, which the reader treats the same way.
    ar << static_cast<std::int32_t>(-n) << std::int32_t(1) << std::int32_t(0) << std::int32_t(0);
    for (const PalInfo& p : m_palette) {
      ar << static_cast<std::int32_t>(p.color) << p.group << p.name;
      ar << static_cast<std::int32_t>(p.rect.left) << static_cast<std::int32_t>(p.rect.top)
         << static_cast<std::int32_t>(p.rect.right) << static_cast<std::int32_t>(p.rect.bottom);
    }
    const auto ordered = ColorMapFileOrder(m_colorMap);
    ar.WriteCount(static_cast<DWORD>(ordered.size()));
    for (const auto& [from, to] : ordered) ar << static_cast<DWORD>(from) << static_cast<DWORD>(to);
    // Pairs with the 16 trailing bytes that the reader consumes and drops.
    const std::uint8_t zeros[16] = {};
    ar.Write(zeros, 16);
    return;
  }

  m_palette.clear();
  m_colorMap.clear();
  std::int32_t n = 0;
  ar >> n;
  // A positive count has no marker behind it, so the preset 1 lets that form through the test
  // below.
  std::int32_t marker = 1;
  if (n <= 0) ar >> marker;
  if (marker != 1) return;
  std::int32_t ignored = 0;
  ar >> ignored >> ignored;
  // Widened before the sign is turned, since -2147483648 has no positive counterpart in 32 bits.
  const std::int64_t count = n < 0 ? -static_cast<std::int64_t>(n) : n;
  // Each entry takes at least a colour, two empty strings and 16 bytes.
  docarchive::CheckCount(ar, static_cast<std::uint64_t>(count), 22);
  std::vector<PalInfo> read;
  read.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    PalInfo p;
    std::int32_t color = 0;
    ar >> color >> p.group >> p.name;
    p.color = static_cast<COLORREF>(color);
    std::int32_t r[4];
    ReadExact16(ar, r);
    // The four values arrive as left, top, right, bottom, as they are written above.
    p.rect = CRect(r[0], r[1], r[2], r[3]);
    p.value = 0.0;
    read.push_back(p);
  }
  // The form with a positive count holds no colour map, so each palette colour is mapped to
  // itself.
  if (n > 0) {
    for (const PalInfo& p : read) SetColorMapping(p.color, p.color);
    m_palette = std::move(read);
  } else {
    const DWORD mapCount = static_cast<DWORD>(ar.ReadCount());
    docarchive::CheckCount(ar, mapCount, 8);
    for (DWORD i = 0; i < mapCount; ++i) {
      DWORD from = 0, to = 0;
      ar >> from >> to;
      SetColorMapping(from, to);
    }
    // The stored entries are the document's palette; only a document that
    // stored none falls back to the built-in colours.
    if (read.empty())
      FillBuiltInPalette(m_palette);
    else
      m_palette = std::move(read);
  }
  std::uint8_t trailing[16];
  ReadExact16(ar, trailing);
}

void CChildFrameBlock::Serialize(CArchive& ar) {
  const int v = m_version;
  const bool modern = v >= 6 && v <= 10;
  // Saving stores today as the end date; when loading, SerializeClient replaces it with the stored
  // one.
  m_client.endDate = s_today();
  if (ar.IsStoring()) {
    ar << m_paletteFlag;
    if (modern) SerializePalette(ar, v);
    SerializeClient(ar, m_client);
    if (!modern) return;
    if (v == 10) {
      ar << static_cast<std::int32_t>(m_reserved.size());
      if (!m_reserved.empty()) ar.Write(m_reserved.data(), static_cast<UINT>(m_reserved.size()));
      ar << m_reservedText;
    }
    if (v >= 9) ar << std::int32_t(0);
    // Both counts stand before the first guide line, so the reader knows the two lengths before it
    // reads either list.
    ar << static_cast<std::int32_t>(m_vertGuides.size())
       << static_cast<std::int32_t>(m_horzGuides.size());
    for (const GuideLine& g : m_vertGuides) ar << g.color << g.position;
    for (const GuideLine& g : m_horzGuides) ar << g.color << g.position;
    return;
  }

  ar >> m_paletteFlag;
  SerializePalette(ar, v);
  SerializeClient(ar, m_client);
  if (!modern) return;
  if (v == 10) {
    std::int32_t length = 0;
    ar >> length;
    // A negative length turns into a huge one, -1 into 4294967295, and reaches CheckCount as that.
    const auto size = static_cast<std::uint32_t>(length);
    docarchive::CheckCount(ar, size, 1);
    std::vector<std::uint8_t> buffer(size);
    if (size > 0 && ar.Read(buffer.data(), size) != size)
      AfxThrowArchiveException(CArchiveException::endOfFile);
    CString text;
    ar >> text;
    // The members change only after both bytes and text have been read, so a failed read keeps the
    // earlier block.
    m_reserved = std::move(buffer);
    m_reservedText = text;
  } else {
    // Versions without the block drop what an earlier load left, so it cannot be saved into
    // another document.
    m_reserved.clear();
    m_reservedText.Empty();
  }
  if (v >= 9) {
    std::int32_t ignored = 0;
    ar >> ignored;
  }
  std::int32_t nV = 0, nH = 0;
  ar >> nV >> nH;
  if (nV > 0) {
    docarchive::CheckCount(ar, static_cast<std::uint64_t>(nV), 8);
    m_vertGuides.resize(static_cast<std::size_t>(nV));
    for (GuideLine& g : m_vertGuides) ar >> g.color >> g.position;
  }
  if (nH > 0) {
    docarchive::CheckCount(ar, static_cast<std::uint64_t>(nH), 8);
    m_horzGuides.resize(static_cast<std::size_t>(nH));
    for (GuideLine& g : m_horzGuides) ar >> g.color >> g.position;
  }
}
