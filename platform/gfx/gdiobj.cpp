/*
 * Wrappers here are thin handles over shared data records. For pens, brushes, fonts and bitmaps, a
 * create call checks its arguments, fills a new record and hands it to adopt, which drops the old
 * record and claims the new one, so a call that fails leaves the previous object in place. The
 * record's owner field points back at the wrapper that claimed it and has to be cleared before
 * that wrapper lets go. Regions work differently: they hold a pixel set, a polygon shape or both,
 * and turn the shape into pixels when an operation needs them.
 */
#include <cstring>
#include <map>
#include <mutex>

#include "platform/gfx/gfx_internal.h"
#include "platform/gfx/raster_image.h"

using namespace gfx_detail;

namespace {

// Clears the back pointer only when it names this wrapper. A record can outlive the wrapper, for
// instance while a device context still refers to it, and would otherwise keep the address of a
// destroyed object. Another wrapper on the same record is not the owner, so its release must leave
// the field alone.
template <class D>
void release(const std::shared_ptr<D>& data, const CGdiObject* self) {
  if (data && data->owner == self) data->owner = nullptr;
}

// Function-local static, so the map exists on first use even when a picture is registered during
// static initialisation. Its users in this file hold resourceMutex() while they touch it.
std::map<UINT, QImage>& bitmapResources() {
  static std::map<UINT, QImage> resources;
  return resources;
}
std::mutex& resourceMutex() {
  static std::mutex m;
  return m;
}

}  // namespace

namespace gfx_detail {

// Each stock pen is built once and then handed out as the same record, so wrappers attached to one
// index report equal handles. An index that is not a pen gives null, which AttachStock turns into
// FALSE.
std::shared_ptr<const PenData> stockPen(int index) {
  static const auto white = [] { auto p = std::make_shared<PenData>(); p->info = {PS_SOLID, 0, RGB(255, 255, 255), {}}; p->stock = WHITE_PEN; return p; }();
  static const auto black = [] { auto p = std::make_shared<PenData>(); p->info = {PS_SOLID, 0, 0, {}}; p->stock = BLACK_PEN; return p; }();
  static const auto null = [] { auto p = std::make_shared<PenData>(); p->info = {PS_NULL, 0, 0, {}}; p->stock = NULL_PEN; return p; }();
  switch (index) {
    case WHITE_PEN: return white;
    case BLACK_PEN: return black;
    case NULL_PEN: return null;
    default: return nullptr;
  }
}

// The table is filled once, under call_once, and is only read afterwards. Its slots are the stock
// indices themselves, WHITE_BRUSH (0) to NULL_BRUSH (5), so the order of the colours must follow
// those constants. The last colour is a filler, since that brush has style BS_NULL.
std::shared_ptr<const BrushData> stockBrush(int index) {
  static std::shared_ptr<const BrushData> brushes[6];
  static std::once_flag once;
  std::call_once(once, [] {
    const COLORREF colors[] = {RGB(255, 255, 255), RGB(192, 192, 192), RGB(128, 128, 128),
                               RGB(64, 64, 64), RGB(0, 0, 0), 0};
    for (int i = 0; i < 6; ++i) {
      auto b = std::make_shared<BrushData>();
      b->info = {i == NULL_BRUSH ? static_cast<UINT>(BS_NULL) : static_cast<UINT>(BS_SOLID), colors[i], 0};
      b->stock = i;
      brushes[i] = b;
    }
  });
  if (index < 0 || index > NULL_BRUSH) return nullptr;
  return brushes[index];
}

// Fonts are made on first request and kept in a map guarded by the mutex. The index test comes
// first so that operator[] never adds an entry for a bad index; 15 lies inside the range but has
// no stock font.
std::shared_ptr<const FontData> stockFont(int index) {
  if (index < OEM_FIXED_FONT || index > DEFAULT_GUI_FONT || index == 15) return nullptr;
  static std::map<int, std::shared_ptr<const FontData>> fonts;
  static std::mutex m;
  std::lock_guard<std::mutex> lock(m);
  auto& f = fonts[index];
  if (!f) {
    auto data = std::make_shared<FontData>();
    const bool fixed = index == OEM_FIXED_FONT || index == ANSI_FIXED_FONT || index == SYSTEM_FIXED_FONT;
    // A negative lfHeight asks for the character height rather than the cell height, by the usual
    // LOGFONT convention.
    data->lf.lfHeight = (index == DEFAULT_GUI_FONT || index == ANSI_VAR_FONT) ? -11 : -13;
    data->lf.lfWeight = (index == SYSTEM_FONT || index == SYSTEM_FIXED_FONT) ? FW_BOLD : FW_NORMAL;
    std::strcpy(data->lf.lfFaceName, fixed ? "Courier New" : "Arial");
    data->stock = index;
    f = data;
  }
  return f;
}

}  // namespace gfx_detail

CGdiObject::~CGdiObject() = default;

BOOL CGdiObject::CreateStockObject(int index) { return AttachStock(index); }

// ---- CPen
CPen::~CPen() { release(m_data, this); }

BOOL CPen::DeleteObject() {
  if (!m_data) return FALSE;
  release(m_data, this);
  m_data.reset();
  return TRUE;
}

// The order matters: the old record must lose its back pointer before m_data is replaced. The new
// record is claimed only if it has no owner yet, so when two wrappers attach the same stock pen,
// the first stays its owner. Passing the record already held also works, because d keeps it alive
// and it is claimed again.
void CPen::adopt(std::shared_ptr<const PenData> d) {
  release(m_data, this);
  m_data = std::move(d);
  if (m_data && !m_data->owner) m_data->owner = this;
}

BOOL CPen::AttachStock(int index) {
  auto p = stockPen(index);
  if (!p) return FALSE;
  adopt(p);
  return TRUE;
}

// The simple form keeps just the dash bits: PS_GEOMETRIC | PS_DASH is stored as PS_DASH, so the
// pen is never geometric. User-style and alternate dashes are refused, as they need the extended
// form. A negative width becomes 0, and the top byte of the colour is dropped.
BOOL CPen::CreatePen(int style, int width, COLORREF color) {
  const UINT s = static_cast<UINT>(style);
  if ((s & PS_STYLE_MASK) > PS_INSIDEFRAME) return FALSE;
  auto p = std::make_shared<PenData>();
  p->info.style = s & PS_STYLE_MASK;
  p->info.width = std::max(0, width);
  p->info.color = color & 0xFFFFFF;
  adopt(p);
  return TRUE;
}

// Unlike the simple form, this one stores the whole style word, with type, cap and join. The dash
// lengths are copied, so the caller's array need not outlive the call.
BOOL CPen::CreatePen(int style, int width, const LOGBRUSH* brush, int styleCount,
                     const DWORD* styleArray) {
  if (!brush) return FALSE;
  const UINT s = static_cast<UINT>(style);
  const UINT dash = s & PS_STYLE_MASK;
  if (dash > PS_ALTERNATE) return FALSE;
  if (dash == PS_USERSTYLE && (styleCount <= 0 || !styleArray)) return FALSE;
  const bool geometric = (s & PS_TYPE_MASK) == PS_GEOMETRIC;
  if (!geometric && width != 1) return FALSE;  // cosmetic pens are one pixel wide
  auto p = std::make_shared<PenData>();
  p->info.style = s;
  p->info.width = std::max(0, width);
  p->info.color = brush->lbStyle == BS_NULL ? 0 : (brush->lbColor & 0xFFFFFF);
  // A null brush makes a pen that draws nothing: only the dash bits change to PS_NULL, while type,
  // cap and join stay as given.
  if (brush->lbStyle == BS_NULL) p->info.style = (s & ~PS_STYLE_MASK) | PS_NULL;
  if (dash == PS_USERSTYLE) p->info.dashes.assign(styleArray, styleArray + styleCount);
  adopt(p);
  return TRUE;
}

BOOL CPen::CreatePenIndirect(const LOGPEN* pen) {
  if (!pen) return FALSE;
  return CreatePen(static_cast<int>(pen->lopnStyle), pen->lopnWidth.x, pen->lopnColor);
}

// Returns the size written, or 0 when there is no pen or no target. The style is the full word, so
// an extended pen also reports its type, cap and join bits; user dash lengths do not fit in LOGPEN
// and are available through GetInfo.
int CPen::GetLogPen(LOGPEN* out) const {
  if (!m_data || !out) return 0;
  out->lopnStyle = m_data->info.style;
  out->lopnWidth.x = m_data->info.width;
  out->lopnWidth.y = 0;
  out->lopnColor = m_data->info.color;
  return sizeof(LOGPEN);
}

// An empty wrapper answers with the PenInfo defaults, a solid black pen of width 0, so callers
// that must tell the two apart should test IsNull first.
PenInfo CPen::GetInfo() const { return m_data ? m_data->info : PenInfo{}; }

// ---- CBrush
CBrush::~CBrush() { release(m_data, this); }

BOOL CBrush::DeleteObject() {
  if (!m_data) return FALSE;
  release(m_data, this);
  m_data.reset();
  return TRUE;
}

void CBrush::adopt(std::shared_ptr<const BrushData> d) {
  release(m_data, this);
  m_data = std::move(d);
  if (m_data && !m_data->owner) m_data->owner = this;
}

BOOL CBrush::AttachStock(int index) {
  auto b = stockBrush(index);
  if (!b) return FALSE;
  adopt(b);
  return TRUE;
}

BOOL CBrush::CreateSolidBrush(COLORREF color) {
  auto b = std::make_shared<BrushData>();
  b->info = {BS_SOLID, color & 0xFFFFFF, 0};
  adopt(b);
  return TRUE;
}

BOOL CBrush::CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) return FALSE;
  auto b = std::make_shared<BrushData>();
  b->info = {BS_HATCHED, color & 0xFFFFFF, hatch};
  adopt(b);
  return TRUE;
}

// Pattern brushes are refused here because LOGBRUSH carries no bitmap this code could use; they
// come from CreatePatternBrush.
BOOL CBrush::CreateBrushIndirect(const LOGBRUSH* brush) {
  if (!brush) return FALSE;
  switch (brush->lbStyle) {
    case BS_SOLID: return CreateSolidBrush(brush->lbColor);
    case BS_NULL: {
      auto b = std::make_shared<BrushData>();
      b->info = {BS_NULL, brush->lbColor & 0xFFFFFF, 0};
      adopt(b);
      return TRUE;
    }
    case BS_HATCHED: return CreateHatchBrush(static_cast<int>(brush->lbHatch), brush->lbColor);
    default: return FALSE;
  }
}

BOOL CBrush::CreatePatternBrush(const CBitmap* bitmap) {
  if (!bitmap || !bitmap->data() || bitmap->data()->image.isNull()) return FALSE;
  auto b = std::make_shared<BrushData>();
  b->info = {BS_PATTERN, 0, 0};
  // copy() gives the brush pixels of its own, so drawing on the bitmap later does not change the
  // pattern.
  b->pattern = bitmap->data()->image.copy();
  adopt(b);
  return TRUE;
}

int CBrush::GetLogBrush(LOGBRUSH* out) const {
  if (!m_data || !out) return 0;
  out->lbStyle = m_data->info.style;
  out->lbColor = m_data->info.color;
  out->lbHatch = static_cast<std::uint32_t>(m_data->info.hatch);
  return sizeof(LOGBRUSH);
}

BrushInfo CBrush::GetInfo() const { return m_data ? m_data->info : BrushInfo{}; }

// ---- CFont
CFont::~CFont() { release(m_data, this); }

BOOL CFont::DeleteObject() {
  if (!m_data) return FALSE;
  release(m_data, this);
  m_data.reset();
  return TRUE;
}

void CFont::adopt(std::shared_ptr<const FontData> d) {
  release(m_data, this);
  m_data = std::move(d);
  if (m_data && !m_data->owner) m_data->owner = this;
}

BOOL CFont::AttachStock(int index) {
  auto f = stockFont(index);
  if (!f) return FALSE;
  adopt(f);
  return TRUE;
}

BOOL CFont::CreateFontIndirect(const LOGFONTA* font) {
  if (!font) return FALSE;
  auto f = std::make_shared<FontData>();
  f->lf = *font;
  // The caller's array may fill all its characters without a terminator, so one is forced before
  // the name is used as a string.
  f->lf.lfFaceName[31] = '\0';
  adopt(f);
  return TRUE;
}

BOOL CFont::CreatePointFont(int pointSizeTenths, const char* faceName, CDC* dc) {
  LOGFONTA lf{};
  const int dpi = dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
  // A point is 1/72 inch: 120 tenths at 96 dpi gives 12 * 96 / 72 = 16, stored as -16, and 100
  // tenths gives 13.33, rounded to -13.
  lf.lfHeight = -static_cast<LONG>(std::lround(pointSizeTenths / 10.0 * dpi / 72.0));
  lf.lfWeight = FW_NORMAL;
  // At most 31 characters are copied into a zeroed record, so a longer name is cut and still ends
  // in a zero. A null name leaves the face empty.
  if (faceName) std::strncpy(lf.lfFaceName, faceName, 31);
  return CreateFontIndirect(&lf);
}

int CFont::GetLogFont(LOGFONTA* out) const {
  if (!m_data || !out) return 0;
  *out = m_data->lf;
  return sizeof(LOGFONTA);
}

// ---- CBitmap
CBitmap::~CBitmap() { release(m_data, this); }

BOOL CBitmap::DeleteObject() {
  if (!m_data) return FALSE;
  release(m_data, this);
  m_data.reset();
  return TRUE;
}

void CBitmap::adopt(std::shared_ptr<BitmapData> d) {
  release(m_data, this);
  m_data = std::move(d);
  if (m_data && !m_data->owner) m_data->owner = this;
}

// Pixels are held as 32-bit RGB whatever depth is asked for; a 1-bit bitmap differs only in its
// mono flag and in holding just black and white at creation.
BOOL CBitmap::CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (width <= 0 || height <= 0 || planes != 1) return FALSE;
  if (bitsPerPixel != 1 && bitsPerPixel != 24 && bitsPerPixel != 32) return FALSE;
  // The product is taken in 64 bits because two large int sizes could overflow before the
  // comparison. 10000 x 10000 is the largest square accepted.
  if (static_cast<long long>(width) * height > 100'000'000LL) return FALSE;
  auto b = std::make_shared<BitmapData>();
  b->image = QImage(width, height, QImage::Format_RGB32);
  if (b->image.isNull()) return FALSE;
  // A new QImage has undefined contents, so the fill is what makes a bitmap without bits black.
  b->image.fill(qRgb(0, 0, 0));
  b->mono = bitsPerPixel == 1;
  if (bits) {
    const auto* p = static_cast<const std::uint8_t*>(bits);
    // Source rows are rounded up to whole 16-bit words: 10 pixels at 1 bit take 2 bytes, and 3
    // pixels at 24 bits take 9 bytes padded to 10.
    const int rowBytes = ((width * static_cast<int>(bitsPerPixel) + 15) / 16) * 2;
    for (int y = 0; y < height; ++y) {
      auto* line = reinterpret_cast<QRgb*>(b->image.scanLine(y));
      const std::uint8_t* row = p + static_cast<std::size_t>(y) * rowBytes;
      for (int x = 0; x < width; ++x) {
        if (bitsPerPixel == 1) {
          // The leftmost pixel is the highest bit of its byte: x = 10 reads row[1] with mask 0x80
          // >> 2 = 0x20. A set bit becomes white.
          line[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
        } else {
          const int bpp = static_cast<int>(bitsPerPixel) / 8;
          const std::uint8_t* px = row + x * bpp;
          // Source bytes come in the order blue, green, red; at 32 bits the fourth byte is
          // ignored.
          line[x] = qRgb(px[2], px[1], px[0]);
        }
      }
    }
  }
  adopt(b);
  return TRUE;
}

// Monochrome is passed on only from a memory context whose selected bitmap is monochrome. Any
// other context, or none, gives 32 bits.
BOOL CBitmap::CreateCompatibleBitmap(CDC* dc, int width, int height) {
  const bool mono = dc && dc->impl() && dc->impl()->bitmap && dc->impl()->bitmap->mono &&
                    dc->impl()->memory;
  return CreateBitmap(width, height, 1, mono ? 1 : 32, nullptr);
}

void RegisterBitmapResource(UINT id, const RasterImage& image) {
  std::lock_guard<std::mutex> lock(resourceMutex());
  // Registering an id again replaces its picture. Converting here means LoadBitmap can use the
  // stored image as it is, in the same pixel format as other bitmaps.
  bitmapResources()[id] = rasterToQImage(image).convertToFormat(QImage::Format_RGB32);
}

void UnregisterBitmapResource(UINT id) {
  std::lock_guard<std::mutex> lock(resourceMutex());
  bitmapResources().erase(id);
}

BOOL CBitmap::LoadBitmap(UINT resourceId) {
  QImage img;
  {
    std::lock_guard<std::mutex> lock(resourceMutex());
    auto it = bitmapResources().find(resourceId);
    if (it == bitmapResources().end()) return FALSE;
    // QImage copies share their pixels until one is written, so this is cheap under the lock, and
    // the loaded bitmap stays valid if the id is unregistered later.
    img = it->second;
  }
  auto b = std::make_shared<BitmapData>();
  b->image = img;
  adopt(b);
  return TRUE;
}

BOOL CBitmap::CreateFromImage(const RasterImage& image) {
  if (!image.IsAllocated()) return FALSE;
  auto b = std::make_shared<BitmapData>();
  b->image = rasterToQImage(image).convertToFormat(QImage::Format_RGB32);
  // The conversion above loses the source depth, so the flag is what remembers that the picture
  // was 1-bit.
  b->mono = image.BitsPerPixel() == 1;
  adopt(b);
  return TRUE;
}

// Describes the bitmap by its nominal depth, not by how the pixels are stored: 17 pixels wide
// gives 4 bytes per row when monochrome and 68 otherwise. bmBits stays null, so pixels are not
// reachable this way.
int CBitmap::GetBitmap(BITMAP* out) const {
  if (!m_data || !out) return 0;
  out->bmType = 0;
  out->bmWidth = m_data->image.width();
  out->bmHeight = m_data->image.height();
  out->bmPlanes = 1;
  out->bmBitsPixel = m_data->mono ? 1 : 32;
  out->bmWidthBytes = m_data->mono ? ((out->bmWidth + 15) / 16) * 2 : out->bmWidth * 4;
  out->bmBits = nullptr;
  return sizeof(BITMAP);
}

CSize CBitmap::GetSize() const {
  if (!m_data) return {};
  return {m_data->image.width(), m_data->image.height()};
}

COLORREF CBitmap::GetPixel(int x, int y) const {
  if (!m_data || !m_data->image.valid(x, y)) return CLR_INVALID;
  return fromQRgb(m_data->image.pixel(x, y));
}

// ---- CRgn
CRgn::CRgn() = default;
CRgn::~CRgn() = default;

BOOL CRgn::DeleteObject() {
  if (!m_region && !m_shape) return FALSE;
  m_region.reset();
  m_shape.reset();
  return TRUE;
}

// r may be this object's own pixel set: the copy is complete before the old one is freed. The
// shape has to go, or region data and shape would describe different areas.
void CRgn::setRegion(const Region& r) {
  m_shape.reset();
  m_region = std::make_unique<Region>(r);
}

// Rasterises the polygons once and caches the result; the shape is kept, so the handle does not
// change. The pointer belongs to this object and is good until the region is next changed or
// deleted. Null means nothing was created.
const Region* CRgn::region() const {
  if (!m_region && m_shape) m_region = std::make_unique<Region>(Region::FromPolygons(m_shape->polygons, m_shape->winding));
  return m_region.get();
}

BOOL CRgn::CreateRectRgn(int x1, int y1, int x2, int y2) {
  setRegion(Region::FromRect(x1, y1, x2, y2));
  return TRUE;
}
BOOL CRgn::CreateRectRgnIndirect(const RECT* r) {
  return r ? CreateRectRgn(r->left, r->top, r->right, r->bottom) : FALSE;
}
BOOL CRgn::CreateEllipticRgn(int x1, int y1, int x2, int y2) {
  setRegion(Region::FromEllipse(x1, y1, x2, y2));
  return TRUE;
}
BOOL CRgn::CreateEllipticRgnIndirect(const RECT* r) {
  return r ? CreateEllipticRgn(r->left, r->top, r->right, r->bottom) : FALSE;
}

// Stores the outlines without rasterising them. The points of all polygons lie in one array, and
// the running index carries on from one to the next: with counts {3, 4} the second polygon starts
// at points[3].
BOOL CRgn::CreatePolyPolygonRgn(const POINT* points, const INT* counts, int polygons, int fillMode) {
  if (!points || !counts || polygons <= 0) return FALSE;
  if (fillMode != ALTERNATE && fillMode != WINDING) return FALSE;
  std::vector<std::vector<FPoint>> polys;
  std::size_t at = 0;
  for (int i = 0; i < polygons; ++i) {
    if (counts[i] < 0) return FALSE;
    std::vector<FPoint> poly;
    for (int k = 0; k < counts[i]; ++k, ++at)
      poly.push_back(FPoint{static_cast<double>(points[at].x), static_cast<double>(points[at].y)});
    polys.push_back(std::move(poly));
  }
  auto shape = std::make_shared<PolygonShape>();
  shape->polygons = std::move(polys);
  shape->winding = fillMode == WINDING;
  // Cached pixels of the former region must go, because region() would return them in place of the
  // new polygons.
  m_region.reset();
  m_shape = std::move(shape);
  return TRUE;
}

BOOL CRgn::CreatePolygonRgn(const POINT* points, int count, int fillMode) {
  if (count < 0) return FALSE;
  const INT c = count;
  return CreatePolyPolygonRgn(points, &c, 1, fillMode);
}

void CRgn::SetRectRgn(int x1, int y1, int x2, int y2) { setRegion(Region::FromRect(x1, y1, x2, y2)); }

// This object may also be a or b, since the result is built completely before setRegion replaces
// the old pixels. On RGN_ERROR the region keeps its former area.
int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
  if (!a || !a->region()) return RGN_ERROR;
  if (mode == RGN_COPY) {
    // Copying onto itself needs no work; the a->region() call above has already made sure that
    // m_region exists.
    if (a == this) return m_region->kind();
    setRegion(*a->region());
    return m_region->kind();
  }
  if (!b || !b->region()) return RGN_ERROR;
  Region::Op op;
  switch (mode) {
    case RGN_AND: op = Region::Op::And; break;
    case RGN_OR: op = Region::Op::Or; break;
    case RGN_XOR: op = Region::Op::Xor; break;
    case RGN_DIFF: op = Region::Op::Diff; break;
    default: return RGN_ERROR;
  }
  setRegion(Region::combine(*a->region(), *b->region(), op));
  return m_region->kind();
}

int CRgn::CopyRgn(const CRgn* src) { return CombineRgn(src, nullptr, RGN_COPY); }

BOOL CRgn::EqualRgn(const CRgn* other) const {
  if (!other || !region() || !other->region()) return FALSE;
  return *region() == *other->region();
}

// The pixels must be made before the shape is dropped, as they come from it. The shape cannot
// stay, because its points would still be at the old position.
int CRgn::OffsetRgn(int dx, int dy) {
  if (!region()) return RGN_ERROR;
  m_shape.reset();
  m_region->offset(dx, dy);
  return m_region->kind();
}

int CRgn::GetRgnBox(RECT* rect) const {
  if (!region() || !rect) return RGN_ERROR;
  *rect = m_region->bounds();
  return m_region->kind();
}

BOOL CRgn::PtInRegion(int x, int y) const {
  // A polygon not yet rasterised is tested directly, which spares building the whole pixel set for
  // a single hit test.
  if (m_shape && !m_region) return m_shape->contains(x, y);
  return m_region && m_region->contains(x, y);
}

BOOL CRgn::RectInRegion(const RECT* r) const {
  return r && region() && m_region->intersectsRect(r->left, r->top, r->right, r->bottom);
}

std::vector<RECT> CRgn::GetRects() const { return region() ? m_region->rects() : std::vector<RECT>{}; }

// ---- CPalette
CPalette::~CPalette() = default;

BOOL CPalette::DeleteObject() {
  if (!m_entries) return FALSE;
  m_entries.reset();
  return TRUE;
}

// The entries are copied. An empty list or one above 65536 entries is refused, and the palette
// held before stays.
BOOL CPalette::CreatePalette(const std::vector<PALETTEENTRY>& entries) {
  if (entries.empty() || entries.size() > 65536) return FALSE;
  m_entries = std::make_shared<std::vector<PALETTEENTRY>>(entries);
  return TRUE;
}

UINT CPalette::GetPaletteEntries(UINT start, UINT count, PALETTEENTRY* out) const {
  if (!m_entries || !out || start >= m_entries->size()) return 0;
  // start is below the size here, so the subtraction cannot wrap: with 256 entries, start 250 and
  // count 10 copy 6.
  const UINT n = std::min<UINT>(count, static_cast<UINT>(m_entries->size()) - start);
  std::copy(m_entries->begin() + start, m_entries->begin() + start + n, out);
  return n;
}

// Compares squared distances in red, green and blue. For (100, 100, 100), black scores 30000 and
// white 72075, so black wins.
UINT CPalette::GetNearestPaletteIndex(COLORREF c) const {
  if (!m_entries || m_entries->empty()) return CLR_INVALID;
  UINT best = 0;
  long long bestD = -1;
  for (UINT i = 0; i < m_entries->size(); ++i) {
    const PALETTEENTRY& e = (*m_entries)[i];
    const long long dr = GetRValue(c) - e.peRed, dg = GetGValue(c) - e.peGreen, db = GetBValue(c) - e.peBlue;
    const long long d = dr * dr + dg * dg + db * db;
    // bestD is negative until the first entry has been scored. The strict comparison lets the
    // lowest index win a tie.
    if (bestD < 0 || d < bestD) { bestD = d; best = i; }
  }
  return best;
}
