// The image element: construction, set-up after a picture was loaded, the
// comment sound file, the information lines and the statistics.

#include "raster/bitmap.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <system_error>

#include "document/services.h"
#include "elements/elem_strings.h"
#include "geometry/scalcul.h"
#include "platform/file.h"
#include "platform/imaging/image_codec.h"
#include "raster/comment_sound.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"
#include "raster/raster_strings.h"

namespace fs = std::filesystem;

// Registers the class so that an archive can create it by name. VERSIONABLE_SCHEMA leaves
// differing schema numbers to the class's own reading code instead of having them refused.
IMPLEMENT_SERIAL(EBitmap, SElem, 107 | VERSIONABLE_SCHEMA)

EBitmap::EBitmap()
{
    m_version = 8;
    SetBounds(CRect(0, 0, 0, 0));
    m_placement = CRect(0, 0, 0, 0);
    m_closed = 1;
    // The element owns this record until its destructor. The methods below use m_pImage without
    // testing it, so it must not be null during the element's life.
    m_pImage = new CBitmapRecord;
    m_pImage->m_created = CTime::GetCurrentTime();
    // Comes after SetBounds, because the corners are worked out from the bounds.
    ResetCornersFromBounds();
}

// Destroying the element also deletes its comment sound from disk, so two living elements must not
// name the same file in m_commentFile.
EBitmap::~EBitmap()
{
    // The history snapshots go with the base; what the element owns here.
    m_placement = CRect(0, 0, 0, 0);
    ClearBounds();
    m_outline.clear();
    if (m_pImage) {
        if (m_pImage->m_bitmap.IsAllocated()) m_pImage->m_bitmap.Free();
        if (!m_pImage->m_commentFile.IsEmpty()) {
            std::error_code ec;
            const fs::path p = PathFromCString(m_pImage->m_commentFile);
            // The sound goes with its image: stop it before its file goes.
            CloseCommentSound(p);
            // The test for a regular file keeps a folder of that name from being removed, and the
            // error_code forms keep a file system failure from throwing out of the destructor.
            if (fs::is_regular_file(p, ec)) fs::remove(p, ec);
        }
    }
    if (m_auxBitmap.IsAllocated()) m_auxBitmap.Free();
    delete m_pImage;
    m_pImage = nullptr;
    // Deletes the mask, if there is one, and clears its flag.
    SetClipMask(nullptr);
}

// The element takes ownership of the mask and deletes the one it had, so pointers to the old mask
// are dead afterwards. Setting the same mask again keeps it, and null removes it.
void EBitmap::SetClipMask(EPicture* mask)
{
    if (m_pClipMask && m_pClipMask != mask) delete m_pClipMask;
    m_pClipMask = mask;
    m_hasClipMask = mask ? 1 : 0;
}

// The order is left bottom, right bottom, left top, right top, then the centre, so 0 and 3 lie
// diagonally opposite. The flips below take entry 4 as their axis.
void EBitmap::ResetCornersFromBounds()
{
    const int l = ElemLeft(m_bounds), b = ElemBottom(m_bounds), r = ElemRight(m_bounds), t = ElemTop(m_bounds);
    m_corners[0] = CPoint(l, b);
    m_corners[1] = CPoint(r, b);
    m_corners[2] = CPoint(l, t);
    m_corners[3] = CPoint(r, t);
    m_corners[4] = CPoint((l + r) / 2, (b + t) / 2);
}

void EBitmap::SetPlacement(CRect rect)
{
    // Callers may give any two opposite corners. Putting them in order first makes bounds,
    // placement and corners agree.
    rect.NormalizeRect();
    SetBounds(rect);
    m_placement = rect;
    ResetCornersFromBounds();
    UpdateRotationExtent();
    m_placedPixelSize = CSize(m_pImage->m_bitmap.Width(), m_pImage->m_bitmap.Height());
}

// The picture must already be in the record, since all sizes are read from it. Title and creation
// time are overwritten, so this suits a newly loaded picture.
int EBitmap::SetupAfterLoad()
{
    CBitmapRecord& rec = *m_pImage;
    rec.m_title = LoadStringId(IDS_ACQUIRE_IMAGE);
    rec.m_created = CTime::GetCurrentTime();
    RasterImage& img = rec.m_bitmap;
    rec.m_pixelSize = CSize(img.Width(), img.Height());
    m_placedPixelSize = rec.m_pixelSize;
    // Rows from the bottom are turned over once: the picture stays, the
    // rows are then stored top first.
    if (img.IsAllocated() && img.ViewPerspective() == VIEW_BOTTOM_LEFT) img.ChangeViewPerspective(VIEW_TOP_LEFT);
    const int w = img.Width(), h = img.Height();
    // Sizes are in ten-thousandths of an inch: 600 pixels at 300 dpi are 2 inches, so 20000. If
    // either resolution is zero, both directions use the rule below.
    if (img.XResolution() != 0 && img.YResolution() != 0) {
        const double iw = static_cast<double>(w) / img.XResolution();
        const double ih = static_cast<double>(h) / img.YResolution();
        SetBounds(ElemRect(0, 0, static_cast<int>(std::trunc(iw * 10000.0)), static_cast<int>(std::trunc(ih * 10000.0))));
    } else {
        // One pixel per inch; kept within the coordinate range.
        const long long ww = std::min<long long>(10000LL * w, INT32_MAX / 2);
        // The product is formed in 64 bits before it is capped: 300000 pixels would give
        // 3000000000, more than an int holds, and become 1073741823.
        const long long hh = std::min<long long>(10000LL * h, INT32_MAX / 2);
        SetBounds(ElemRect(0, 0, static_cast<int>(ww), static_cast<int>(hh)));
    }
    m_placement = m_bounds;
    m_placement.NormalizeRect();
    ResetCornersFromBounds();
    UpdateRotationExtent();
    return 1;
}

CString EBitmap::LoadFailureText(imaging::CodecError why, const fs::path& path)
{
    // Codes without a case of their own keep this general text.
    UINT id = IDS_IMAGE_OPEN_FAILED;
    switch (why) {
    case imaging::CodecError::Unsupported: id = IDS_IMAGE_NOT_SUPPORTED; break;
    case imaging::CodecError::Damaged: id = IDS_IMAGE_DAMAGED; break;
    case imaging::CodecError::TooLarge: id = IDS_IMAGE_TOO_LARGE; break;
    default: break;
    }
    CString text;
    // The loaded text serves as the format, so each of these four strings must have exactly one
    // place for a string, the path.
    text.Format(LoadStringId(id).GetString(), CStringFromPath(path).GetString());
    return text;
}

// Returns null on failure and fills error if the caller gave one; on success error is left
// untouched and the caller owns the new element.
EBitmap* EBitmap::LoadFromFile(const fs::path& path, CString* error)
{
    RasterImage img;
    const imaging::CodecError e = imaging::LoadImage(path, img, 0, ColorOrder::BGR);
    if (e != imaging::CodecError::None) {
        if (error)
            *error = LoadFailureText(e, path);
        return nullptr;
    }
    auto* element = new EBitmap;
    // Moved in before SetupAfterLoad, which measures it.
    element->m_pImage->m_bitmap = std::move(img);
    element->SetupAfterLoad();
    return element;
}

void EBitmap::FlipHorizontalAboutCentre(BOOL withMask)
{
    const int cx = m_corners[4].x;
    // Each corner goes to 2 * cx - x: with edges 0 and 100 the centre is 50, and corner 0 moves
    // from 0 to 100. The corners keep their index, so afterwards corner 0 lies on the right, which
    // records the flip.
    for (int i = 0; i < 4; ++i) m_corners[i].x = 2 * cx - m_corners[i].x;
    m_pImage->m_bitmap.Reverse();
    if (m_hasClipMask && m_pClipMask && withMask) {
        CRect mb;
        m_pClipMask->GetBounds(&mb, 0);
        // The mask is turned about its own left edge, not the picture's centre. The image in that
        // edge lies one width to the left, and the width passed along makes up for it.
        m_pClipMask->Mirror(ElemLeft(mb), ElemBottom(mb), ElemLeft(mb), ElemTop(mb), ElemRight(mb) - ElemLeft(mb), 0);
    }
}

void EBitmap::FlipVerticalAboutCentre(BOOL withMask)
{
    const int cy = m_corners[4].y;
    // The same rule in y; the centre itself does not move.
    for (int i = 0; i < 4; ++i) m_corners[i].y = 2 * cy - m_corners[i].y;
    m_pImage->m_bitmap.Flip();
    if (m_hasClipMask && m_pClipMask && withMask) {
        CRect mb;
        m_pClipMask->GetBounds(&mb, 0);
        // Here the edge is the top one, and since y grows upward the offset back is the negative
        // height.
        m_pClipMask->Mirror(ElemLeft(mb), ElemTop(mb), ElemRight(mb), ElemTop(mb), 0, -(ElemTop(mb) - ElemBottom(mb)));
    }
}

// ---------------------------------------------------------------------------
// Comment files

CString EBitmap::MakeMediaFileName(const CString& path)
{
    if (path.IsEmpty()) return CString();
    std::string name = path.str();
    // Both separators count, since a stored path may come from Windows: "C:\Sounds\note0.wav"
    // leaves "note0.wav".
    const auto cut = name.find_last_of("\\/");
    if (cut != std::string::npos) name = name.substr(cut + 1);
    // A name read from a damaged file may hold a zero byte: the name ends
    // there (else the folder itself would be taken for a taken name forever).
    name = name.substr(0, name.find('\0'));
    // Only a plain name of a file in the Media folder.
    if (name.empty() || name == "." || name == "..") return CString();
    const fs::path folder = RasterMediaFolder();
    std::error_code ec;
    // A failure here is not reported; it shows when the caller tries to write the file.
    fs::create_directories(folder, ec);
    int k = 0;
    // Each round swaps the old number and ending for the next. A taken "note0.wav" loses "0.wav"
    // and becomes "note1.wav"; a taken "voice.wav" loses its last five characters and becomes
    // "voic1.wav". The name is not reserved, so it is free only until someone else creates it.
    while (fs::exists(folder / PathFromCString(CString(name)), ec)) {
        const std::string old = std::to_string(k) + ".wav";
        // The smaller length guards names shorter than the ending: "ab" is emptied and becomes
        // "1.wav".
        name.erase(name.size() - std::min(name.size(), old.size()));
        ++k;
        name += std::to_string(k) + ".wav";
    }
    return CStringFromPath(folder / PathFromCString(CString(name)));
}

BOOL EBitmap::CopyCommentFile(const CString& source, const CString& target)
{
    if (source.IsEmpty() || target.IsEmpty()) return FALSE;
    // The same path, apart from case, counts as already copied. Going on would open the target for
    // writing and empty the source before it is read.
    if (source.CompareNoCase(target) == 0) return TRUE;
    std::ifstream in(PathFromCString(source), std::ios::binary);
    if (!in) return FALSE;
    in.seekg(0, std::ios::end);
    const std::streamoff length = in.tellg();
    in.seekg(0, std::ios::beg);
    // tellg gives -1 on failure, and the length is checked before a buffer of that size is
    // allocated.
    if (length < 0 || length > 2147483647) return FALSE;
    // Opened only once the source has passed its checks, so a failure up to here leaves an
    // existing target as it was.
    std::ofstream out(PathFromCString(target), std::ios::binary | std::ios::trunc);
    if (!out) return FALSE;
    std::vector<char> data(static_cast<std::size_t>(length));
    in.read(data.data(), length);
    if (in.gcount() == length) {
        out.write(data.data(), length);
        // Closing writes out what is still buffered, so the test after it also catches an error in
        // the last part, such as a full disk.
        out.close();
        if (out) return TRUE;
    }
    out.close();
    std::error_code ec;
    // A short read or failed write leaves no partial sound behind. An empty source is no failure:
    // zero bytes are read as expected.
    fs::remove(PathFromCString(target), ec);
    return FALSE;
}

// ---------------------------------------------------------------------------
// Information lines and statistics

void EBitmap::Describe(ElemView* view, std::vector<CString>* lines)
{
    if (!lines) return;
    const CBitmapRecord& rec = *m_pImage;
    const RasterImage& img = rec.m_bitmap;
    lines->push_back(LoadStringId(IDS_DESCRIBE_IMAGE));
    // The base class adds its lines after the heading; lines are only appended, so the order of
    // the calls is the order shown.
    SElem::Describe(view, lines);
    lines->push_back(CString());
    lines->push_back(LoadStringId(IDS_DESCRIBE_CREATED) + " " + rec.m_created.Format("%A, %B %d, %Y"));
    lines->push_back(rec.m_title);
    if (!rec.m_commentFile.IsEmpty()) {
        lines->push_back(LoadStringId(IDS_DESCRIBE_COMMENT));
        lines->push_back(rec.m_commentFile);
    }
    lines->push_back(CString());
    CString s;
    s.Format("%s%d  Y: %d Dpi", LoadStringId(IDS_DESCRIBE_RESOLUTION).GetString(), img.XResolution(), img.YResolution());
    lines->push_back(s);
    s.Format("%s %d Y: %d", LoadStringId(IDS_DESCRIBE_PIXELS).GetString(), img.Width(), img.Height());
    lines->push_back(s);
    s.Format("%s %d", LoadStringId(IDS_DESCRIBE_BITS).GetString(), img.BitsPerPixel());
    lines->push_back(s);
    s.Format("%s %lld", LoadStringId(IDS_DESCRIBE_BYTES).GetString(),
             static_cast<long long>(img.BytesPerLine()) * img.Height());
    lines->push_back(s);
    s.Format("%s %d", LoadStringId(IDS_DESCRIBE_ROTATION).GetString(), rec.m_rotationAngle);
    lines->push_back(s);
    s.Format("%s %d", LoadStringId(IDS_DESCRIBE_SLANT).GetString(), rec.m_slantAngle);
    lines->push_back(s);
    if (rec.m_rulerScale > 0) {
        // The scale is held in inches and turned into the ruler's unit: 24 with unit 1 gives 2
        // feet.
        double value = rec.m_rulerScale;
        CString unit;
        switch (rec.m_rulerUnit) {
        case 1: value = rec.m_rulerScale / 12.0; unit = "'"; break;
        case 2: value = rec.m_rulerScale * 2.54; unit = "cm"; break;
        case 3: value = rec.m_rulerScale * 0.0254; unit = "m"; break;
        default: unit = SCalcul::GetUnitName(1); break;
        }
        static const double kFactors[] = {2.54, 1.0, 72.0, 6.0, 96.0, 25.4};
        const int du = g_displayUnit;
        // An index outside the table leaves the value undivided. With display unit 0 the 2 feet
        // above become 2 / 2.54, about 0.79.
        if (du >= 0 && du <= 5) value /= kFactors[du];
        // The loaded text must take a double and then a string, in that order.
        s.Format(LoadStringId(IDS_DESCRIBE_RULER).GetString(), value, unit.GetString());
        lines->push_back(s);
    }
}

void EBitmap::CountSegments(int*, int*, int* images, int*, int*, int*, int*)
{
    // Adds to the caller's running count, which must be set beforehand; null means the count is
    // not wanted.
    if (images) ++*images;
}

// An image is not cut.
void EBitmap::SendToCutter(CCutInfo*, int, int, NDecoupe*) {}

BOOL EBitmap::IsSameClassAs(SElem* other) { return other && other->IsBitmap(); }

// Images are absent from Illustrator exports.
void EBitmap::WriteAI(ElemTextOutput*, void*) {}
