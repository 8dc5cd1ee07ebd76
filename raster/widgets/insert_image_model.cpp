/*
 * Keeps the picture of the insert dialog and the geometry of its crop. The source rectangle is the
 * shown part in image pixels, the fitted rectangle is where that part lies in the display area,
 * and the crop lies within the fitted one in the same display pixels. Loading, quarter turns and
 * zooming set all three anew, while dragging changes only the crop. Accept maps the crop back to
 * image pixels and cuts the image there.
 */
#include "raster/widgets/insert_image_model.h"

#include <algorithm>
#include <cmath>

#include "platform/imaging/raster_ops.h"

RasterImage InsertImageModel::TakeImage()
{
    RasterImage out = std::move(m_image);
    // A moved-from image is not relied on to be empty; the fresh one makes sure the model holds no
    // picture.
    m_image = RasterImage();
    return out;
}

// Centres a W by H picture in the area along its longer side, which suits the square area the
// dialog sets. In an area from 10 to 310, a 600 by 400 picture gets height 300 * 400 / 600 = 200
// and top 10 + (300 - 200) / 2 = 60. The product is formed in 64 bits so that large sizes do not
// overflow.
CRect InsertImageModel::Fit(int W, int H) const
{
    const CRect& A = m_area;
    CRect r;
    if (W <= 0 || H <= 0) return A;
    if (W > H) {
        r.left = A.left;
        r.right = A.right;
        const int h = static_cast<int>(static_cast<long long>(A.Width()) * H / W);
        r.top = A.top + (A.Height() - h) / 2;
        r.bottom = r.top + h;
    } else {
        r.top = A.top;
        r.bottom = A.bottom;
        const int w = static_cast<int>(static_cast<long long>(A.Height()) * W / H);
        r.left = A.left + (A.Width() - w) / 2;
        r.right = r.left + w;
    }
    r.NormalizeRect();
    return r;
}

void InsertImageModel::ShowWhole()
{
    m_source = WholeImage();
    m_fitted = Fit(m_source.Width(), m_source.Height());
    // A crop equal to the fitted rectangle stands for "nothing cropped"; ZoomIn and Accept test
    // for just that.
    m_crop = m_fitted;
}

void InsertImageModel::Init()
{
    m_moving = false;
    m_zoomed = false;
    m_corner = -1;
    if (HasImage()) {
        ShowWhole();
    } else {
        m_fitted = m_crop = m_area;
        m_source = CRect();
    }
}

// Scales the crop from display to image pixels. With the fitted rectangle from 10 to 310 and a
// source from 0 to 600, a crop edge at 85 maps to (85 - 10) * 600 / 300 = 150. The flag takes the
// whole image as the source while no zoom is on.
CRect InsertImageModel::MapCropToImage(bool wholeWhenNotZoomed) const
{
    const CRect& F = m_fitted;
    const CRect S = (wholeWhenNotZoomed && !m_zoomed) ? WholeImage() : m_source;
    const CRect& C = m_crop;
    // A very flat picture can fit to no height at all: 1000 by 1 in a width of 300 gives 300 * 1 /
    // 1000 = 0. Returning the source avoids the division by zero.
    if (F.Width() == 0 || F.Height() == 0) return S;
    const long long sw = S.Width(), sh = S.Height();
    CRect r;
    r.left = static_cast<int>((C.left - F.left) * sw / F.Width() + S.left);
    r.right = static_cast<int>((C.right - F.left) * sw / F.Width() + S.left);
    if (m_image.ViewPerspective() == VIEW_TOP_LEFT) {
        r.top = static_cast<int>((C.top - F.top) * sh / F.Height() + S.top);
        r.bottom = static_cast<int>((C.bottom - F.top) * sh / F.Height() + S.top);
    } else {
        // In other views rows are measured up from the fitted bottom. This makes top the larger
        // value, which NormalizeRect puts right below.
        r.top = static_cast<int>((F.bottom - C.top) * sh / F.Height() + S.top);
        r.bottom = static_cast<int>((F.bottom - C.bottom) * sh / F.Height() + S.top);
    }
    r.NormalizeRect();
    return r;
}

// Squares of 10 pixels centred on the corners, clockwise from the top left. The position in the
// array is the corner number that Drag switches on.
std::array<CRect, 4> InsertImageModel::Handles() const
{
    const CRect& c = m_crop;
    const CPoint corners[4] = {CPoint(c.left, c.top), CPoint(c.right, c.top), CPoint(c.right, c.bottom),
                               CPoint(c.left, c.bottom)};
    std::array<CRect, 4> out;
    for (int i = 0; i < 4; ++i) out[static_cast<std::size_t>(i)] = CRect(corners[i].x - 5, corners[i].y - 5, corners[i].x + 5, corners[i].y + 5);
    return out;
}

int InsertImageModel::HitCorner(CPoint p) const
{
    const auto h = Handles();
    // Where the handles of a small crop overlap, the lowest corner number wins.
    for (int i = 0; i < 4; ++i)
        if (h[static_cast<std::size_t>(i)].PtInRect(p)) return i;
    return -1;
}

void InsertImageModel::Press(CPoint p)
{
    if (!HasImage()) return;
    m_corner = HitCorner(p);
    // A corner goes before a move, as part of each handle lies inside the crop. A press outside
    // both starts nothing.
    m_moving = m_corner < 0 && m_crop.PtInRect(p);
    m_last = p;
}

void InsertImageModel::Release()
{
    m_moving = false;
    m_corner = -1;
}

double InsertImageModel::Ratio() const
{
    const double fw = m_frame.right - static_cast<double>(m_frame.left);
    const double fh = m_frame.bottom - static_cast<double>(m_frame.top);
    // The absolute value allows for frames whose top is larger than their bottom.
    if (fw != 0.0 && fh != 0.0) return std::fabs(fh / fw);
    // No frame: the crop keeps the proportions of what is shown.
    if (m_fitted.Width() > 0) return static_cast<double>(m_fitted.Height()) / m_fitted.Width();
    return 1.0;
}

bool InsertImageModel::Drag(CPoint p)
{
    if (!HasImage() || (!m_moving && m_corner < 0)) return false;
    CRect c = m_crop;
    const CRect& F = m_fitted;
    if (m_moving) {
        c.OffsetRect(p.x - m_last.x, p.y - m_last.y);
        // Pushing the whole rectangle back, instead of clamping its sides, keeps the crop's size
        // at the border.
        if (c.left < F.left) c.OffsetRect(F.left - c.left, 0);
        if (c.right > F.right) c.OffsetRect(F.right - c.right, 0);
        if (c.top < F.top) c.OffsetRect(0, F.top - c.top);
        if (c.bottom > F.bottom) c.OffsetRect(0, F.bottom - c.bottom);
        c.NormalizeRect();
    } else {
        // Only the pointer's x counts; the height follows from the ratio and the opposite corner
        // stays put. For corner 2 with left 10, top 60 and ratio 0.5, x = 210 gives bottom 60 +
        // 0.5 * 200 = 160.
        const double r = Ratio();
        const int x = p.x;
        switch (m_corner) {
        case 0:
            c.left = x;
            c.top = static_cast<int>(c.bottom - r * (c.right - x));
            break;
        case 1:
            c.right = x;
            c.top = static_cast<int>(c.bottom - r * (x - c.left));
            break;
        case 2:
            c.right = x;
            c.bottom = static_cast<int>(c.top + r * (x - c.left));
            break;
        case 3:
            c.left = x;
            c.bottom = static_cast<int>(c.top + r * (c.right - x));
            break;
        default:
            break;
        }
        // Dragging past the opposite corner swaps the sides, so they are put in order before each
        // is clamped. At the border, staying inside the picture goes before the ratio.
        c.NormalizeRect();
        c.left = std::clamp<int>(c.left, F.left, F.right);
        c.right = std::clamp<int>(c.right, F.left, F.right);
        c.top = std::clamp<int>(c.top, F.top, F.bottom);
        c.bottom = std::clamp<int>(c.bottom, F.top, F.bottom);
        c.NormalizeRect();
    }
    m_last = p;
    if (c == m_crop) return false;
    m_crop = c;
    return true;
}

void InsertImageModel::Mirror()
{
    if (!HasImage()) return;
    m_image.Reverse();
    if (m_crop != m_fitted || m_zoomed) {
        const int W = m_image.Width();
        // The shown part moves with the mirrored pixels, so a zoomed view keeps its content: in a
        // width of 600, a source from 100 to 250 becomes 350 to 500.
        m_source = CRect(W - m_source.right, m_source.top, W - m_source.left, m_source.bottom);
        m_source.NormalizeRect();
    }
}

void InsertImageModel::Flip()
{
    if (!HasImage()) return;
    m_image.Flip();
    if (m_crop != m_fitted || m_zoomed) {
        const int H = m_image.Height();
        m_source = CRect(m_source.left, H - m_source.bottom, m_source.right, H - m_source.top);
        m_source.NormalizeRect();
    }
}

void InsertImageModel::QuarterTurn()
{
    if (!HasImage()) return;
    // The kit's quarter turn takes the resolutions with the sides: a picture
    // of unequal resolutions keeps its proportions once placed.
    imaging::Rotate(m_image, 9000, true, RGB(255, 255, 255));
    // Width and height have changed places, so the old source and crop no longer apply.
    ShowWhole();
}

bool InsertImageModel::ZoomIn()
{
    if (!HasImage() || m_crop == m_fitted) return false;
    m_zoomed = true;
    // Uses the old source and fitted rectangles, so it must come before Fit replaces them. Mapping
    // within the current source lets repeated zooms go deeper.
    m_source = MapCropToImage(false);
    m_fitted = Fit(m_source.Width(), m_source.Height());
    m_crop = m_fitted;
    return true;
}

void InsertImageModel::ZoomOut()
{
    if (!HasImage()) return;
    m_zoomed = false;
    ShowWhole();
}

void InsertImageModel::Accept()
{
    // An untouched, unzoomed picture is kept whole. When zoomed, even a full crop cuts, since it
    // stands for the shown part only.
    if (!HasImage() || (m_crop == m_fitted && !m_zoomed)) return;
    const CRect part = MapCropToImage(true);
    RasterImage cut;
    // If the cut fails, the picture stays uncropped.
    if (!m_image.CopyRect(cut, part)) return;
    cut.SetResolution(m_image.XResolution(), m_image.YResolution());
    m_image = std::move(cut);
}

imaging::CodecError InsertImageModel::LoadFile(const std::filesystem::path& path, int screenDepth, bool* cutShort)
{
    if (cutShort) *cutShort = false;
    imaging::ImageFileInfo info;
    imaging::CodecError e = imaging::ReadImageInfo(path, info);
    if (e != imaging::CodecError::None) return e;  // nothing changes
    // The old picture goes before the new one is decoded, so a failure from here on leaves the
    // model empty.
    m_image.Free();
    m_loadedFromFile = true;
    const int depth = std::min(info.bitsPerPixel, screenDepth);
    RasterImage img;
    e = imaging::LoadImage(path, img, depth, ColorOrder::BGR, cutShort);
    if (e == imaging::CodecError::None) m_image = std::move(img);
    m_zoomed = false;
    if (HasImage())
        ShowWhole();
    else
        Init();
    return e;
}
