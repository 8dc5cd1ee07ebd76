// The image element in native documents (by format level) and in the
// attribute blocks of the clipboard. Both carry the pixels; a document can
// carry them compressed (PNG), and both carry the comment sound file.
// Every count, size and length read is checked against what remains before
// anything is allocated; a stored image this program cannot decode leaves
// the element without image (the document then drops it) with a message.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <system_error>

#include "color/block_io.h"
#include "document/services.h"
#include "elements/format_level.h"
#include "path/path.h"
#include "platform/archive.h"
#include "platform/exceptions.h"
#include "platform/file.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/raster_ops.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"
#include "raster/raster_strings.h"
#include "raster/stored_level.h"

namespace fs = std::filesystem;

namespace {

// Upper limit on the paths of a clipboard mask: 1 << 20 is 1,048,576. ReadAttributeBlock applies
// it together with the check against the bytes left; the archive form relies on CheckCount alone.
constexpr int kMaxMaskPaths = 1 << 20;

// A depth of 16 is refused, and so is 0, the depth both writers store for an element without
// allocated pixels.
bool IsPlainDepth(int bpp) { return bpp == 1 || bpp == 4 || bpp == 8 || bpp == 24 || bpp == 32; }

// Bytes of one stored row: width x depth / 8, rounded up or down.
long long RowLength(int width, int bpp, bool roundUp)
{
    // The product is formed in 64 bits so that a large width cannot overflow. Ten pixels at 1 bit
    // are 10 bits, giving 2 bytes rounded up and 1 rounded down; five pixels rounded down give 0,
    // which the row functions handle separately. Rows are not padded beyond the byte.
    const long long bits = static_cast<long long>(width) * bpp;
    return roundUp ? (bits + 7) / 8 : bits / 8;
}

// Both the archive and the clipboard reader report bad data through this one exception. Because it
// does not return, callers can use the checked value on the next line.
[[noreturn]] void Damaged() { AfxThrowArchiveException(CArchiveException::badIndex); }

// The table has a fixed size of 256 entries of 4 bytes, whatever the depth. Entries beyond the
// palette, and the fourth byte of each entry, are stored as zero.
void WritePalette(CArchive& ar, const RasterImage& img)
{
    BYTE entries[1024] = {};
    const auto& pal = img.Palette();
    for (std::size_t i = 0; i < pal.size() && i < 256; ++i) {
        entries[4 * i] = pal[i].rgbBlue;
        entries[4 * i + 1] = pal[i].rgbGreen;
        entries[4 * i + 2] = pal[i].rgbRed;
    }
    ar.Write(entries, sizeof entries);
}

// Takes all 1024 bytes from the stream but keeps only the entries the depth can address: 2 at 1
// bit, 16 at 4 bits, 256 at 8 bits. The depth must have been checked before, since a negative one
// would make the shift invalid.
std::vector<RGBQUAD> ReadPalette(CArchive& ar, int bpp)
{
    BYTE entries[1024];
    ar.EnsureRead(entries, sizeof entries);
    std::vector<RGBQUAD> pal(static_cast<std::size_t>(1) << std::min(bpp, 8));
    for (std::size_t i = 0; i < pal.size(); ++i)
        pal[i] = RGBQUAD{entries[4 * i], entries[4 * i + 1], entries[4 * i + 2], 0};
    return pal;
}

// Checks a stored image's announced size and depth before anything is made.
void CheckPictureSize(int width, int height, int bpp)
{
    if (width <= 0 || height <= 0 || !IsPlainDepth(bpp)) Damaged();
    // Each side is limited first, then the area, computed in 64 bits because two permitted sides
    // could still multiply past the range of int.
    if (width > imaging::kMaxSide || height > imaging::kMaxSide ||
        static_cast<long long>(width) * height > imaging::kMaxResultPixels)
        Damaged();
}

// Reads a byte string whose length the stream announced, checked first.
std::vector<BYTE> ReadBytes(CArchive& ar, long long length)
{
    // The sign has to be tested before the cast, which would turn a negative length into a huge
    // unsigned one. CheckCount then runs before the vector is allocated.
    if (length < 0) Damaged();
    ar.CheckCount(static_cast<ULONGLONG>(length), 1);
    std::vector<BYTE> data(static_cast<std::size_t>(length));
    if (length > 0) ar.EnsureRead(data.data(), data.size());
    return data;
}

// Only informs the user and the log. The callers set m_imageState to 0 themselves and go on
// reading, so the fields after the image are still taken from the stream.
void ReportUnreadableImage()
{
    GetDocApp().LogError(LoadStringId(IDS_IMAGE_UNREADABLE_IN_DRAWING));
    AfxMessageBox(IDS_IMAGE_UNREADABLE_IN_DRAWING, MB_OK | MB_ICONEXCLAMATION);
}

// A comment path from the clipboard is copied only from the Media folder.
bool InMediaFolder(const CString& path)
{
    std::error_code ec;
    // Both paths are resolved before they are compared, so a path that climbs out of the folder
    // with ".." is judged by where it really ends.
    const fs::path folder = fs::weakly_canonical(RasterMediaFolder(), ec);
    const fs::path file = fs::weakly_canonical(PathFromCString(path), ec);
    if (ec) return false;
    // Only the immediate parent counts: a file in a subfolder of the Media folder does not match.
    return file.parent_path() == folder;
}

}  // namespace

// Judges by the leading content of the data, not by a name or a stored type. The loaders call it
// before LoadImage, so any other format the sniffer may recognise is turned down without a
// decoding attempt.
bool IsDecodableImageBlob(const BYTE* data, std::size_t size)
{
    switch (imaging::SniffFormat(data, size)) {
    case imaging::ImageFormat::Png:
    case imaging::ImageFormat::Jpeg:
    case imaging::ImageFormat::Tiff:
    case imaging::ImageFormat::Bmp:
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------------------
// Pieces shared by the forms

void EBitmap::WriteMaskBlock(CArchive& ar)
{
    // The flag and the pointer must both be set; otherwise a single 0 is the whole block, and
    // ReadMaskBlock clears the mask when it meets it.
    const bool has = m_hasClipMask && m_pClipMask;
    ar << static_cast<int>(has ? 1 : 0);
    if (!has) return;
    // The mask is flattened into one list of point counts and one run of points. Node kinds are
    // not stored, so the reader rebuilds each path as a move followed by straight lines.
    std::vector<int> counts;
    std::vector<CPoint> points;
    for (int i = 0; i < m_pClipMask->GetCount(); ++i) {
        SElem* child = m_pClipMask->GetAt(i);
        // Children that are not paths are left out of both lists, which keeps counts and points in
        // step. A mask without any path is still written as present, with zero counts.
        if (!child || !child->IsPath()) continue;
        const auto* path = static_cast<EPath*>(child);
        counts.push_back(static_cast<int>(path->m_points.size()));
        points.insert(points.end(), path->m_points.begin(), path->m_points.end());
    }
    ar.WriteCount(counts.size());
    for (int c : counts) ar << c;
    ar.WriteCount(points.size());
    for (const CPoint& p : points) ar << static_cast<int>(p.x) << static_cast<int>(p.y);
}

// Reverses WriteMaskBlock. Paths with fewer than minimumPoints points are dropped, but their
// points are still consumed. With counts 3 and 5 and a minimum of 4, the first path is skipped, at
// moves to 3, and the second takes points 3 to 7.
void EBitmap::ReadMaskBlock(CArchive& ar, int minimumPoints)
{
    int flag = 0;
    ar >> flag;
    if (flag != 1) {
        SetClipMask(nullptr);
        return;
    }
    const ULONGLONG nCounts = ar.ReadCount();
    // Each count takes 4 bytes in the stream and each point below 8, two ints. Both checks come
    // before the vectors are sized.
    ar.CheckCount(nCounts, 4);
    std::vector<int> counts(static_cast<std::size_t>(nCounts));
    for (int& c : counts) ar >> c;
    const ULONGLONG nPoints = ar.ReadCount();
    ar.CheckCount(nPoints, 8);
    std::vector<CPoint> points(static_cast<std::size_t>(nPoints));
    for (CPoint& p : points) {
        int x = 0, y = 0;
        ar >> x >> y;
        p = CPoint(x, y);
    }
    auto* mask = new EPicture(0);
    std::size_t at = 0;
    for (int c : counts) {
        // The negative test comes first because the cast would hide it. Since at never exceeds
        // points.size(), the subtraction cannot wrap around, whereas adding c to at and comparing
        // would need its own overflow check.
        if (c < 0 || static_cast<std::size_t>(c) > points.size() - at) {
            // The mask is still a plain pointer here, so it has to be deleted before the exception
            // leaves the function.
            delete mask;
            Damaged();
        }
        if (c > 0) {
            EPath path;
            for (int k = 0; k < c; ++k) {
                path.m_kinds.push_back(k == 0 ? kNodeMove : kNodeLine);
                path.m_points.push_back(points[at + static_cast<std::size_t>(k)]);
            }
            path.RecalcBounds(1);
            if (c >= minimumPoints) mask->AddElement(&path, nullptr);
        }
        // Advances for dropped paths as well; otherwise the following path would begin with the
        // points of the dropped one.
        at += static_cast<std::size_t>(c);
    }
    mask->RecalcBounds(1);
    SetClipMask(mask);
}

// The block has no length or version of its own, so the order of the fields is the format. It is
// shared by all levels that store geometry and has to match ReadGeometryBlock exactly; a new field
// here would shift everything that follows in older documents.
void EBitmap::WriteGeometryBlock(CArchive& ar)
{
    ar << static_cast<SIZE>(m_pImage->m_pixelSize) << static_cast<SIZE>(m_placedPixelSize)
       << static_cast<SIZE>(m_rotationExtent);
    for (const CPoint& c : m_corners) ar << static_cast<POINT>(c);
    ar << static_cast<int>(m_fitOnRotate) << static_cast<RECT>(m_placement) << static_cast<int>(m_clipToCorners);
}

void EBitmap::ReadGeometryBlock(CArchive& ar)
{
    SIZE s;
    ar >> s;
    // The pixel size belongs to the image record, not the element, yet it travels at the head of
    // this block. It is set here before the pixels themselves have been read.
    m_pImage->m_pixelSize = CSize(s.cx, s.cy);
    ar >> s;
    m_placedPixelSize = CSize(s.cx, s.cy);
    ar >> s;
    m_rotationExtent = CSize(s.cx, s.cy);
    for (CPoint& c : m_corners) {
        POINT p;
        ar >> p;
        c = CPoint(p.x, p.y);
    }
    int v = 0;
    ar >> v;
    m_fitOnRotate = v;
    RECT r;
    ar >> r;
    m_placement = CRect(r.left, r.top, r.right, r.bottom);
    ar >> v;
    m_clipToCorners = v;
}

// Writes the rows in storage order without any header: the reader derives the row length from the
// width, depth and rounding that the level implies. An unallocated image writes nothing.
void EBitmap::WriteRows(CArchive& ar, bool roundUp)
{
    const RasterImage& img = m_pImage->m_bitmap;
    if (!img.IsAllocated()) return;
    const long long L = RowLength(img.Width(), img.BitsPerPixel(), roundUp);
    if (L <= 0) return;  // a row narrower than a byte at the rounded-down level
    std::vector<BYTE> row(static_cast<std::size_t>(L), 0);
    for (int i = 0; i < img.Height(); ++i) {
        const BYTE* s = imaging::StorageRow(img, i);
        // The row in memory may be longer or shorter than the stored one. Extra bytes are left
        // out, and a missing tail stays zero because the buffer starts zeroed and the copy never
        // reaches that part.
        std::memcpy(row.data(), s, std::min<std::size_t>(row.size(), static_cast<std::size_t>(img.BytesPerLine())));
        ar.Write(row.data(), row.size());
    }
}

// Builds a new image and moves it into the record only after the last row, so an exception on the
// way leaves the former bitmap in place. The rounding must be the one the level was written with,
// or each row after the first starts at the wrong byte.
void EBitmap::ReadRows(CArchive& ar, int width, int height, int bpp, int order,
                       const std::vector<RGBQUAD>* palette, bool roundUp, int view)
{
    CheckPictureSize(width, height, bpp);
    const long long L = RowLength(width, bpp, roundUp);
    // Refuses a picture whose rows cannot fit in the rest of the stream before Create allocates
    // it. The lower bound of 1 keeps the element size from being zero when a narrow row rounds
    // down to nothing.
    ar.CheckCount(static_cast<ULONGLONG>(height), static_cast<std::size_t>(std::max<long long>(L, 1)));
    RasterImage img;
    // The resolution is taken over from the bitmap about to be replaced, so callers can set it
    // beforehand; they also set it again afterwards.
    img.SetResolution(m_pImage->m_bitmap.XResolution(), m_pImage->m_bitmap.YResolution());
    const ColorOrder co = order == 0 ? ColorOrder::RGB : ColorOrder::BGR;
    if (!img.Create(width, height, bpp, co, view == VIEW_BOTTOM_LEFT ? VIEW_BOTTOM_LEFT : VIEW_TOP_LEFT, palette))
        AfxThrowMemoryException();
    std::vector<BYTE> row(static_cast<std::size_t>(L));
    // When L is 0 the writer stored no row bytes at all, so none are read.
    for (int i = 0; i < height && L > 0; ++i) {
        ar.EnsureRead(row.data(), row.size());
        std::memcpy(imaging::StorageRow(img, i), row.data(),
                    std::min<std::size_t>(row.size(), static_cast<std::size_t>(img.BytesPerLine())));
    }
    m_pImage->m_bitmap = std::move(img);
}

// Stores the bare file name, the length and the bytes. The file is read completely before anything
// is written, so a file that fails halfway is stored as no comment instead of a truncated record.
void EBitmap::WriteCommentFile(CArchive& ar)
{
    const CString& path = m_pImage->m_commentFile;
    std::vector<char> data;
    bool open = false;
    if (!path.IsEmpty()) {
        std::ifstream in(PathFromCString(path), std::ios::binary);
        if (in) {
            in.seekg(0, std::ios::end);
            const std::streamoff n = in.tellg();
            in.seekg(0, std::ios::beg);
            // The length is stored as an int, so a file above 2,147,483,647 bytes is treated like
            // one that could not be opened.
            if (n >= 0 && n <= 0x7FFFFFFF) {
                data.resize(static_cast<std::size_t>(n));
                if (n > 0) in.read(data.data(), n);
                open = in.gcount() == n || n == 0;
            }
        }
    }
    if (!open) {
        // An empty name ends the record: no length follows, and ReadCommentFile stops at the same
        // point.
        ar << CString();
        return;
    }
    std::string name = path.str();
    // The folder is cut off at the last separator of either kind, so a path ending in
    // \sounds\note.wav is stored as note.wav. The loading side chooses its own folder.
    const auto cut = name.find_last_of("\\/");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    ar << CString(name);
    ar << static_cast<int>(data.size());
    if (!data.empty()) ar.Write(data.data(), data.size());
}

void EBitmap::ReadCommentFile(CArchive& ar)
{
    CString name;
    ar >> name;
    m_pImage->m_commentFile.Empty();
    if (name.IsEmpty()) return;
    int length = 0;
    ar >> length;
    std::vector<BYTE> data;
    // The bytes are taken from the stream before the target is known to be usable. If the file
    // cannot be created later, the archive still stands at the next field and loading goes on.
    if (length > 0) data = ReadBytes(ar, length);
    else if (length < 0) Damaged();
    // Only a plain name, in the Media folder.
    const CString target = MakeMediaFileName(name);
    m_pImage->m_commentFile = target;
    if (target.IsEmpty() || length <= 0) return;
    std::ofstream out(PathFromCString(target), std::ios::binary | std::ios::trunc);
    if (!out) {
        m_pImage->m_commentFile.Empty();
        return;
    }
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // Closed explicitly before the test, because buffered data may only reach the disk now and a
    // full disk would otherwise go unnoticed.
    out.close();
    if (!out) {
        CString msg;
        msg.Format("%s.", CStringFromPath(PathFromCString(target)).GetString());
        GetDocApp().LogError(msg);
        std::error_code ec;
        // Removes the incomplete file. The error code version is used so that a failed removal
        // does not throw and end the loading of the document.
        fs::remove(PathFromCString(target), ec);
        m_pImage->m_commentFile.Empty();
    }
}

// ---------------------------------------------------------------------------
// Archive form

void EBitmap::Serialize(CArchive& ar)
{
    // The element part comes before the base part, the reverse of the attribute blocks. Storing
    // uses the global format level, while loading takes the level from the archive's schema.
    if (ar.IsStoring()) {
        // Any state other than 1 is stored as that number alone. StoreElementPart begins with 1,
        // so from level 6 on the loader can tell the two cases apart by the first int.
        if (m_imageState != 1) {
            ar << static_cast<int>(m_imageState);
            return;
        }
        StoreElementPart(ar, g_formatLevel);
        SElem::Serialize(ar);
        return;
    }
    const int level = LevelFromSchema(ar.GetObjectSchema(), m_formatLevel);
    m_formatLevel = level;
    // The first test also lets negative levels through, which the next line rules out. At an
    // unknown level nothing is read and the image state is left alone.
    const bool known = level <= 7 || level == 71 || level == 72 || level == 80 || level == 90 ||
                       (level >= 100 && level <= 107);
    if (!known || level < 0) return;
    // Assumes a usable image; LoadElementPart lowers the state when the stream says otherwise or
    // the image cannot be decoded.
    m_imageState = 1;
    // A stored state other than 1 ends the element there (no base part).
    if (!LoadElementPart(ar, level)) return;
    SElem::Serialize(ar);
}

void EBitmap::StoreElementPart(CArchive& ar, int level)
{
    const RasterImage& img = m_pImage->m_bitmap;
    // Without pixels the depth is written as 0, which also passes the bpp <= 8 tests below, so a
    // zeroed palette is stored in that case.
    const int bpp = img.IsAllocated() ? img.BitsPerPixel() : 0;
    const int w = img.Width(), h = img.Height();
    if (level == 90 || (level >= 100 && level <= 107)) {
        // The leading 1 is the image state. The 0 and the empty string fill two places that the
        // loader reads and discards, and they must stay for the title to be found.
        ar << 1 << 0 << CString() << m_pImage->m_title;
        WriteCommentFile(ar);
        WriteMaskBlock(ar);
        WriteGeometryBlock(ar);
        const int order = img.Order() == ColorOrder::RGB ? 0 : 1;
        ar << bpp << w << h << order;
        ar << m_pImage->m_created;
        ar << m_pImage->m_rulerScale << static_cast<int>(m_pImage->m_rulerUnit);
        const int compress = g_rasterUseCompression;
        // The setting is stored as it is, even when the depth rules compression out. An 8-bit
        // image with the setting on writes 1 here and then palette and rows; the loader applies
        // the depth test again to pick the same branch.
        ar << compress;
        if (bpp == 24 && compress != 0) {
            // In this branch the resolution comes before the result flag; in the uncompressed one
            // it follows the palette. The loader mirrors both orders.
            ar << img.XResolution() << img.YResolution();
            std::vector<std::uint8_t> blob;
            const imaging::CodecError e = imaging::SaveImage(img, imaging::ImageFormat::Png, g_rasterCompressionLevel, blob);
            if (e == imaging::CodecError::None && blob.size() <= 0x7FFFFFFFu) {
                ar << 1 << static_cast<int>(blob.size());
                ar.Write(blob.data(), blob.size());
            } else {
                // A 0 in place of the 1 announces plain rows, so a failed compression costs space
                // but no pixels. No palette is needed, as only 24-bit images get here.
                ar << 0;
                CString msg;
                msg.Format(LoadStringId(IDS_IMAGE_COMPRESSION_FAILED).GetString(), static_cast<int>(e));
                GetDocApp().LogError(msg);
                WriteRows(ar, true);
            }
        } else {
            if (bpp <= 8) WritePalette(ar, img);
            ar << img.XResolution() << img.YResolution();
            WriteRows(ar, true);
        }
        ar << static_cast<int>(m_pImage->m_slantAngle) << static_cast<int>(m_pImage->m_rotationAngle);
        return;
    }
    if (level == 71 || level == 72 || level == 80) {
        ar << 1;
        WriteMaskBlock(ar);
        WriteGeometryBlock(ar);
        ar << bpp << w << h;
        if (bpp <= 8) WritePalette(ar, img);
        ar << img.XResolution() << img.YResolution();
        // These levels store no colour order: their rows are blue first.
        if (bpp >= 24 && img.Order() == ColorOrder::RGB) {
            // The bitmap itself is converted for the write and converted back afterwards, so the
            // element keeps its colour order in memory.
            m_pImage->m_bitmap.ChangeColorOrder(ColorOrder::BGR);
            // Level 71 rounds the row length down, 72 and 80 round it up. Ten pixels at 1 bit
            // therefore take 1 byte at level 71 and 2 at the others.
            WriteRows(ar, level != 71);
            m_pImage->m_bitmap.ChangeColorOrder(ColorOrder::RGB);
        } else {
            WriteRows(ar, level != 71);
        }
        ar << static_cast<int>(m_pImage->m_slantAngle) << static_cast<int>(m_pImage->m_rotationAngle);
        return;
    }
    ar << 1;
}

// Returns false only when a level from 6 on stored a state other than 1, in which case no base
// part follows. Levels 0 to 5 return true even without an image, since their base part is there
// regardless. Damaged data leaves by exception.
bool EBitmap::LoadElementPart(CArchive& ar, int level)
{
    CBitmapRecord& rec = *m_pImage;
    int v = 0;
    // Reads a length and a complete image file. When decoding fails it sets the state to 0 and
    // returns normally, because the bytes are already consumed and the fields behind them can
    // still be read.
    auto readEmbeddedFile = [&](int bpp, int order) {
        int length = 0;
        ar >> length;
        const std::vector<BYTE> data = ReadBytes(ar, length);
        RasterImage img;
        const ColorOrder co = order == 0 ? ColorOrder::RGB : ColorOrder::BGR;
        // A depth outside the plain ones is not treated as damage here; 0 is passed to the decoder
        // in its place.
        const int depth = IsPlainDepth(bpp) ? bpp : 0;
        if (!IsDecodableImageBlob(data.data(), data.size()) ||
            imaging::LoadImage(data.data(), data.size(), img, depth, co) != imaging::CodecError::None) {
            m_imageState = 0;
            ReportUnreadableImage();
            return;
        }
        rec.m_bitmap = std::move(img);
    };

    // Level 0 carries its own version number inside the element. Up to 6 nothing else is read
    // here; 7 adds geometry, depth, order and the image file; above 7 there is also a flag before
    // the image and two angles after it. At version 7 the flag keeps its initial 1, so the image
    // is read.
    if (level == 0) {
        ar >> v;
        m_version = v;
        const int oldVersion = v;
        if (oldVersion > 6) {
            ReadGeometryBlock(ar);
            int bpp = 0, order = 1, flag = 1;
            ar >> bpp >> order;
            if (oldVersion > 7) ar >> flag;
            if (flag == 1) {
                readEmbeddedFile(bpp, order);
            } else {
                int length = 0;
                // Without an image there is still one int in the stream, read only to reach the
                // angles.
                ar >> length;
                m_imageState = 0;
            }
            if (oldVersion > 7) ar >> rec.m_slantAngle >> rec.m_rotationAngle;
        }
        rec.m_title = "OSTRAVINE";
        return true;
    }
    if (level >= 1 && level <= 5) {
        // Only level 5 of this group has a mask block, and it comes before the geometry.
        if (level == 5) ReadMaskBlock(ar, 4);
        ReadGeometryBlock(ar);
        int bpp = 0, order = 1, state = 0;
        ar >> bpp >> order >> state;
        m_imageState = state;
        // The state is stored after the geometry in these levels. Any value but 1 means no image
        // file follows, though the angles still do.
        if (state == 1) readEmbeddedFile(bpp, order);
        ar >> rec.m_slantAngle >> rec.m_rotationAngle;
        AfterPixelsLoaded(level);
        rec.m_title = "OSTRAVINE";
        return true;
    }
    if (level == 6) {
        ar >> v;
        if (v != 1) {
            m_imageState = v;
            return false;
        }
        ReadMaskBlock(ar, 4);
        ReadGeometryBlock(ar);
        int bpp = 0, w = 0, h = 0, xres = 0, yres = 0;
        ar >> bpp >> w >> h >> xres >> yres;
        // ReadRows carries this resolution into the new image. Level 6 has no palette, so none is
        // passed, and its rows are rounded down.
        rec.m_bitmap.SetResolution(xres, yres);
        ReadRows(ar, w, h, bpp, 1, nullptr, false, VIEW_TOP_LEFT);
        rec.m_bitmap.SetResolution(xres, yres);
        ar >> rec.m_slantAngle >> rec.m_rotationAngle;
        AfterPixelsLoaded(level);
        rec.m_title = "OSTRAVINE";
        return true;
    }
    if (level == 7 || level == 71 || level == 72 || level == 80) {
        ar >> v;
        if (v != 1) {
            m_imageState = v;
            return false;
        }
        ReadMaskBlock(ar, 4);
        ReadGeometryBlock(ar);
        int bpp = 0, w = 0, h = 0, xres = 0, yres = 0;
        ar >> bpp >> w >> h;
        // Has to come before the palette, whose size is computed from the depth by a shift.
        // ReadRows repeats the check for callers that did not make it.
        CheckPictureSize(w, h, bpp);
        std::vector<RGBQUAD> pal;
        if (bpp <= 8) pal = ReadPalette(ar, bpp);
        ar >> xres >> yres;
        // Levels 7 and 71 are read with rows rounded down, 72 and 80 rounded up, matching
        // StoreElementPart for the levels it writes. The order is fixed at 1, blue first.
        ReadRows(ar, w, h, bpp, 1, pal.empty() ? nullptr : &pal, level == 72 || level == 80, VIEW_TOP_LEFT);
        rec.m_bitmap.SetResolution(xres, yres);
        ar >> rec.m_slantAngle >> rec.m_rotationAngle;
        AfterPixelsLoaded(level);
        // These levels store no title, so one is chosen by whether the mask block just read left a
        // mask.
        rec.m_title = m_hasClipMask ? "OSTRAVINE region" : "OSTRAVINE";
        return true;
    }
    // 90 and 100 to 107.
    ar >> v;
    if (v != 1) {
        m_imageState = v;
        return false;
    }
    int reserved = 0;
    CString reservedText;
    ar >> reserved >> reservedText >> rec.m_title;
    ReadCommentFile(ar);
    ReadMaskBlock(ar, 4);
    ReadGeometryBlock(ar);
    int bpp = 0, w = 0, h = 0, order = 1;
    ar >> bpp >> w >> h >> order;
    ar >> rec.m_created;
    ar >> rec.m_rulerScale >> rec.m_rulerUnit;
    int compress = 0;
    ar >> compress;
    CheckPictureSize(w, h, bpp);
    // With the import rule off, only 24-bit images count as compressed, which is the condition the
    // writer uses. With it on, the stored flag decides alone for every depth.
    const bool compressed = compress != 0 && (g_importCompressionRule || bpp == 24);
    if (compressed) {
        int xres = 0, yres = 0, result = 0;
        ar >> xres >> yres >> result;
        if (result == 1) {
            int count = 0;
            ar >> count;
            const std::vector<BYTE> blob = ReadBytes(ar, count);
            RasterImage img;
            const ColorOrder co = order == 0 ? ColorOrder::RGB : ColorOrder::BGR;
            if (IsDecodableImageBlob(blob.data(), blob.size()) &&
                imaging::LoadImage(blob.data(), blob.size(), img, bpp, co) == imaging::CodecError::None) {
                // The resolution stored in the document replaces whatever the decoder took from
                // the image file.
                img.SetResolution(xres, yres);
                rec.m_bitmap = std::move(img);
            } else {
                m_imageState = 0;
                ReportUnreadableImage();
            }
        } else {
            rec.m_bitmap.SetResolution(xres, yres);
            // The writer reaches this case when compression failed; the rows then follow without a
            // palette.
            ReadRows(ar, w, h, bpp, order, nullptr, true, VIEW_TOP_LEFT);
            rec.m_bitmap.SetResolution(xres, yres);
        }
    } else {
        std::vector<RGBQUAD> pal;
        if (bpp <= 8) pal = ReadPalette(ar, bpp);
        int xres = 0, yres = 0;
        ar >> xres >> yres;
        ReadRows(ar, w, h, bpp, order, pal.empty() ? nullptr : &pal, true, VIEW_TOP_LEFT);
        rec.m_bitmap.SetResolution(xres, yres);
    }
    ar >> rec.m_slantAngle >> rec.m_rotationAngle;
    AfterPixelsLoaded(level);
    return true;
}

void EBitmap::AfterPixelsLoaded(int level)
{
    RasterImage& img = m_pImage->m_bitmap;
    // Images are brought to the top-left view after loading, except at level 0.
    if (level != 0 && img.IsAllocated() && img.ViewPerspective() == VIEW_BOTTOM_LEFT)
        img.ChangeViewPerspective(VIEW_TOP_LEFT);
    const bool refit = level == 7 || level == 71 || level == 72 || level == 80 || level >= 90;
    if (!refit) return;
    // From level 90 on only the width of the extent is tested, and only with a usable image; the
    // earlier levels test both sides. An extent of 50 by 0 is kept at level 100 but recomputed at
    // level 80.
    const bool missing = level >= 90 ? (m_imageState == 1 && m_rotationExtent.cx == 0)
                                     : (m_rotationExtent.cx == 0 || m_rotationExtent.cy == 0);
    if (missing) {
        m_fitOnRotate = 1;
        UpdateRotationExtent();
    }
}

// ---------------------------------------------------------------------------
// Attribute blocks

namespace {

// A flag byte tells whether text follows, so an empty string takes a single byte. Otherwise the
// length and the characters come next, without a terminating zero: "ab" is stored as 1, 2, a, b.
void WriteText(BlockWriter& w, const CString& s)
{
    if (s.IsEmpty()) {
        const BYTE zero = 0;
        w.Raw(&zero, 1);
        return;
    }
    const BYTE one = 1;
    w.Raw(&one, 1);
    w.Int(s.GetLength());
    w.Raw(s.GetString(), static_cast<UINT>(s.GetLength()));
}

CString ReadText(BlockReader& r)
{
    BYTE flag = 0;
    r.Raw(&flag, 1);
    if (!flag) return CString();
    const int n = r.Int();
    // The length is compared with what is left in the block before the string is allocated, with
    // the sign tested ahead of the cast.
    if (n < 0 || static_cast<std::uint64_t>(n) > r.Remaining()) Damaged();
    std::string s(static_cast<std::size_t>(n), '\0');
    if (n > 0) r.Raw(s.data(), static_cast<UINT>(n));
    return CString(s);
}

}  // namespace

void EBitmap::WriteAttributeBlock(CFile* file, int flag)
{
    SElem::WriteAttributeBlock(file, flag);
    BlockWriter w(file);
    const int level = g_formatLevel;
    // The block is opened and closed at every level. At levels outside the group below it stays
    // empty, and the reader skips it by its level number.
    w.BeginBlock(level);
    if (level == 90 || (level >= 100 && level <= 107)) {
        const CBitmapRecord& rec = *m_pImage;
        const RasterImage& img = rec.m_bitmap;
        WriteText(w, rec.m_title);
        // The path is stored here, not the sound itself as in the archive form. Reading the block
        // therefore depends on the file still being in place.
        WriteText(w, rec.m_commentFile);
        if (m_hasClipMask && m_pClipMask) {
            const BYTE one = 1;
            w.Raw(&one, 1);
            std::vector<int> counts;
            std::vector<CPoint> points;
            for (int i = 0; i < m_pClipMask->GetCount(); ++i) {
                SElem* child = m_pClipMask->GetAt(i);
                if (!child || !child->IsPath()) continue;
                const auto* path = static_cast<EPath*>(child);
                counts.push_back(static_cast<int>(path->m_points.size()));
                points.insert(points.end(), path->m_points.begin(), path->m_points.end());
            }
            // Counts are plain ints here, unlike the WriteCount form of the archive, so the two
            // mask layouts cannot be read by each other's code.
            w.Int(static_cast<int>(counts.size()));
            for (int c : counts) w.Int(c);
            w.Int(static_cast<int>(points.size()));
            for (const CPoint& p : points) {
                w.Int(p.x);
                w.Int(p.y);
            }
        } else {
            const BYTE zero = 0;
            w.Raw(&zero, 1);
        }
        for (const CSize& s : {rec.m_pixelSize, m_placedPixelSize, m_rotationExtent}) {
            w.Int(s.cx);
            w.Int(s.cy);
        }
        for (const CPoint& c : m_corners) {
            w.Int(c.x);
            w.Int(c.y);
        }
        w.Int(m_fitOnRotate);
        w.Int(m_placement.left);
        w.Int(m_placement.top);
        w.Int(m_placement.right);
        w.Int(m_placement.bottom);
        w.Int(m_clipToCorners);
        const LONGLONG created = rec.m_created.GetTime();
        // The time is written as a raw 8-byte integer, and the reader takes exactly 8 bytes back.
        w.Raw(&created, 8);
        w.Int(rec.m_slantAngle);
        w.Int(rec.m_rotationAngle);
        const int bpp = img.IsAllocated() ? img.BitsPerPixel() : 0;
        w.Int(bpp);
        w.Int(img.Width());
        w.Int(img.Height());
        w.Int(img.Order() == ColorOrder::RGB ? 0 : 1);
        w.Int(img.XResolution());
        w.Int(img.YResolution());
        // The view is kept in this form, whereas the archive loader passes a fixed top-left one to
        // ReadRows.
        w.Int(img.ViewPerspective());
        w.Double(rec.m_rulerScale);
        w.Int(rec.m_rulerUnit);
        if (bpp <= 8) {
            BYTE entries[1024] = {};
            const auto& pal = img.Palette();
            for (std::size_t i = 0; i < pal.size() && i < 256; ++i) {
                entries[4 * i] = pal[i].rgbBlue;
                entries[4 * i + 1] = pal[i].rgbGreen;
                entries[4 * i + 2] = pal[i].rgbRed;
            }
            w.Raw(entries, sizeof entries);
        }
        const long long L = RowLength(img.Width(), bpp, true);
        // The row length goes out as a double and serves the reader as a check value. Lengths in
        // this range are exact in a double, so testing for equality works: 10 pixels at 24 bits
        // give 30.
        w.Double(static_cast<double>(L));
        if (img.IsAllocated()) {
            std::vector<BYTE> row(static_cast<std::size_t>(L), 0);
            for (int i = 0; i < img.Height(); ++i) {
                std::memcpy(row.data(), imaging::StorageRow(img, i),
                            std::min<std::size_t>(row.size(), static_cast<std::size_t>(img.BytesPerLine())));
                w.Raw(row.data(), static_cast<UINT>(row.size()));
            }
        }
    }
    w.EndBlock();
}

void EBitmap::ReadAttributeBlock(CFile* file, int* count)
{
    SElem::ReadAttributeBlock(file, count);
    BlockReader r(file);
    while (r.NextBlock()) {
        const int level = r.Level();
        // A block of another level is passed over whole and the loop continues. If several known
        // blocks follow each other, the last one determines the element.
        if (!(level == 90 || (level >= 100 && level <= 107))) {
            r.SkipBlockBody();
            continue;
        }
        CBitmapRecord& rec = *m_pImage;
        // From here to the last pixel row everything goes into locals. A block that breaks off in
        // the middle throws before this class's own fields are changed, so old and new values are
        // never mixed.
        const CString title = ReadText(r);
        const CString comment = ReadText(r);
        EPicture* mask = nullptr;
        BYTE hasMask = 0;
        r.Raw(&hasMask, 1);
        if (hasMask) {
            const int nPaths = r.Int();
            // The product is formed in 64 bits, 4 bytes for each count, so the comparison with the
            // remaining bytes cannot overflow.
            if (nPaths < 0 || nPaths > kMaxMaskPaths || static_cast<std::uint64_t>(nPaths) * 4 > r.Remaining()) Damaged();
            std::vector<int> counts(static_cast<std::size_t>(nPaths));
            for (int& c : counts) c = r.Int();
            const int nPoints = r.Int();
            if (nPoints < 0 || static_cast<std::uint64_t>(nPoints) * 8 > r.Remaining()) Damaged();
            std::vector<CPoint> points(static_cast<std::size_t>(nPoints));
            for (CPoint& p : points) {
                p.x = r.Int();
                p.y = r.Int();
            }
            mask = new EPicture(0);
            std::size_t at = 0;
            for (int c : counts) {
                if (c < 0 || static_cast<std::size_t>(c) > points.size() - at) {
                    // The guard is created only after this loop, so the mask must be deleted by
                    // hand before throwing.
                    delete mask;
                    Damaged();
                }
                // Every path with at least one point is kept, while the archive loaders ask for
                // four.
                if (c >= 1) {
                    EPath path;
                    for (int k = 0; k < c; ++k) {
                        path.m_kinds.push_back(k == 0 ? kNodeMove : kNodeLine);
                        path.m_points.push_back(points[at + static_cast<std::size_t>(k)]);
                    }
                    path.RecalcBounds(1);
                    mask->AddElement(&path, nullptr);
                }
                at += static_cast<std::size_t>(c);
            }
            mask->RecalcBounds(1);
        }
        // From here on the guard frees the mask if a later read or check throws.
        std::unique_ptr<EPicture> maskGuard(mask);
        CSize sizes[3];
        for (CSize& s : sizes) {
            s.cx = r.Int();
            s.cy = r.Int();
        }
        // Five corners are read, so the writer's loop over m_corners has to cover the same five.
        CPoint corners[5];
        for (CPoint& c : corners) {
            c.x = r.Int();
            c.y = r.Int();
        }
        const int fit = r.Int();
        CRect placement;
        placement.left = r.Int();
        placement.top = r.Int();
        placement.right = r.Int();
        placement.bottom = r.Int();
        const int clip = r.Int();
        LONGLONG created = 0;
        r.Raw(&created, 8);
        const int slant = r.Int(), rotation = r.Int();
        const int bpp = r.Int(), width = r.Int(), height = r.Int(), order = r.Int();
        const int xres = r.Int(), yres = r.Int(), view = r.Int();
        const double ruler = r.Double();
        const int rulerUnit = r.Int();
        CheckPictureSize(width, height, bpp);
        std::vector<RGBQUAD> pal;
        if (bpp <= 8) {
            BYTE entries[1024];
            r.Raw(entries, sizeof entries);
            // CheckPictureSize has already limited the depth to 1, 4 or 8 in this branch, so the
            // table has at most 256 entries and stays within the 1024 bytes read.
            pal.resize(static_cast<std::size_t>(1) << bpp);
            for (std::size_t i = 0; i < pal.size(); ++i)
                pal[i] = RGBQUAD{entries[4 * i], entries[4 * i + 1], entries[4 * i + 2], 0};
        }
        const double storedL = r.Double();
        const long long L = RowLength(width, bpp, true);
        // A writer that computed another row length would shift every row, so a difference is
        // treated as damage instead of being adapted to.
        if (!(storedL == static_cast<double>(L))) Damaged();
        // All pixel bytes must be present before Create allocates the image, so a short block with
        // large dimensions is turned away early.
        if (static_cast<std::uint64_t>(L) * static_cast<std::uint64_t>(height) > r.Remaining()) Damaged();
        RasterImage img;
        img.SetResolution(xres, yres);
        if (!img.Create(width, height, bpp, order == 0 ? ColorOrder::RGB : ColorOrder::BGR,
                        view == VIEW_BOTTOM_LEFT ? VIEW_BOTTOM_LEFT : VIEW_TOP_LEFT, pal.empty() ? nullptr : &pal))
            AfxThrowMemoryException();
        std::vector<BYTE> row(static_cast<std::size_t>(L));
        for (int i = 0; i < height; ++i) {
            r.Raw(row.data(), static_cast<UINT>(row.size()));
            std::memcpy(imaging::StorageRow(img, i), row.data(),
                        std::min<std::size_t>(row.size(), static_cast<std::size_t>(img.BytesPerLine())));
        }
        // Everything read: the element takes it.
        rec.m_title = title;
        rec.m_commentFile.Empty();
        if (!comment.IsEmpty() && InMediaFolder(comment)) {
            const CString target = MakeMediaFileName(comment);
            // The comment path stays empty when the source lies outside the folder, no target name
            // results or the copy fails; the rest of the element is still taken.
            if (!target.IsEmpty() && CopyCommentFile(comment, target)) rec.m_commentFile = target;
        }
        // Releasing the guard passes the mask on to the element. Without a mask in the block this
        // passes null, which clears a former one just as ReadMaskBlock does.
        SetClipMask(maskGuard.release());
        rec.m_pixelSize = sizes[0];
        m_placedPixelSize = sizes[1];
        m_rotationExtent = sizes[2];
        for (int i = 0; i < 5; ++i) m_corners[i] = corners[i];
        m_fitOnRotate = fit;
        m_placement = placement;
        m_clipToCorners = clip;
        rec.m_created = CTime(created);
        rec.m_slantAngle = slant;
        rec.m_rotationAngle = rotation;
        rec.m_rulerScale = ruler;
        rec.m_rulerUnit = rulerUnit;
        rec.m_bitmap = std::move(img);
    }
    // The caller may pass null when it has no use for the count.
    if (count) *count = r.LastCount();
}
