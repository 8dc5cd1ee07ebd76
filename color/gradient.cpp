/*
 * Holds a gradient's colour stops, kind, angle and optional texture image, and stores them in two
 * forms. Serialize writes the archive form at g_formatLevel and reads it at m_loadLevel, handing
 * the texture to the image block methods; WriteToFile and ReadFromFile use tagged blocks that
 * carry their own level. The texture counts only while m_kind is Image, and a load that finds no
 * usable image in the archive turns the kind to Linear. Field order in each writer must match its
 * reader.
 */
#include "color/gradient.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "color/block_io.h"
#include "color/format_level.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/message.h"
#include "platform/strings.h"

IMPLEMENT_SERIAL(SGradient, CObject, 0)

namespace {

// Stored palettes have this fixed size; shorter ones are padded with zeros on writing.
constexpr int kPaletteBytes = 1024;

void ArchiveRead(CArchive& ar, void* data, UINT size)
{
    // An empty vector may have a null data pointer, so a zero size makes no read.
    if (size) ar.EnsureRead(data, size);
}

// Rejects image dimensions that cannot be real before anything is allocated.
void CheckImageHeader(int w, int h, int bpp)
{
    // Zero width or height passes and gives an image without pixels; zero bits per pixel does not.
    if (w < 0 || h < 0 || bpp <= 0 || bpp > 64)
        throw CArchiveException(CArchiveException::genericException);
}

// These levels add a leading integer, and for images the colour order, palette and resolutions.
// They are also the only levels the tagged form writes or reads; 71, 72 and 80 exist only in the
// archive form.
bool IsExtendedLevel(int level) { return level == 90 || (level >= 100 && level <= 107); }

}  // namespace

// ---------------------------------------------------------------------------
// Texture image

int SGradientImage::RowBytes() const
{
    // Rows are rounded up to whole bytes with no further alignment: 5 pixels of 24 bits take 15
    // bytes, 3 pixels of 1 bit take 1. The product is formed in 64 bits so that it cannot overflow
    // before the division.
    const long long bits = static_cast<long long>(bitsPerPixel) * width;
    return static_cast<int>((bits + 7) / 8);
}

// Gives zero-filled rows in place of the old ones and leaves the resolutions alone. pal is copied,
// and must not point to this image's own palette, which is cleared first.
void SGradientImage::Create(int w, int h, int bpp, int order, const std::vector<BYTE>* pal,
                            int perspective)
{
    width = w;
    height = h;
    bitsPerPixel = bpp;
    colorOrder = order;
    viewPerspective = perspective;
    palette.clear();
    if (pal) palette = *pal;
    // RowBytes reads width and bitsPerPixel, so both must be set before this line.
    rows.assign(static_cast<size_t>(h), std::vector<BYTE>(static_cast<size_t>(RowBytes()), 0));
    allocated = true;
}

// The dimensions keep their old values, so test allocated, not width or height, to learn whether
// there is an image.
void SGradientImage::Release()
{
    rows.clear();
    palette.clear();
    allocated = false;
}

// Only the order of the rows changes; viewPerspective is left for the caller to update.
void SGradientImage::FlipVertical() { std::reverse(rows.begin(), rows.end()); }

void SGradientImage::ReverseHorizontal()
{
    // Zero would pass the test for whole bytes below and then divide by a step of 0.
    if (bitsPerPixel <= 0) return;
    for (auto& row : rows) {
        if (bitsPerPixel % 8 == 0) {
            const size_t step = static_cast<size_t>(bitsPerPixel / 8);
            // A loaded row can be shorter or longer than RowBytes, so the pixel count is limited
            // by both the row and the width. Whole pixels are swapped, which keeps the byte order
            // inside each.
            const size_t n = std::min(row.size() / step, static_cast<size_t>(width));
            for (size_t i = 0, j = n; i + 1 < j; ++i) {
                --j;
                std::swap_ranges(row.begin() + static_cast<long>(i * step),
                                 row.begin() + static_cast<long>((i + 1) * step),
                                 row.begin() + static_cast<long>(j * step));
            }
        } else {
            // Sub-byte pixels, most significant bits first.
            const int bpp = bitsPerPixel;
            const int mask = (1 << bpp) - 1;
            auto get = [&](int x) {
                const int bit = x * bpp;
                // With 4 bits per pixel, pixel 0 gets shift 4 (the high half of the byte) and
                // pixel 1 gets shift 0.
                const int shift = 8 - bpp - (bit % 8);
                return (row[static_cast<size_t>(bit / 8)] >> shift) & mask;
            };
            auto set = [&](int x, int v) {
                const int bit = x * bpp;
                const int shift = 8 - bpp - (bit % 8);
                BYTE& b = row[static_cast<size_t>(bit / 8)];
                b = static_cast<BYTE>((b & ~(mask << shift)) | ((v & mask) << shift));
            };
            const int n = std::min(width, static_cast<int>(row.size() * 8 / static_cast<size_t>(bpp)));
            // Padding bits stay in place: for 3 pixels of 1 bit only pixels 0 and 2 change places.
            for (int i = 0, j = n - 1; i < j; ++i, --j) {
                const int a = get(i);
                set(i, get(j));
                set(j, a);
            }
        }
    }
}

// ---------------------------------------------------------------------------
// Construction and copies

SGradient::SGradient()
{
    // Loading levels 0 to 5 overwrites entries 1 and 2 and keeps the outer two, so the default
    // list needs at least three stops.
    m_colors = {{0.0, RGB(0, 0, 0), 0}, {0.0, RGB(0, 255, 0), 0}, {100.0, RGB(255, 0, 0), 0},
                {100.0, RGB(255, 255, 255), 0}};
}

// The default constructor runs first because CopyFrom does not set every member: the load level is
// not copied, nor is the image of a source that has another kind.
SGradient::SGradient(const SGradient& other) : SGradient() { CopyFrom(other); }

SGradient::~SGradient()
{
    m_colors.clear();
    if (m_kind == Image && m_image.allocated) m_image.Release();
}

// The caller owns the returned object.
SGradient* SGradient::Clone() const
{
    auto* g = new SGradient;
    g->CopyFrom(*this);
    return g;
}

void SGradient::CopyFrom(const SGradient& source)
{
    // Copying onto itself would release the image before it was copied.
    if (&source == this) return;
    m_colors = source.m_colors;
    m_kind = source.m_kind;
    m_angle = source.m_angle;
    m_level = source.m_level;
    m_tile = source.m_tile;
    if (source.m_kind == Image) {
        if (m_image.allocated) m_image.Release();
        m_image = source.m_image;  // a deep copy of the rows
        m_imageSize = source.m_imageSize;
    }
}

// ---------------------------------------------------------------------------
// Ramps, bounds, mirror, rotation

void SGradient::BuildColorRamp(int length, int r1, int g1, int b1, int r2, int g2, int b2,
                               std::vector<DWORD>* ramp, BOOL append) const
{
    // Only lengths from 11 to 99 set the limit; 10 or 500 both give 100.
    const int limit = (length > 10 && length < 100) ? length : 100;
    const double dr = r2 - r1, dg = g2 - g1, db = b2 - b1;
    // The step count is the distance between the colours in RGB space: black to white gives 441.
    // Equal colours give 0, raised to 1 to avoid dividing by zero, and so produce two identical
    // entries.
    int steps = static_cast<int>(std::sqrt(dr * dr + dg * dg + db * db));
    if (steps < 1) steps = 1;
    if (!append) ramp->clear();
    std::vector<DWORD> work;
    work.reserve(static_cast<size_t>(steps) + 1);
    for (int i = 0; i <= steps; ++i) {
        int r = r1 + i * (r2 - r1) / steps;
        int g = g1 + i * (g2 - g1) / steps;
        int b = b1 + i * (b2 - b1) / steps;
        r = std::min(r, 255);
        g = std::min(g, 255);
        b = std::min(b, 255);
        work.push_back(RGB(r, g, b));
    }
    // A short ramp is copied whole, both end colours included, which makes steps + 1 entries.
    if (steps <= limit) {
        ramp->insert(ramp->end(), work.begin(), work.end());
        return;
    }
    // A long ramp is thinned: 441 steps with limit 100 advance by 4.41 and take entries 0, 4, 8,
    // 13 and so on. The end colour at index 441 is not reached.
    const double step = static_cast<double>(steps) / limit;
    for (double x = 0.0; x < steps; x += step) ramp->push_back(work[static_cast<size_t>(x)]);
}

// Gives the square around the rectangle's centre whose half side is half the diagonal, so it
// covers the rectangle turned to any angle. For (0, 0, 6, 8) the radius is 5 and the centre (3,
// 4), giving (-2, -1, 8, 9).
RECT SGradient::GetRampBounds(RECT rect)
{
    if (rect.left == 0 && rect.top == 0 && rect.right == 0 && rect.bottom == 0) return RECT{};
    const double hy = (rect.bottom - rect.top) / 2.0;
    const double hx = (rect.right - rect.left) / 2.0;
    const double radius = std::sqrt(hy * hy + hx * hx);
    const int cx = (rect.left + rect.right) / 2;
    const int cy = (rect.top + rect.bottom) / 2;
    RECT out;
    out.left = static_cast<LONG>(cx - radius);
    out.top = static_cast<LONG>(cy - radius);
    out.right = static_cast<LONG>(cx + radius);
    out.bottom = static_cast<LONG>(cy + radius);
    return out;
}

void SGradient::Mirror(BOOL leftToRight, BOOL topToBottom)
{
    if (m_kind == Linear || m_kind == Rectangular) {
        if (topToBottom && !leftToRight) {
            // 90 becomes 270. 0 becomes 360, which Rotate or a load later brings back to 0.
            m_angle = 360 - m_angle;
        } else if (leftToRight && !topToBottom) {
            // The two ranges keep the result within 0 to 360: 30 becomes 150, and 200 becomes 540
            // - 200 = 340.
            if (m_angle >= 0 && m_angle <= 180)
                m_angle = 180 - m_angle;
            else if (m_angle > 180 && m_angle <= 360)
                m_angle = 540 - m_angle;
        }
    } else if (m_kind == Image) {
        if (leftToRight) m_image.ReverseHorizontal();
        if (topToBottom) m_image.FlipVertical();
    }
}

void SGradient::Rotate(double degrees)
{
    // The sum loses its fraction, then is folded into 0 to 359: 350 + 20 gives 10, and 10 - 30
    // gives -20, then 340.
    long long a = static_cast<long long>(std::trunc(static_cast<double>(m_angle) + degrees));
    if (a >= 360 || a <= -360) a %= 360;
    if (a < 0) a += 360;
    m_angle = static_cast<int>(a);
}

// ---------------------------------------------------------------------------
// Archive form

void SGradient::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        const int level = g_formatLevel;
        // An unknown level writes nothing at all, yet the old kind number is still replaced in
        // memory.
        if (!IsKnownFormatLevel(level)) {
            if (m_kind == OldRectangular) m_kind = Rectangular;
            return;
        }
        if (IsExtendedLevel(level)) ar << static_cast<int>(0);
        ar << static_cast<int>(m_angle);
        ar.WriteCount(static_cast<ULONGLONG>(m_colors.size()));
        // The stops are written as they lie in memory, so the layout of ColorDisplay is part of
        // the file format.
        if (!m_colors.empty())
            ar.Write(m_colors.data(), static_cast<UINT>(m_colors.size() * sizeof(ColorDisplay)));
        ar << static_cast<int>(m_level) << static_cast<int>(m_kind) << static_cast<int>(m_tile);
        if (m_kind == Image) StoreImageBlock(ar, IsExtendedLevel(level));
        // This follows the writing, so the record keeps the old kind number and loading replaces
        // it.
        if (m_kind == OldRectangular) m_kind = Rectangular;
        return;
    }

    // The record does not hold its level, so m_loadLevel must be set before loading. A level
    // outside both lists below reads nothing and only the final angle and kind corrections run.
    const int level = m_loadLevel;
    int v = 0;
    int kind = 0;
    // These levels hold just two colours. Level 0 has neither angle nor tile, which become 0 and
    // 1.
    if (level == 0 || (level >= 1 && level <= 5)) {
        int angle = 0;
        if (level >= 1) ar >> angle;
        int colorA = 0, colorB = 0;
        ar >> colorA >> colorB >> v;
        m_level = v;
        ar >> kind;
        if (level >= 1) {
            ar >> v;
            m_tile = v;
            m_angle = angle;
        } else {
            m_tile = 1;
            m_angle = 0;
        }
        m_kind = kind;
        // at() throws if the object has fewer than three stops, since this branch replaces entries
        // without resizing the list.
        m_colors.at(1) = ColorDisplay{0.0, static_cast<COLORREF>(colorA), m_colors.at(1).m_reserved};
        m_colors.at(2) = ColorDisplay{100.0, static_cast<COLORREF>(colorB), m_colors.at(2).m_reserved};
        if (m_kind == Image) LoadOldImageBlock(ar);
    } else if (level == 6 || level == 7 || level == 71 || level == 72 || level == 80 ||
               IsExtendedLevel(level)) {
        if (IsExtendedLevel(level)) ar >> v;  // reserved
        ar >> v;
        m_angle = v;
        m_colors.clear();
        const ULONGLONG count = ar.ReadCount();
        // The count is checked before the resize so that a damaged one does not cause a huge
        // allocation.
        ar.CheckCount(count, sizeof(ColorDisplay));
        m_colors.resize(static_cast<size_t>(count));
        if (count) ArchiveRead(ar, m_colors.data(), static_cast<UINT>(count * sizeof(ColorDisplay)));
        ar >> v;
        m_level = v;
        ar >> kind;
        ar >> v;
        m_tile = v;
        m_kind = kind;
        if (m_kind == Image) LoadImageBlock(ar, IsExtendedLevel(level));
    }
    // Whatever the level, the angle is brought into range and the old
    // rectangular kind number is replaced.

    while (m_angle < 0) m_angle += 360;
    while (m_angle > 360) m_angle -= 360;
    // The loops above let 360 through: 725 drops to 365 and then 5, but 720 stops at 360.
    if (m_angle == 360) m_angle = 0;
    if (m_kind == OldRectangular) m_kind = Rectangular;
}

void SGradient::StoreImageBlock(CArchive& ar, bool extended)
{
    // A single 0 stands for no image; LoadImageBlock answers it by making the gradient Linear.
    if (!m_image.allocated) {
        ar << static_cast<int>(0);
        return;
    }
    const unsigned long long dataSize =
        static_cast<unsigned long long>(m_image.RowBytes()) * static_cast<unsigned long long>(m_image.height);
    std::error_code ec;
    const auto space = std::filesystem::space(std::filesystem::current_path(ec), ec);
    // The space is that of the volume holding the current directory. If it cannot be determined it
    // counts as unlimited, so the image is still written.
    const unsigned long long freeBytes = ec ? ~0ull : space.available;
    if (dataSize >= freeBytes) {
        CString text;
        text.Format("Gradient: %s", LoadStringId(2355).GetString());
        AfxMessageBox(text);
        ar << static_cast<int>(0);
        return;
    }
    ar << static_cast<int>(1) << static_cast<int>(m_imageSize.cx) << static_cast<int>(m_imageSize.cy);
    ar << static_cast<int>(m_image.width) << static_cast<int>(m_image.height)
       << static_cast<int>(m_image.bitsPerPixel);
    if (extended) {
        ar << static_cast<int>(m_image.colorOrder);
        if (m_image.bitsPerPixel <= 8) {
            std::vector<BYTE> pal(m_image.palette);
            pal.resize(kPaletteBytes, 0);
            ar.Write(pal.data(), kPaletteBytes);
        }
        ar << static_cast<int>(m_image.xResolution) << static_cast<int>(m_image.yResolution);
    }
    const int rowBytes = m_image.RowBytes();
    for (int i = 0; i < m_image.height; ++i) {
        // Rows top first, whatever the storage order.
        const size_t k = static_cast<size_t>(m_image.viewPerspective == 4 ? m_image.height - 1 - i : i);
        std::vector<BYTE> row = k < m_image.rows.size() ? m_image.rows[k] : std::vector<BYTE>();
        // A missing or short row is filled with zeros and a long one cut, so the row lengths agree
        // with the header.
        row.resize(static_cast<size_t>(rowBytes), 0);
        ar.WriteCount(static_cast<ULONGLONG>(rowBytes));
        if (rowBytes) ar.Write(row.data(), static_cast<UINT>(rowBytes));
    }
}

void SGradient::LoadImageBlock(CArchive& ar, bool extended)
{
    int present = 0;
    ar >> present;
    if (present != 1) {
        m_kind = Linear;
        return;
    }
    int sw = 0, sh = 0, w = 0, h = 0, bpp = 0, order = 0;
    ar >> sw >> sh >> w >> h >> bpp;
    if (extended) ar >> order;
    CheckImageHeader(w, h, bpp);
    std::vector<BYTE> pal;
    if (extended && bpp <= 8) {
        pal.resize(kPaletteBytes);
        ArchiveRead(ar, pal.data(), kPaletteBytes);
    }
    // Each row carries at least its count: refuse heights the data cannot hold.
    ar.CheckCount(static_cast<ULONGLONG>(h), 2);
    // The old image is dropped only after the header, palette and height have been accepted; an
    // exception before this point leaves it in place.
    if (m_image.allocated) m_image.Release();
    m_imageSize = CSize(sw, sh);
    // Perspective 4 matches the loop below, which places the first row read at h - 1.
    // OrientationFix then reverses the rows and marks them as perspective 1.
    m_image.Create(w, h, bpp, order, pal.empty() ? nullptr : &pal, 4);
    if (extended) {
        int xr = 0, yr = 0;
        ar >> xr >> yr;
        m_image.xResolution = xr;
        m_image.yResolution = yr;
    }
    for (int i = 0; i < h; ++i) {
        const ULONGLONG n = ar.ReadCount();
        ar.CheckCount(n, 1);
        std::vector<BYTE>& row = m_image.rows[static_cast<size_t>(h - 1 - i)];
        // The count stored with the row decides its length, even where it differs from RowBytes.
        row.resize(static_cast<size_t>(n));
        ArchiveRead(ar, row.data(), static_cast<UINT>(n));
    }
    OrientationFix();
}

void SGradient::LoadOldImageBlock(CArchive& ar)
{
    int sw = 0, sh = 0, bpp = 0, order = 0, n = 0;
    ar >> sw >> sh >> bpp >> order >> n;
    // A negative count must be caught here, before the cast would turn it into a huge unsigned
    // one.
    if (n < 0) throw CArchiveException(CArchiveException::genericException);
    ar.CheckCount(static_cast<ULONGLONG>(n), 1);
    std::vector<BYTE> file(static_cast<size_t>(n));
    // The bytes are read although they are not used, so that the archive stands at the next record
    // afterwards.
    if (n) ArchiveRead(ar, file.data(), static_cast<UINT>(n));
    m_imageSize = CSize(sw, sh);
    // The embedded image file of the oldest records is not decoded here: the
    // gradient falls back to a linear one, as when the file cannot be read.
    m_kind = Linear;
}

void SGradient::OrientationFix()
{
    // Changing the perspective along with the rows makes a second call do nothing.
    if (m_image.viewPerspective == 4) {
        m_image.FlipVertical();
        m_image.viewPerspective = 1;
    }
}

// ---------------------------------------------------------------------------
// Tagged form

void SGradient::WriteToFile(CFile* file, int)
{
    BlockWriter w(file);
    const int level = g_formatLevel;
    if (IsExtendedLevel(level)) {
        w.BeginBlock(level);
        w.Int(m_angle);
        w.Int(static_cast<int>(m_colors.size()));
        if (!m_colors.empty())
            w.Raw(m_colors.data(), static_cast<UINT>(m_colors.size() * sizeof(ColorDisplay)));
        w.Int(m_level);
        w.Int(m_kind);
        w.Int(m_tile);
        if (m_kind == Image) {
            w.Int(m_imageSize.cx);
            w.Int(m_imageSize.cy);
            w.Int(m_image.width);
            w.Int(m_image.height);
            w.Int(m_image.bitsPerPixel);
            w.Int(m_image.colorOrder);
            w.Int(m_image.xResolution);
            w.Int(m_image.yResolution);
            // Rows go out in storage order here, so the perspective is stored with them; the
            // archive form reorders them instead.
            w.Int(m_image.viewPerspective);
            if (m_image.bitsPerPixel <= 8) {
                std::vector<BYTE> pal(m_image.palette);
                pal.resize(kPaletteBytes, 0);
                w.Raw(pal.data(), kPaletteBytes);
            }
            const int rowBytes = m_image.RowBytes();
            // The row length is stored once, as a double, and the rows follow without counts of
            // their own.
            w.Double(static_cast<double>(rowBytes));
            for (int i = 0; i < m_image.height; ++i) {
                std::vector<BYTE> row = static_cast<size_t>(i) < m_image.rows.size()
                                            ? m_image.rows[static_cast<size_t>(i)]
                                            : std::vector<BYTE>();
                row.resize(static_cast<size_t>(rowBytes), 0);
                if (rowBytes) w.Raw(row.data(), static_cast<UINT>(rowBytes));
            }
        }
    }
    w.EndBlock();
}

int SGradient::ReadFromFile(CFile* file, int* count)
{
    BlockReader r(file);
    while (r.NextBlock()) {
        const int level = r.Level();
        // Blocks of other levels are passed over, and the reader's last count is reported if the
        // caller asked for it.
        if (!IsExtendedLevel(level)) {
            r.SkipBlockBody();
            if (count) *count = r.LastCount();
            continue;
        }
        const int angle = r.Int();
        const int n = r.Int();
        // The product is taken in 64 bits and compared with the bytes left before anything is
        // allocated.
        if (n < 0 || static_cast<std::uint64_t>(n) * sizeof(ColorDisplay) > r.Remaining())
            throw CArchiveException(CArchiveException::endOfFile);
        // Reading into a local list keeps the present stops if the read throws.
        std::vector<ColorDisplay> colors(static_cast<size_t>(n));
        if (n) r.Raw(colors.data(), static_cast<UINT>(colors.size() * sizeof(ColorDisplay)));
        m_angle = angle;
        m_colors = std::move(colors);
        m_level = r.Int();
        m_kind = r.Int();
        m_tile = r.Int();
        if (m_kind == Image) {
            const int sw = r.Int();
            const int sh = r.Int();
            const int w = r.Int();
            const int h = r.Int();
            const int bpp = r.Int();
            const int order = r.Int();
            const int xr = r.Int();
            const int yr = r.Int();
            const int perspective = r.Int();
            if (w < 0 || h < 0 || bpp <= 0 || bpp > 64)
                throw CArchiveException(CArchiveException::genericException);
            std::vector<BYTE> pal;
            if (bpp <= 8) {
                pal.resize(kPaletteBytes);
                r.Raw(pal.data(), kPaletteBytes);
            }
            const double rd = r.Double();
            // Written as a negation so that a NaN is refused too. The upper bound keeps the cast
            // to an integer in range.
            if (!(rd >= 0.0) || rd > static_cast<double>(r.Remaining()))
                throw CArchiveException(CArchiveException::endOfFile);
            const std::uint64_t rowBytes = static_cast<std::uint64_t>(rd);
            if (rowBytes * static_cast<std::uint64_t>(h) > r.Remaining())
                throw CArchiveException(CArchiveException::endOfFile);
            // The image is filled separately and moved in at the end, so a failed read leaves
            // m_image unchanged.
            SGradientImage image;
            image.Create(w, h, bpp, order, pal.empty() ? nullptr : &pal, perspective);
            image.xResolution = xr;
            image.yResolution = yr;
            for (int i = 0; i < h; ++i) {
                std::vector<BYTE>& row = image.rows[static_cast<size_t>(i)];
                // The length from the file replaces the one Create worked out from width and
                // depth.
                row.resize(static_cast<size_t>(rowBytes));
                if (rowBytes) r.Raw(row.data(), static_cast<UINT>(rowBytes));
            }
            if (m_image.allocated) m_image.Release();
            m_image = std::move(image);
            m_imageSize = CSize(sw, sh);
        }
    }
    // The result is 0 even when no block was used; bad data is reported by exception.
    return 0;
}
