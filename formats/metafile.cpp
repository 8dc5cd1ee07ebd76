/*
 * Turns the bytes of an enhanced or a Windows metafile into drawing elements. ReadMetafile
 * recognises the kind from the first bytes, readies one Player with the unit scale that kind
 * needs, and hands the file to PlayEmf or PlayWmf, which walk it record by record. Records that
 * set state change the Player's mapping, pen, brush, font or clip; records that draw map their
 * points to document units (10000 to the inch, y up) and append styled elements to the result. The
 * mapping must therefore be in place before a point is mapped or a pen or font is scaled. The
 * playing stops at the end record, at a damaged record or when the element budget is exceeded, and
 * what was made until then stays in the result.
 */
#include "formats/metafile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "elements/services.h"
#include "formats/file_numbers.h"
#include "formats/format_services.h"
#include "path/path.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

// Little-endian reads within bounds.
struct Bytes {
    // The bytes belong to the caller of ReadMetafile or EmfFrame; a Bytes and the pieces cut from
    // it are views and must not outlive them.
    const BYTE* p = nullptr;
    std::size_t n = 0;
    // Written with a subtraction so that a huge offset or length from the file cannot wrap round:
    // with n = 100, off = 96 and len = 4 fit, off = 96 and len = 8 do not. The readers below and
    // Sub check nothing themselves, so a Has that covers the range must come first.
    bool Has(std::size_t off, std::size_t len) const { return off <= n && len <= n - off; }
    std::uint32_t U32(std::size_t o) const
    {
        // Put together byte by byte, so the record may start at an odd address and the result does
        // not depend on the machine's byte order.
        return static_cast<std::uint32_t>(p[o]) | static_cast<std::uint32_t>(p[o + 1]) << 8 |
               static_cast<std::uint32_t>(p[o + 2]) << 16 | static_cast<std::uint32_t>(p[o + 3]) << 24;
    }
    std::int32_t I32(std::size_t o) const { return static_cast<std::int32_t>(U32(o)); }
    std::uint16_t U16(std::size_t o) const
    {
        return static_cast<std::uint16_t>(p[o] | static_cast<std::uint16_t>(p[o + 1]) << 8);
    }
    std::int16_t I16(std::size_t o) const { return static_cast<std::int16_t>(U16(o)); }
    Bytes Sub(std::size_t off, std::size_t len) const { return Bytes{p + off, len}; }
};

// One pen or brush created by the metafile.
struct Object {
    std::uint32_t handle = 0;
    int kind = 0;  // 0 pen, 1 brush, 2 font, 3 anything else (a placeholder)
    // The meaning depends on the kind: a pen keeps its style in a, its width in document units in
    // b and its colour in c; a brush keeps its colour in a and its style in b. The code that
    // selects an object must read them the same way as the code that created it.
    std::uint32_t a = 0, b = 0, c = 0;
    LOGFONTA font{};
    CString face;
};

// A rectangle with y running up, as in the document. The default one is empty, and as the Player's
// clip an empty rectangle means that nothing is clipped.
struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;  // document units, top > bottom
    bool Empty() const { return left >= right || bottom >= top; }
};

// Converts up to the given number of UTF-16 units to UTF-8, stopping early at a zero unit, as in a
// face name padded to its fixed 32 units. The caller must have checked that all the units lie
// within the bytes.
CString Utf16ToText(const Bytes& b, std::size_t off, std::size_t units)
{
    std::string utf8;
    for (std::size_t i = 0; i < units; ++i) {
        unsigned cp = b.U16(off + 2 * i);
        // A high surrogate followed by a low one makes one character and uses up both units: D83D
        // DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. The test on i + 1 keeps the look
        // ahead within the counted units.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < units) {
            const unsigned low = b.U16(off + 2 * (i + 1));
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                ++i;
            }
        }
        if (cp == 0)
            break;
        if (cp < 0x80) {
            // The usual UTF-8 lengths of one, two and three bytes: E9 becomes C3 A9. A character
            // beyond FFFF is replaced by a single question mark.
            utf8.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            utf8.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            utf8.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            utf8.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            utf8.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            utf8.push_back('?');
        }
    }
    return CString::FromUtf8(utf8);
}

// The device context the records act on, shared by both kinds of metafile. It keeps two separate
// sets of mapping fields, one per kind, and the wmf flag decides which of them Map, ScaleX and
// ScaleY use. The drawing state, the clip, the objects and the saved states are common to both.
class Player {
public:
    Player(const MetafileServices& s, MetafileResult& r) : services(s), result(r)
    {
        // The pixel size has to be known before SetMapMode, which copies it into the scales: at 96
        // dots an inch a pixel is 104.17 document units.
        dpi = s.screenDpi > 0 ? s.screenDpi : 96;
        pixelX = pixelY = 10000.0 / dpi;
        // A metafile that sets no mapping is drawn in the device's own
        // (MM_TEXT): pixels of the screen (or of an enhanced metafile's
        // reference device), y down.
        SetMapMode(1);
        // The scales and directions of mode 1 stay in force; the number alone goes back to 0, for
        // no mode set by the file. Either number fails the tests for modes 7 and 8, so the extents
        // are left out of account until the file asks for one of those.
        mapMode = 0;
    }

    // An enhanced metafile's reference device, its size in pixels and in
    // millimetres: its pixels are the device units of the file (MM_TEXT,
    // the viewport's extents and origin).  A device of no size, or of
    // fewer than one or more than 100000 pixels an inch, is none: the
    // screen's pixels stand for it.
    void ReferenceDevice(double pixelsX, double pixelsY, double mmX, double mmY)
    {
        if (pixelsX <= 0 || pixelsY <= 0 || mmX <= 0 || mmY <= 0)
            return;
        // Millimetres per pixel, then inches, then document units: a device 320 mm wide with 1024
        // pixels has pixels of 0.3125 mm, which makes about 123 units.
        const double x = mmX / pixelsX / 25.4 * 10000.0, y = mmY / pixelsY / 25.4 * 10000.0;
        // Stated as what is accepted and then negated, so that a value that is not a number is
        // refused too.
        if (!(x >= 0.1 && x <= 10000.0 && y >= 0.1 && y <= 10000.0))
            return;
        pixelX = x;
        pixelY = y;
        // The scales still hold the screen's pixel from the constructor and must be taken again
        // from the new one. This also means the call belongs before the first record, since it
        // would undo a mode the file had set.
        SetMapMode(1);
        mapMode = 0;
    }

    // ---- mapping ----
    bool wmf = false;
    // EMF state.
    int mapMode = 0;
    // True in modes 7 and 8, where the scales follow from the extents; RecomputeAniso does nothing
    // without it.
    bool aniso = false;
    // Size of a logical unit in document units, without a sign; the directions are kept apart in
    // xSign and ySign, so that ScaleX and ScaleY give positive lengths for positive values.
    double xScale = 1.0, yScale = 1.0;
    int ySign = -1;
    int xSign = 1;
    // The extents the file set (0 until it sets them).
    double winExtX = 0, winExtY = 0, vpExtX = 0, vpExtY = 0;
    // The window's origin (logical units) and the viewport's (device
    // pixels): device = (logical - window origin) * scale + viewport origin.
    double winOrgX = 0, winOrgY = 0, vpOrgX = 0, vpOrgY = 0;
    int dpi = 96;
    // A device unit of an enhanced metafile in document units, along x and
    // along y.
    double pixelX = 10000.0 / 96, pixelY = 10000.0 / 96;
    // WMF state: logical -> document units.
    double wOrgX = 0, wOrgY = 0, wScaleX = 1, wScaleY = -1;
    // Also the switch between the two ways UpdateWmfMapping works: above 0 the box rules, at 0 the
    // mapping mode does.
    double wmfUnitsPerInch = 0;  // from the placeable header; 0 for plain files
    // The size of the placeable box, and the window origin and extents as the file set them. They
    // are the input of UpdateWmfMapping, which derives wOrgX, wOrgY, wScaleX and wScaleY from
    // them; a change here has no effect on Map until it is called.
    double wBoxW = 0, wBoxH = 0, wWinOrgX = 0, wWinOrgY = 0, wWinExtX = 0, wWinExtY = 0;
    double wVpExtX = 0, wVpExtY = 0;
    double wVpOrgX = 0, wVpOrgY = 0;  // device units
    int wMapMode = 1;

    // ---- drawing state ----
    int curX = 0, curY = 0;
    COLORREF penColor = 0;
    // In document units, so 0.015 inch, for lines drawn before a pen is selected. Eof sets the
    // same value again.
    int penWidth = 150;
    int penStyle = 0;
    COLORREF brushColor = 0;
    int brushStyle = 0;
    COLORREF textColor = 0;
    // How a text stands on its reference point (TA_ flags): the point is
    // the top, the baseline or the bottom of its cell, its left, centre or
    // right, or the current position when TA_UPDATECP is set.
    unsigned textAlign = 0;
    // False means that Text uses the program's current text font; selecting a font object sets it,
    // and selecting a stock font clears it.
    bool fontDefined = false;
    LOGFONTA font{};
    CString face;
    // Applied to open and closed polylines and to single lines through AddClipped; the other
    // shapes are added whole.
    Rect clip;
    std::vector<Object> objects;  // EMF: by handle; WMF: by slot (kind 3 free when handle == 0xFFFFFFFF)

    // Both are kept by reference, so they must outlive the Player; ReadMetafile holds the result
    // as a local declared before it.
    const MetafileServices& services;
    MetafileResult& result;

    // What SaveDC keeps and RestoreDC brings back: the clip, the mapping
    // and what is drawn with.
    struct State {
        // Add a field here when the Player gains state that SaveDC must keep, and extend Current
        // and Bring with it. The objects and the pixel size are left out on purpose: created
        // objects outlive a restore, and the device does not change while the file plays.
        Rect clip;
        int mapMode, xSign, ySign;
        bool aniso;
        double xScale, yScale, winExtX, winExtY, vpExtX, vpExtY;
        double wOrgX, wOrgY, wScaleX, wScaleY, wWinOrgX, wWinOrgY, wWinExtX, wWinExtY, wVpExtX, wVpExtY;
        int wMapMode;
        int curX, curY;
        COLORREF penColor;
        int penWidth, penStyle;
        COLORREF brushColor;
        int brushStyle;
        COLORREF textColor;
        unsigned textAlign;
        bool fontDefined;
        LOGFONTA font;
        CString face;
        double winOrgX, winOrgY, vpOrgX, vpOrgY, wVpOrgX, wVpOrgY;
    };
    std::vector<State> saved;

    State Current() const
    {
        // The values are matched to the fields of State by position alone. Many neighbours have
        // the same type, so two of them swapped would still compile and would restore the wrong
        // state.
        return State{clip,     mapMode,    xSign,      ySign,    aniso,    xScale,     yScale,    winExtX,
                     winExtY,  vpExtX,     vpExtY,     wOrgX,    wOrgY,    wScaleX,    wScaleY,   wWinOrgX,
                     wWinOrgY, wWinExtX,   wWinExtY,   wVpExtX,  wVpExtY,  wMapMode,   curX,      curY,
                     penColor, penWidth,   penStyle,   brushColor, brushStyle, textColor, textAlign, fontDefined,
                     font,     face,       winOrgX,    winOrgY,  vpOrgX,   vpOrgY,     wVpOrgX,   wVpOrgY};
    }

    // Copies the scales as well as the extents they came from, so the restored mapping is usable
    // at once with no recalculation.
    void Bring(const State& s)
    {
        clip = s.clip;
        mapMode = s.mapMode;
        xSign = s.xSign;
        ySign = s.ySign;
        aniso = s.aniso;
        xScale = s.xScale;
        yScale = s.yScale;
        winExtX = s.winExtX;
        winExtY = s.winExtY;
        vpExtX = s.vpExtX;
        vpExtY = s.vpExtY;
        wOrgX = s.wOrgX;
        wOrgY = s.wOrgY;
        wScaleX = s.wScaleX;
        wScaleY = s.wScaleY;
        wWinOrgX = s.wWinOrgX;
        wWinOrgY = s.wWinOrgY;
        wWinExtX = s.wWinExtX;
        wWinExtY = s.wWinExtY;
        wVpExtX = s.wVpExtX;
        wVpExtY = s.wVpExtY;
        wMapMode = s.wMapMode;
        curX = s.curX;
        curY = s.curY;
        penColor = s.penColor;
        penWidth = s.penWidth;
        penStyle = s.penStyle;
        brushColor = s.brushColor;
        brushStyle = s.brushStyle;
        textColor = s.textColor;
        textAlign = s.textAlign;
        fontDefined = s.fontDefined;
        font = s.font;
        face = s.face;
        winOrgX = s.winOrgX;
        winOrgY = s.winOrgY;
        vpOrgX = s.vpOrgX;
        vpOrgY = s.vpOrgY;
        wVpOrgX = s.wVpOrgX;
        wVpOrgY = s.wVpOrgY;
    }

    // ---- mapping ----
    // In MM_ANISOTROPIC the window of logical units is shown on a viewport
    // of device pixels (those of the reference device): a logical unit is
    // the fraction of a pixel the extents give, taken straight to document
    // units so that points between two pixels keep their place.  An extent
    // the file leaves unset is the device's own, as large as the other one:
    // a logical unit a pixel along that axis.  MM_ISOTROPIC keeps the
    // drawing's shape: both axes take the smaller of the two fractions.
    void RecomputeAniso()
    {
        if (!aniso)
            return;
        // With a window of 1000 units on a viewport of 500 pixels a logical unit is half a pixel,
        // about 52.08 document units at 96 dots an inch. The signs are dropped here because
        // Directions has already put them in xSign and ySign.
        xScale = (winExtX != 0 && vpExtX != 0 ? std::fabs(vpExtX / winExtX) : 1.0) * pixelX;
        yScale = (winExtY != 0 && vpExtY != 0 ? std::fabs(vpExtY / winExtY) : 1.0) * pixelY;
        if (mapMode == 7)
            xScale = yScale = std::min(xScale, yScale);
    }

    // Sets the scales and directions of a mapping mode. Modes 2 to 6 have units of a fixed
    // physical size with y up, mode 1 has device pixels with y down, and modes 7 and 8 take both
    // from the extents, which may have been set before the mode. An unknown mode keeps the scales
    // and the y direction it finds.
    void SetMapMode(int mode)
    {
        mapMode = mode;
        aniso = false;
        xSign = 1;
        switch (mode) {
        case 1: xScale = pixelX; yScale = pixelY; ySign = -1; break;
        // 254 tenths of a millimetre make an inch, so a unit of mode 2 is 10000 / 254, about 39.37
        // document units. The cases below divide by their own number of units to the inch in the
        // same way.
        case 2: xScale = yScale = 10000.0 / 254; ySign = 1; break;
        case 3: xScale = yScale = 10000.0 / 2540; ySign = 1; break;
        case 4: xScale = yScale = 10000.0 / 100; ySign = 1; break;
        case 5: xScale = yScale = 10000.0 / 1000; ySign = 1; break;
        case 6: xScale = yScale = 10000.0 / 1440; ySign = 1; break;
        case 7: case 8: ySign = -1; aniso = true; break;
        default: break;
        }
        Directions();
        RecomputeAniso();
    }

    // In the modes of a window shown on a viewport, each axis runs as the
    // viewport's extent over the window's says, whichever of the two was
    // set first; an extent left unset is the device's own (positive).  The
    // other modes have their directions of their own.
    void Directions()
    {
        if (mapMode != 7 && mapMode != 8)
            return;
        // The two signs cancel when both extents are negative; an axis is reversed when just one
        // of them is. A window extent of -1000 in y with a viewport extent of 500 gives ySign 1,
        // so the logical y runs up.
        const bool wx = winExtX < 0, wy = winExtY < 0, vx = vpExtX < 0, vy = vpExtY < 0;
        xSign = wx != vx ? -1 : 1;
        // The drawing's y runs up, the device's down.
        ySign = wy != vy ? 1 : -1;
    }

    // Updates the directions at once but leaves the scales alone: the records that map points or
    // scale a pen or font call RecomputeAniso first, when both extents have had their chance to be
    // set. A new record that maps anything has to do the same.
    void SetWindowExt(double x, double y)
    {
        winExtX = x;
        winExtY = y;
        Directions();
    }

    void SetViewportExt(double x, double y)
    {
        vpExtX = x;
        vpExtY = y;
        Directions();
    }

    // SCALEVIEWPORTEXTEX and SCALEWINDOWEXTEX (and the Windows metafile's
    // records of the same names): an extent multiplied along each axis by a
    // fraction, in the modes of a window shown on a viewport only.  An
    // extent left unset is as large as the other one (the device's own
    // scale), or a unit when neither is set; the other one keeps that size
    // from then on.  A zero denominator, or an extent that would come to
    // nothing or grow beyond any drawing, leaves both as they were.
    static bool ScaleExtent(double& x, double& y, double& otherX, double& otherY, double xNum, double xDen,
                            double yNum, double yDen)
    {
        // Tested before the divisions below; a zero on one axis refuses the change on both.
        if (xDen == 0 || yDen == 0)
            return false;
        // With a viewport of 0, a window of 200 and a fraction of 1/2 the viewport starts from 200
        // and becomes 100, so a logical unit shrinks to half a pixel. With both at 0 the base is 1
        // and the other extent becomes 1 as well.
        const double baseX = x != 0 ? x : otherX != 0 ? std::fabs(otherX) : 1;
        const double baseY = y != 0 ? y : otherY != 0 ? std::fabs(otherY) : 1;
        const double nx = baseX * xNum / xDen, ny = baseY * yNum / yDen;
        auto sound = [](double v) { return std::fabs(v) >= 1e-9 && std::fabs(v) <= 1e12; };
        if (!sound(nx) || !sound(ny))
            return false;
        // The other extent is fixed at the base size because the scale is a ratio of the two: left
        // at 0 it would count as unset and the fraction just applied would be lost.
        if (otherX == 0)
            otherX = std::fabs(baseX);
        if (otherY == 0)
            otherY = std::fabs(baseY);
        // Written back after both axes have passed the tests, so a refused record changes none of
        // the four extents.
        x = nx;
        y = ny;
        return true;
    }

    void ScaleEmfExtents(bool viewport, double xNum, double xDen, double yNum, double yDen)
    {
        if (mapMode != 7 && mapMode != 8)
            return;
        // The first pair is the one being scaled and the second pair its counterpart, hence the
        // swapped arguments for viewport and window. The directions follow here because a negative
        // fraction can turn an axis round.
        if (viewport ? ScaleExtent(vpExtX, vpExtY, winExtX, winExtY, xNum, xDen, yNum, yDen)
                     : ScaleExtent(winExtX, winExtY, vpExtX, vpExtY, xNum, xDen, yNum, yDen))
            Directions();
    }

    void ScaleWmfExtents(bool viewport, double xNum, double xDen, double yNum, double yDen)
    {
        if (wMapMode != 7 && wMapMode != 8)
            return;
        // The same calculation on the Windows metafile's own extents. Its scales are not worked
        // out again before each drawing record, so they must be brought up to date here.
        if (viewport ? ScaleExtent(wVpExtX, wVpExtY, wWinExtX, wWinExtY, xNum, xDen, yNum, yDen)
                     : ScaleExtent(wWinExtX, wWinExtY, wVpExtX, wVpExtY, xNum, xDen, yNum, yDen))
            UpdateWmfMapping();
    }

    // Derives the scale and origin Map uses for a Windows metafile. It has to run after a change
    // of the mapping mode or of the window's origin or extents. The scales carry their sign,
    // unlike those of an enhanced metafile.
    void UpdateWmfMapping()
    {
        // A placeable file maps its window onto its box, the box in its own
        // units per inch; a plain file takes its mapping mode.
        double unitX, unitY;  // document units per logical unit, signed
        if (wmfUnitsPerInch > 0) {
            // An extent the file has not set takes the size of the box, and 1 if the box has no
            // size either, so the divisions below do not meet a zero.
            const double wx = wWinExtX != 0 ? wWinExtX : (wBoxW != 0 ? wBoxW : 1);
            const double wy = wWinExtY != 0 ? wWinExtY : (wBoxH != 0 ? wBoxH : 1);
            // A box 1000 wide at 1440 units an inch with a window extent of 2000 gives 1000 / 2000
            // * 10000 / 1440, about 3.47 document units to a logical unit. With no extent set the
            // window is the box and the unit is 10000 / 1440, about 6.94.
            unitX = (wBoxW != 0 ? wBoxW : std::fabs(wx)) / wx * 10000.0 / wmfUnitsPerInch;
            unitY = -(wBoxH != 0 ? wBoxH : std::fabs(wy)) / wy * 10000.0 / wmfUnitsPerInch;
        } else {
            switch (wMapMode) {
            // Modes with units of a fixed size: y runs up as in the document, so both scales are
            // positive.
            case 2: unitX = unitY = 10000.0 / 254; break;
            case 3: unitX = unitY = 10000.0 / 2540; break;
            case 4: unitX = unitY = 10000.0 / 100; break;
            case 5: unitX = unitY = 10000.0 / 1000; break;
            case 6: unitX = unitY = 10000.0 / 1440; break;
            default:
                // Mode 1, an unknown mode, and modes 7 and 8 while an extent is still zero: a
                // logical unit is a pixel and y runs down, hence the minus sign.
                unitX = 10000.0 / dpi;
                unitY = -10000.0 / dpi;
                if ((wMapMode == 7 || wMapMode == 8) && wWinExtX != 0 && wWinExtY != 0 && wVpExtX != 0 &&
                    wVpExtY != 0) {
                    unitX = wVpExtX / wWinExtX * 10000.0 / dpi;
                    unitY = -wVpExtY / wWinExtY * 10000.0 / dpi;
                    if (wMapMode == 7) {
                        // One scale for both axes, each keeping its direction.
                        const double common = std::min(std::fabs(unitX), std::fabs(unitY));
                        unitX = std::copysign(common, unitX);
                        unitY = std::copysign(common, unitY);
                    }
                }
                break;
            }
        }
        wScaleX = unitX;
        wScaleY = unitY;
        wOrgX = wWinOrgX;
        wOrgY = wWinOrgY;
    }

    // A device unit of a Windows metafile in document units: a unit of the
    // placeable header's box, or a pixel of the screen.
    double WmfDeviceUnit() const { return 10000.0 / (wmfUnitsPerInch > 0 ? wmfUnitsPerInch : dpi); }

    // A logical point in document units; false when it lies beyond the drawing.
    bool Map(double x, double y, CPoint& out)
    {
        int ix = 0, iy = 0;
        // The viewport's origin is counted in device units, y downward.
        if (wmf) {
            // The viewport's origin is added after the scaling, so it is multiplied by the size of
            // a device unit and not by that of a logical one.
            const double unit = WmfDeviceUnit();
            if (!DocUnitsTrunc((x - wOrgX) * wScaleX + wVpOrgX * unit, ix) ||
                !DocUnitsTrunc((y - wOrgY) * wScaleY - wVpOrgY * unit, iy))
                return false;
        } else {
            if (!DocUnitsTrunc((x - winOrgX) * xScale * xSign + vpOrgX * pixelX, ix) ||
                !DocUnitsTrunc((y - winOrgY) * yScale * ySign - vpOrgY * pixelY, iy))
                return false;
        }
        out = CPoint(ix, iy);
        return true;
    }

    // A length along x in document units (pen widths, font widths).
    double ScaleX(double v) const { return wmf ? v * std::fabs(wScaleX) : v * xScale; }
    // A length along y in document units (font heights).
    double ScaleY(double v) const { return wmf ? v * std::fabs(wScaleY) : v * yScale; }

    // ---- elements ----
    bool Room() const
    {
        // Tells whether one more element fits the budget given by the services.
        return static_cast<int>(result.elements.size()) < services.elementBudget;
    }

    // Takes over the element: it goes into the result or, when the budget is used up, is deleted
    // here. The budget flag is set by the first element that does not fit, not by the last one
    // that does, so a file that fills the budget exactly is not reported. Both record loops stop
    // once the flag is set. A null element is passed over, which lets callers hand in the result
    // of a maker directly.
    void Add(SElem* e)
    {
        if (!e)
            return;
        if (!Room()) {
            result.budgetHit = true;
            delete e;
            return;
        }
        result.elements.push_back(e);
    }

    // Gives an element the pen and brush in force now; a later selection does not reach back to
    // it. With penOnly the brush is left as the element was made, for arcs that are a line and not
    // an area.
    void Style(SElem* e, bool penOnly)
    {
        e->SetPenColor(penColor, 0);
        e->SetPenWidth(penWidth, 0);
        e->SetPenStyle(penStyle, 0);
        if (penOnly)
            return;
        e->SetBrushColor(brushColor, 0);
        e->SetBrushStyle(brushStyle, 0);
    }

    static EPath* MakePath(const std::vector<CPoint>& pts, bool close)
    {
        auto* p = new EPath();
        for (std::size_t i = 0; i < pts.size(); ++i) {
            p->m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
            p->m_points.push_back(pts[i]);
        }
        // The closing edge is a real node back to the first point: four corners become five nodes,
        // one move and four lines, and the path is marked closed.
        if (close && !pts.empty()) {
            p->m_kinds.push_back(kNodeLine);
            p->m_points.push_back(pts.front());
        }
        p->m_closed = close ? 1 : 0;
        // The nodes were filled in directly, so the path's bounds have to be worked out before it
        // is used.
        p->RecalcBounds(1);
        return p;
    }

    // The runs of the polyline inside the clip rectangle.
    void AddClipped(const std::vector<CPoint>& pts, bool closed)
    {
        // No clip is set: the polyline stays one path. It is built without a closing node because
        // a polyline counted as closed already ends on its first point, and the closed mark is
        // then set by hand.
        if (clip.Empty()) {
            EPath* p = MakePath(pts, false);
            p->m_closed = closed ? 1 : 0;
            Style(p, false);
            Add(p);
            return;
        }
        // The piece being gathered while consecutive segments stay within the clip. It becomes an
        // open path when the line leaves the rectangle or ends; fewer than two points make no
        // element.
        std::vector<CPoint> run;
        auto flush = [&] {
            if (run.size() >= 2) {
                EPath* p = MakePath(run, false);
                Style(p, false);
                Add(p);
            }
            run.clear();
        };
        auto inside = [&](double x, double y) {
            return x >= clip.left && x <= clip.right && y >= clip.bottom && y <= clip.top;
        };
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
            double x0 = pts[i].x, y0 = pts[i].y, x1 = pts[i + 1].x, y1 = pts[i + 1].y;
            // Liang-Barsky: the part of the segment inside the rectangle.
            double t0 = 0, t1 = 1;
            const double dx = x1 - x0, dy = y1 - y0;
            bool keep = true;
            // One pair per side, for left, right, bottom and top: the step along the segment
            // towards that side and the distance to it. Their quotient is the fraction of the
            // segment at which the side is crossed.
            const double pq[4][2] = {{-dx, x0 - clip.left}, {dx, clip.right - x0}, {-dy, y0 - clip.bottom},
                                     {dy, clip.top - y0}};
            for (const auto& c : pq) {
                // The segment runs parallel to this side, so there is no crossing; it is out
                // altogether when it starts beyond the side.
                if (c[0] == 0) {
                    if (c[1] < 0)
                        keep = false;
                } else {
                    const double t = c[1] / c[0];
                    // A negative step enters through this side and raises the start, a positive
                    // one leaves through it and lowers the end. For a clip from 0 to 100 and a
                    // segment from (-50, 50) to (150, 50), t0 becomes 50 / 200 = 0.25 and t1 150 /
                    // 200 = 0.75, which leaves (0, 50) to (100, 50).
                    if (c[0] < 0)
                        t0 = std::max(t0, t);
                    else
                        t1 = std::min(t1, t);
                }
            }
            // The segment misses the rectangle, so the run before it ends here and does not get
            // joined to a later one.
            if (!keep || t0 > t1) {
                flush();
                continue;
            }
            const CPoint a(static_cast<int>(std::lround(x0 + t0 * dx)), static_cast<int>(std::lround(y0 + t0 * dy)));
            const CPoint b(static_cast<int>(std::lround(x0 + t1 * dx)), static_cast<int>(std::lround(y0 + t1 * dy)));
            // A segment that starts where the run stopped extends it; otherwise the line has come
            // back in at another place and a new run begins.
            if (run.empty() || run.back() != a) {
                flush();
                run.push_back(a);
            }
            run.push_back(b);
            // The segment was cut at its far end, so the next visible piece must not be connected
            // to this one.
            if (t1 < 1 || !inside(x1, y1))
                flush();
        }
        flush();
    }

    // ---- records shared by both kinds ----
    void Polygon(const std::vector<CPoint>& pts)
    {
        if (pts.size() < 2)
            return;
        EPath* p = MakePath(pts, true);
        Style(p, false);
        Add(p);
    }

    // A polyline whose last point equals its first is treated as closed. This test is made on
    // mapped points, so two ends that fall on the same document unit count as equal.
    void Polyline(const std::vector<CPoint>& pts)
    {
        if (pts.size() < 2)
            return;
        AddClipped(pts, pts.front() == pts.back());
    }

    // The first point starts the curve and each following group of three, two controls and an end,
    // adds one Bezier segment; fewer than four points draw nothing. Points left over after the
    // last full group are dropped: nine points give two segments from the first seven. With
    // fromCurrent the current position stands in for the first point.
    void PolyBezier(const std::vector<CPoint>& pts, bool fromCurrent)
    {
        std::vector<CPoint> all;
        if (fromCurrent)
            all.push_back(CPoint(curX, curY));
        all.insert(all.end(), pts.begin(), pts.end());
        if (all.size() < 4)
            return;
        auto* p = new EPath();
        p->m_kinds.push_back(kNodeMove);
        p->m_points.push_back(all[0]);
        for (std::size_t i = 1; i + 2 < all.size(); i += 3) {
            p->m_kinds.push_back(kNodeBezier);
            p->m_points.insert(p->m_points.end(), all.begin() + static_cast<long>(i), all.begin() + static_cast<long>(i) + 3);
        }
        p->RecalcBounds(1);
        Style(p, false);
        Add(p);
        if (fromCurrent) {
            curX = p->m_points.back().x;
            curY = p->m_points.back().y;
        }
    }

    // Makes one element of several polygons or polylines, so that they are filled and moved
    // together. Members with fewer than two points are left out, and if none remains nothing is
    // added. The group counts as one element against the budget.
    void PolyGroup(const std::vector<std::vector<CPoint>>& polys, bool closed)
    {
        std::vector<SElem*> children;
        for (const auto& poly : polys) {
            if (poly.size() < 2)
                continue;
            EPath* p = MakePath(poly, closed);
            if (!closed && poly.front() == poly.back())
                p->m_closed = 1;
            children.push_back(p);
        }
        if (children.empty())
            return;
        ElemGroupMaker maker = GetElemGroupMaker();
        // Without a registered group maker the members are added one by one, each styled by itself
        // and each counting against the budget.
        if (!maker) {
            for (SElem* c : children) {
                Style(c, false);
                Add(c);
            }
            return;
        }
        // Members still in the vector after the call were not taken over by the group, so they are
        // still owned here and are deleted, also when no group was made.
        SElem* group = maker(1, children);
        for (SElem* left : children)
            delete left;
        if (!group)
            return;
        Style(group, false);
        group->RecalcBounds(1);
        Add(group);
    }

    // Maps two opposite corners and sorts them, so that L <= R and B <= T whatever the direction
    // of the axes or the order in which the file gives the corners. False when a corner lies
    // beyond the drawing, and the outputs are then not set.
    bool MapBox(double l, double t, double r, double b, int& L, int& B, int& R, int& T)
    {
        CPoint p1, p2;
        if (!Map(l, t, p1) || !Map(r, b, p2))
            return false;
        L = std::min(p1.x, p2.x);
        R = std::max(p1.x, p2.x);
        B = std::min(p1.y, p2.y);
        T = std::max(p1.y, p2.y);
        return true;
    }

    void Rectangle(double l, double t, double r, double b)
    {
        int L, B, R, T;
        if (!MapBox(l, t, r, b, L, B, R, T))
            return;
        Polygon({CPoint(L, T), CPoint(R, T), CPoint(R, B), CPoint(L, B)});
    }

    void Ellipse(double l, double t, double r, double b)
    {
        int L, B, R, T;
        if (!MapBox(l, t, r, b, L, B, R, T))
            return;
        SElem* e = MakeEllipseElement(L, B, R, T);
        if (!e)
            return;
        Style(e, false);
        Add(e);
    }

    // Draws part of the ellipse that fits the box, between the radials through a start and an end
    // point; these need not lie on the ellipse. A pie is left to the ellipse element and its arc
    // points, with the brush applied, while a plain arc is built here as a path with the pen only.
    void Arc(double l, double t, double r, double b, double sx, double sy, double ex, double ey, bool pie)
    {
        int L, B, R, T;
        CPoint s, e;
        if (!MapBox(l, t, r, b, L, B, R, T) || !Map(sx, sy, s) || !Map(ex, ey, e))
            return;
        if (pie) {
            SElem* el = MakeEllipseElement(L, B, R, T);
            if (!el)
                return;
            SetEllipseArcPoints(el, s.x, s.y, e.x, e.y);
            Style(el, false);
            Add(el);
            return;
        }
        // Equal start and end points stand for the full turn, which is drawn as a whole ellipse
        // without the brush settings.
        if (s == e) {
            SElem* el = MakeEllipseElement(L, B, R, T);
            if (!el)
                return;
            Style(el, true);
            Add(el);
            return;
        }
        const double cx = (static_cast<double>(L) + R) / 2, cy = (static_cast<double>(B) + T) / 2;
        const double rx = (static_cast<double>(R) - L) / 2, ry = (static_cast<double>(T) - B) / 2;
        // A box with no width or no height would divide by zero in the angles below.
        if (rx <= 0 || ry <= 0)
            return;
        auto* p = new EPath();
        // The arc runs counter-clockwise as seen, from the start radial to
        // the end radial, on the ellipse of the box.
        const double a0 = std::atan2((s.y - cy) / ry, (s.x - cx) / rx);
        double a1 = std::atan2((e.y - cy) / ry, (e.x - cx) / rx);
        // Brings the end past the start, so the sweep is more than 0 and at most a full turn. From
        // the right (0) to the bottom (-pi/2) the end becomes 3 pi/2, three quarters of a turn.
        while (a1 <= a0)
            a1 += 2 * kPi;
        auto at = [&](double a) {
            return CPoint(static_cast<int>(std::lround(cx + rx * std::cos(a))), static_cast<int>(std::lround(cy + ry * std::sin(a))));
        };
        p->m_kinds.push_back(kNodeMove);
        p->m_points.push_back(at(a0));
        // Radii that differ by no more than one unit, as rounding can cause, count as a circle and
        // give one arc node with its centre, a zero point and its end. Other ellipses are made of
        // Bezier segments.
        if (std::fabs(rx - ry) <= 1.0) {
            p->m_kinds.push_back(kNodeArc);
            p->m_points.push_back(CPoint(static_cast<int>(std::lround(cx)), static_cast<int>(std::lround(cy))));
            p->m_points.push_back(CPoint(0, 0));
            p->m_points.push_back(at(a1));
        } else {
            // Pieces of at most an eighth of a turn: a sweep of 3 pi/2 gives 6. The small amount
            // taken off keeps a sweep of exactly pi/2 from becoming 3 pieces instead of 2 through
            // a rounding error.
            const int pieces = std::max(1, static_cast<int>(std::ceil((a1 - a0) / (kPi / 4) - 1e-9)));
            const double step = (a1 - a0) / pieces;
            // The length of the control arms on the unit circle for one piece, the standard Bezier
            // approximation of an arc: about 0.265 for an eighth of a turn. The controls lie along
            // the tangents at both ends of the piece and are then stretched by the radii.
            const double k = 4.0 / 3.0 * std::tan(step / 4);
            for (int i = 0; i < pieces; ++i) {
                const double u0 = a0 + step * i, u1 = u0 + step;
                p->m_kinds.push_back(kNodeBezier);
                p->m_points.push_back(CPoint(static_cast<int>(std::lround(cx + rx * (std::cos(u0) - k * std::sin(u0)))),
                                             static_cast<int>(std::lround(cy + ry * (std::sin(u0) + k * std::cos(u0))))));
                p->m_points.push_back(CPoint(static_cast<int>(std::lround(cx + rx * (std::cos(u1) + k * std::sin(u1)))),
                                             static_cast<int>(std::lround(cy + ry * (std::sin(u1) - k * std::cos(u1))))));
                p->m_points.push_back(at(u1));
            }
        }
        p->RecalcBounds(1);
        Style(p, true);
        Add(p);
    }

    // Draws from the current position and moves it to the end, even where the clip hides the whole
    // line. An end beyond the drawing draws nothing and leaves the position where it was. The
    // position is kept in document units, so a later change of mapping does not shift it.
    void LineTo(double x, double y)
    {
        CPoint to;
        if (!Map(x, y, to))
            return;
        const CPoint from(curX, curY);
        curX = to.x;
        curY = to.y;
        AddClipped({from, to}, false);
    }

    void MoveTo(double x, double y)
    {
        CPoint p;
        if (!Map(x, y, p))
            return;
        curX = p.x;
        curY = p.y;
    }

    void IntersectClip(double l, double t, double r, double b)
    {
        int L, B, R, T;
        if (!MapBox(l, t, r, b, L, B, R, T))
            return;
        Rect n{L, T, R, B};
        // Nothing is clipped so far, so the new rectangle becomes the clip as it stands.
        if (clip.Empty()) {
            clip = n;
            return;
        }
        Rect i{std::max(clip.left, n.left), std::min(clip.top, n.top), std::min(clip.right, n.right),
               std::max(clip.bottom, n.bottom)};
        if (!i.Empty())
            clip = i;
    }

    void SaveDC()
    {
        // The limit keeps a file that saves without end from using up memory; a save beyond it is
        // ignored.
        if (saved.size() < 10000)
            saved.push_back(Current());
    }

    // A negative number counts back from the last saved state (-1 the last
    // one), a positive one is the saved state of that rank (1 the first);
    // the states saved after it go.  A state that was not saved: nothing.
    void RestoreDC(std::int64_t which)
    {
        // With three states saved, -1 gives rank 2 and 1 gives rank 0. The number is held in 64
        // bits so that even the lowest 32-bit value can be negated.
        std::size_t rank = 0;  // of the state brought back, from 0
        if (which < 0 && static_cast<std::uint64_t>(-which) <= saved.size())
            rank = saved.size() - static_cast<std::size_t>(-which);
        else if (which > 0 && static_cast<std::uint64_t>(which) <= saved.size())
            rank = static_cast<std::size_t>(which) - 1;
        else
            return;
        // Copied before the resize, which destroys this state along with those saved after it; a
        // state can be restored once.
        Bring(saved[rank]);
        saved.resize(rank);
    }

    void Eof()
    {
        saved.clear();
        clip = Rect{};
        objects.clear();
        penColor = 0;
        penWidth = 150;
        penStyle = 0;
        brushColor = 0;
        brushStyle = 0;
    }

    void SelectPen(int style, double width, COLORREF colour)
    {
        penColor = colour;
        penStyle = style & 0x0F;
        int w = 0;
        if (!DocUnitsTrunc(width, w))
            w = 1;
        penWidth = std::max(1, w);
    }

    void Text(const CString& chars, double x, double y)
    {
        if (chars.IsEmpty())
            return;
        // The centre value contains the bit of the right one, and the baseline value that of the
        // bottom one, so the flags must be masked and compared as whole values, as is done below,
        // and not tested bit by bit.
        constexpr unsigned kUpdateCp = 1, kRight = 2, kCenter = 6, kBottom = 8, kBaseline = 24;
        const bool fromCurrent = (textAlign & kUpdateCp) != 0;
        CPoint at(curX, curY);
        if (!fromCurrent && !Map(x, y, at))
            return;
        // Starts from the program's current font; a font selected by the file replaces it.
        FormatTextFont f = CurrentTextFont();
        if (fontDefined) {
            f.logFont = font;
            f.hasLogFont = true;
            f.faceName = face;
            f.ownFont = 1;
            f.trueType = true;
        }
        const double height = fontDefined ? font.lfHeight : 0;
        // The height was turned into document units when the font was created, so the division
        // gives inches: 1389 units are about 0.139. A height of 0, or no font of the file's own,
        // falls back to 0.1.
        const double size = std::fabs(height) / 10000.0;
        SElem* t = MakeTextElement(chars, size > 0 ? size : 0.1, at.x, at.y, f, true);
        if (!t)
            return;
        // A font of negative height is as tall as its em; one of positive
        // height has its cell (from its ascent to its descent) that tall.
        double ascent = 0, descent = 0, advance = 0;
        const auto& cellOf = GetFormatElementServices().textLine;
        if (height > 0 && cellOf && cellOf(t, ascent, descent, advance) && ascent + descent > 0) {
            // A cell height of 1000 with a measured ascent and descent of 1200 together shrinks
            // the size of 0.1 to 0.1 * 1000 / 1200, about 0.083, so that the cell and not the em
            // is 1000 high. The text is made again at that size, and the first one is kept if the
            // second cannot be made.
            const double em = size * height / (ascent + descent);
            if (std::fabs(em - size) > size * 1e-6) {
                if (SElem* remade = MakeTextElement(chars, em, at.x, at.y, f, true)) {
                    delete t;
                    t = remade;
                }
            }
        }
        // The text is made on its baseline from its left end: the file's
        // reference point may be another place of its line.
        if (TextLineMetrics(t, at.x, at.y, ascent, descent, advance)) {
            const unsigned across = textAlign & kCenter, down = textAlign & kBaseline;
            // Centred text goes back by half its advance, right-aligned text by all of it.
            const double dx = across == kCenter ? -advance / 2 : across == kRight ? -advance : 0;
            // In a document with y up, text hung by its top has its baseline an ascent lower, and
            // text standing on its bottom has it a descent higher.
            const double dy = down == kBaseline ? 0 : down == kBottom ? descent : -ascent;
            const int mx = static_cast<int>(std::lround(dx)), my = static_cast<int>(std::lround(dy));
            if ((mx != 0 || my != 0) && std::fabs(at.x + dx) <= kMaxDocCoordinate &&
                std::fabs(at.y + dy) <= kMaxDocCoordinate)
                t->Move(0, 0, mx, my);
            if (fromCurrent && across != kCenter) {
                // The current position moves to the other end of the text.
                const double to = curX + (across == kRight ? -advance : advance);
                if (std::fabs(to) <= kMaxDocCoordinate)
                    curX = static_cast<int>(std::lround(to));
            }
        }
        // Letters are filled with the text colour; style 5 is the pen that draws no outline.
        t->SetPenStyle(5, 0);
        t->SetBrushColor(textColor, 0);
        Add(t);
    }

    // Places a picture on the box of its destination. The corners are sorted by MapBox, so a
    // negative width or height gives the same box as a positive one from the other corner. Without
    // a bitmap maker, or with a box of no area, nothing is added.
    void Bitmap(const std::vector<BYTE>& header, const std::vector<BYTE>& bits, double x, double y, double w, double h)
    {
        if (!services.makeBitmap)
            return;
        int L, B, R, T;
        if (!MapBox(x, y, x + w, y + h, L, B, R, T))
            return;
        if (R <= L || T <= B)
            return;
        Add(services.makeBitmap(header, bits, L, B, R, T));
    }
};

// ---------------------------------------------------------------------------
// Enhanced metafiles

bool ReadPointsEmf(const Bytes& r, std::size_t off, std::uint32_t count, bool small, Player& pl,
                   std::vector<CPoint>& out, bool& bad)
{
    // Two 16-bit coordinates take 4 bytes a point, two 32-bit ones 8. The count is compared with
    // the record's size before it is multiplied, so a huge count can neither overflow nor reserve
    // memory for points the record does not hold.
    const std::size_t each = small ? 4 : 8;
    if (count > (r.n / each) || !r.Has(off, count * each)) {
        bad = true;
        return false;
    }
    out.clear();
    out.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::size_t o = off + i * each;
        const double x = small ? r.I16(o) : r.I32(o);
        const double y = small ? r.I16(o + 2) : r.I32(o + 4);
        CPoint p;
        // A point beyond the drawing gives false without marking the record bad: the file is
        // sound, the shape merely cannot be held. Callers tell the two cases apart by the bad
        // flag.
        if (!pl.Map(x, y, p))
            return false;
        out.push_back(p);
    }
    return true;
}

// A bitmap header's colour table and masks in bytes, or 0 when the header
// is not one we read.
std::size_t DibHeaderBytes(const Bytes& b)
{
    if (!b.Has(0, 40))
        return 0;
    const std::uint32_t size = b.U32(0);
    // The upper limit refuses sizes that cannot be a header's. The size given is the header's own,
    // and the colour table starts right after it.
    if (size < 40 || size > 1024 || !b.Has(0, size))
        return 0;
    const int bits = b.U16(14);
    const std::uint32_t compression = b.U32(16);
    // A count of 0 means the full table for pictures of up to 8 bits a pixel, 16 colours for 4
    // bits and 256 for 8; deeper pictures then have none. With a 40-byte header, 4 bits give 40 +
    // 16 * 4 = 104 bytes.
    std::uint32_t colours = b.U32(32);
    if (colours == 0 && bits <= 8)
        colours = 1u << bits;
    if (colours > 256)
        return 0;
    std::size_t bytes = size + static_cast<std::size_t>(colours) * 4;
    if (compression == 3 && size == 40)
        bytes += 12;  // the three colour masks
    return b.Has(0, bytes) ? bytes : 0;
}

// Carries out one record of an enhanced metafile. Offsets count from the start of the record,
// whose first 8 bytes are its type and size, so parameters begin at 8. Drawing records too short
// for their fixed part set bad, which ends the playing; several of the short state records are
// just ignored in that case. Records that map points or scale lengths call RecomputeAniso first.
void PlayEmfRecord(Player& pl, std::uint32_t type, const Bytes& r, bool& bad)
{
    std::vector<CPoint> pts;
    // Types 85 to 91 are the 16-bit forms of the point records 2 to 8. Taking 83 off below leads
    // back to the 32-bit number: 87 becomes 4, a polyline.
    const bool small = type >= 85 && type <= 91;
    switch (type) {
    case 2: case 85:  // POLYBEZIER
    case 3: case 86:  // POLYGON
    case 4: case 87:  // POLYLINE
    case 5: case 88:  // POLYBEZIERTO
    case 6: case 89: {  // POLYLINETO
        if (!r.Has(0, 28)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        const std::uint32_t count = r.U32(24);
        if (!ReadPointsEmf(r, 28, count, small, pl, pts, bad))
            return;
        const std::uint32_t base = small ? type - 83 : type;
        if (base == 2)
            pl.PolyBezier(pts, false);
        else if (base == 3)
            pl.Polygon(pts);
        else if (base == 4)
            pl.Polyline(pts);
        else if (base == 5)
            pl.PolyBezier(pts, true);
        else if (pts.size() >= 2) {
            // POLYLINETO: from the current position.
            std::vector<CPoint> all{CPoint(pl.curX, pl.curY)};
            all.insert(all.end(), pts.begin(), pts.end());
            pl.AddClipped(all, all.back() == all.front());
            pl.curX = pts.back().x;
            pl.curY = pts.back().y;
        }
        return;
    }
    case 7: case 90:
    case 8: case 91: {  // POLYPOLYLINE, POLYPOLYGON
        if (!r.Has(0, 32)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        const std::uint32_t polys = r.U32(24), total = r.U32(28);
        const std::size_t each = small ? 4 : 8;
        // The table of point counts must fit before one is read, and the total of the points
        // likewise; the polygon counts are then added up against that total below, so that no
        // polygon reads past the points.
        if (polys > r.n / 4 || !r.Has(32, static_cast<std::size_t>(polys) * 4)) {
            bad = true;
            return;
        }
        const std::size_t pointsAt = 32 + static_cast<std::size_t>(polys) * 4;
        if (total > r.n / each || !r.Has(pointsAt, static_cast<std::size_t>(total) * each)) {
            bad = true;
            return;
        }
        std::vector<std::vector<CPoint>> list;
        std::size_t at = pointsAt;
        // Wide enough that adding up 32-bit counts cannot wrap round and slip under the total.
        std::uint64_t used = 0;
        for (std::uint32_t i = 0; i < polys; ++i) {
            const std::uint32_t n = r.U32(32 + static_cast<std::size_t>(i) * 4);
            used += n;
            if (used > total) {
                bad = true;
                return;
            }
            std::vector<CPoint> poly;
            if (!ReadPointsEmf(r, at, n, small, pl, poly, bad) && bad)
                return;
            at += static_cast<std::size_t>(n) * each;
            list.push_back(std::move(poly));
        }
        pl.PolyGroup(list, type == 8 || type == 91);
        return;
    }
    case 9: case 11: case 10: case 12: {
        if (!r.Has(0, 16)) {
            bad = true;
            return;
        }
        const double x = r.I32(8), y = r.I32(12);
        // The extents go through their setters because the directions depend on them. The origins
        // are plain values that Map reads directly.
        if (type == 9) {
            pl.SetWindowExt(x, y);
        } else if (type == 11) {
            pl.SetViewportExt(x, y);
        } else if (type == 10) {
            pl.winOrgX = x;
            pl.winOrgY = y;
        } else {
            pl.vpOrgX = x;
            pl.vpOrgY = y;
        }
        return;
    }
    case 14:
        pl.Eof();
        return;
    case 17:
        if (r.Has(0, 12))
            pl.SetMapMode(r.I32(8));
        return;
    case 22:
        if (r.Has(0, 12))
            pl.textAlign = r.U32(8);
        return;
    case 24:
        // The low 24 bits are red, green and blue; the top byte is not part of the colour.
        if (r.Has(0, 12))
            pl.textColor = r.U32(8) & 0xFFFFFF;
        return;
    case 27:
        if (!r.Has(0, 16)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        pl.MoveTo(r.I32(8), r.I32(12));
        return;
    case 30:
        if (!r.Has(0, 24)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        pl.IntersectClip(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        return;
    case 31: case 32:  // SCALEVIEWPORTEXTEX, SCALEWINDOWEXTEX
        if (!r.Has(0, 24)) {
            bad = true;
            return;
        }
        pl.ScaleEmfExtents(type == 31, r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        return;
    case 33:
        pl.SaveDC();
        return;
    case 34:
        // A record without its number restores the last saved state.
        pl.RestoreDC(r.Has(0, 12) ? r.I32(8) : -1);
        return;
    case 37: {
        if (!r.Has(0, 12))
            return;
        const std::uint32_t h = r.U32(8);
        // The stock objects: brushes, pens (a unit wide) and fonts (the
        // program's own text font, as before any font is chosen).  The
        // brush and the pen of the device context are of the colours a
        // device context starts with, white and black: no record of the
        // file changes them.
        switch (h) {
        case 0x80000000u: pl.brushColor = 0xFFFFFF; pl.brushStyle = 0; return;
        case 0x80000001u: pl.brushColor = 0xC0C0C0; pl.brushStyle = 0; return;
        case 0x80000002u: pl.brushColor = 0x808080; pl.brushStyle = 0; return;
        case 0x80000003u: pl.brushColor = 0x404040; pl.brushStyle = 0; return;
        case 0x80000004u: pl.brushColor = 0x000000; pl.brushStyle = 0; return;
        case 0x80000005u: pl.brushStyle = 1; return;  // the null brush: nothing filled
        case 0x80000006u: pl.penColor = 0xFFFFFF; pl.penStyle = 0; pl.penWidth = 1; return;
        case 0x80000007u: pl.penColor = 0x000000; pl.penStyle = 0; pl.penWidth = 1; return;
        case 0x80000008u: pl.penStyle = 5; return;
        case 0x80000012u: pl.brushColor = 0xFFFFFF; pl.brushStyle = 0; return;  // DC_BRUSH
        case 0x80000013u: pl.penColor = 0x000000; pl.penStyle = 0; pl.penWidth = 1; return;  // DC_PEN
        case 0x8000000Au: case 0x8000000Bu: case 0x8000000Cu: case 0x8000000Du: case 0x8000000Eu:
        case 0x80000010u: case 0x80000011u:
            pl.fontDefined = false;
            return;
        default: break;
        }
        // The creating records first erase an object with the same handle, so at most one matches.
        // Its values are copied into the drawing state, and deleting the object afterwards does
        // not change what is selected. An unknown handle changes nothing.
        for (const Object& o : pl.objects) {
            if (o.handle != h)
                continue;
            if (o.kind == 1) {
                pl.brushColor = o.a;
                pl.brushStyle = static_cast<int>(o.b);
            } else if (o.kind == 0) {
                // The low four bits hold the line style; the flags above them, such as those for
                // caps and joins, are dropped.
                pl.penStyle = static_cast<int>(o.a) & 0x0F;
                pl.penWidth = std::max(1, static_cast<int>(o.b));
                pl.penColor = o.c;
            } else if (o.kind == 2) {
                pl.font = o.font;
                pl.face = o.face;
                pl.fontDefined = true;
            }
            return;
        }
        return;
    }
    case 38:   // CREATEPEN
    case 95: {  // EXTCREATEPEN (the pen style, width and colour of its pen record)
        // The extended record has the same three values further on, at 28, 32 and 40 instead of
        // 12, 16 and 24.
        const bool ext = type == 95;
        if (!r.Has(0, ext ? 44 : 28)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        Object o;
        o.handle = r.U32(8);
        o.kind = 0;
        o.a = r.U32(ext ? 28 : 12);
        // The width is scaled with the mapping in force at the creation, not at the selection or
        // the drawing, so a later change of mapping leaves the pen as it is. A width too large for
        // the drawing becomes 1, and a width of 0 is raised to 1 when the pen is selected.
        int w = 0;
        if (!DocUnitsTrunc(pl.ScaleX(static_cast<double>(r.I32(ext ? 32 : 16))), w))
            w = 1;
        o.b = static_cast<std::uint32_t>(std::max(0, w));
        o.c = r.U32(ext ? 40 : 24) & 0xFFFFFF;
        pl.objects.erase(std::remove_if(pl.objects.begin(), pl.objects.end(), [&](const Object& x) { return x.handle == o.handle; }),
                         pl.objects.end());
        // A limit on what a file can make the table hold; an object beyond it is not kept, and
        // selecting its handle then finds nothing.
        if (pl.objects.size() < 65536)
            pl.objects.push_back(o);
        return;
    }
    case 39: {
        if (!r.Has(0, 24)) {
            bad = true;
            return;
        }
        Object o;
        o.handle = r.U32(8);
        o.kind = 1;
        o.b = r.U32(12);
        o.a = r.U32(16) & 0xFFFFFF;
        pl.objects.erase(std::remove_if(pl.objects.begin(), pl.objects.end(), [&](const Object& x) { return x.handle == o.handle; }),
                         pl.objects.end());
        if (pl.objects.size() < 65536)
            pl.objects.push_back(o);
        return;
    }
    case 40:
        if (r.Has(0, 12)) {
            const std::uint32_t h = r.U32(8);
            pl.objects.erase(std::remove_if(pl.objects.begin(), pl.objects.end(), [&](const Object& x) { return x.handle == h; }),
                             pl.objects.end());
        }
        return;
    case 42: case 43: case 44: {
        if (!r.Has(0, 24)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        // Type 42 is the ellipse. Types 43 and 44 share the rectangle: the corner size a rounded
        // one carries is not read.
        if (type == 42)
            pl.Ellipse(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        else
            pl.Rectangle(r.I32(8), r.I32(12), r.I32(16), r.I32(20));
        return;
    }
    case 45: case 47: case 55: {  // ARC, PIE, ARCTO
        if (!r.Has(0, 40)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        if (type == 55)
            pl.MoveTo(r.I32(32), r.I32(36));
        pl.Arc(r.I32(8), r.I32(12), r.I32(16), r.I32(20), r.I32(24), r.I32(28), r.I32(32), r.I32(36), type == 47);
        return;
    }
    case 54:
        if (!r.Has(0, 16)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        pl.LineTo(r.I32(8), r.I32(12));
        return;
    case 76: case 77: case 81: {  // BITBLT, STRETCHBLT, STRETCHDIBITS
        // The length of the fixed part of each record, up to where the bitmap's data can begin; it
        // has to be there before the offsets and sizes in it are read.
        const std::size_t need = type == 76 ? 100 : type == 77 ? 108 : 80;
        if (!r.Has(0, need)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        std::size_t offBmi, cbBmi, offBits, cbBits;
        double x, y, w, h;
        if (type == 81) {
            x = r.I32(24);
            y = r.I32(28);
            offBmi = r.U32(48);
            cbBmi = r.U32(52);
            offBits = r.U32(56);
            cbBits = r.U32(60);
            w = r.I32(72);
            h = r.I32(76);
        } else {
            x = r.I32(24);
            y = r.I32(28);
            w = r.I32(32);
            h = r.I32(36);
            offBmi = r.U32(84);
            cbBmi = r.U32(88);
            offBits = r.U32(92);
            cbBits = r.U32(96);
        }
        if (cbBmi == 0)
            return;  // a fill without a source picture
        // Header and pixels are found through offsets counted from the start of the record, and
        // both ranges must lie inside it.
        if (!r.Has(offBmi, cbBmi) || !r.Has(offBits, cbBits)) {
            bad = true;
            return;
        }
        const Bytes bmi = r.Sub(offBmi, cbBmi);
        if (DibHeaderBytes(bmi) == 0)
            return;
        pl.Bitmap(std::vector<BYTE>(bmi.p, bmi.p + bmi.n), std::vector<BYTE>(r.p + offBits, r.p + offBits + cbBits), x, y, w, h);
        return;
    }
    case 82: {  // EXTCREATEFONTINDIRECTW
        if (!r.Has(0, 104)) {
            bad = true;
            return;
        }
        // The font's height is in logical units of the mapping in force,
        // as the points drawn after it are.
        pl.RecomputeAniso();
        LOGFONTA f{};
        int height = 0, width = 0;
        if (!DocUnitsTrunc(pl.ScaleY(r.I32(12)), height))
            height = 0;
        if (!DocUnitsTrunc(pl.ScaleX(r.I32(16)), width))
            width = 0;
        f.lfHeight = height;
        f.lfWidth = width;
        f.lfEscapement = r.I32(20);
        f.lfOrientation = r.I32(24);
        f.lfWeight = r.I32(28);
        // Eight single-byte fields, from the italic flag to the pitch and family, follow each
        // other in the same order in the record and in LOGFONTA, so they are copied in one go. The
        // check on 104 bytes covers them and the 32 two-byte units of the face name after them.
        std::memcpy(&f.lfItalic, r.p + 32, 8);
        // Drawn with once selected by its handle.
        Object o;
        o.handle = r.U32(8);
        o.kind = 2;
        o.face = Utf16ToText(r, 40, 32);
        // The structure was zeroed and its last byte is left out, so the name stays terminated
        // when it is cut. The full name is kept in face.
        std::strncpy(f.lfFaceName, o.face.GetString(), sizeof f.lfFaceName - 1);
        o.font = f;
        pl.objects.erase(std::remove_if(pl.objects.begin(), pl.objects.end(), [&](const Object& x) { return x.handle == o.handle; }),
                         pl.objects.end());
        if (pl.objects.size() < 65536)
            pl.objects.push_back(o);
        return;
    }
    case 83: case 84: {  // EXTTEXTOUTA, EXTTEXTOUTW
        if (!r.Has(0, 76)) {
            bad = true;
            return;
        }
        pl.RecomputeAniso();
        const double x = r.I32(36), y = r.I32(40);
        const std::uint32_t count = r.U32(44), off = r.U32(48);
        // The wide record counts UTF-16 units of two bytes, the other one single bytes. The string
        // is found by its offset from the start of the record.
        const std::size_t bytes = static_cast<std::size_t>(count) * (type == 84 ? 2 : 1);
        if (count > r.n || !r.Has(off, bytes)) {
            bad = true;
            return;
        }
        const CString chars = type == 84 ? Utf16ToText(r, off, count)
                                         : CString(reinterpret_cast<const char*>(r.p + off), static_cast<int>(count));
        pl.Text(chars, x, y);
        return;
    }
    default:
        return;  // not drawn by this import
    }
}

// Walks the records of an enhanced metafile from its header to the end record. The result tells
// how it ended: cutShort when the file is shorter than its header says or has no end record,
// damaged when a record is malformed or stray bytes are left, and the budget flag when there were
// too many elements.
void PlayEmf(Player& pl, const Bytes& file)
{
    pl.wmf = false;
    std::size_t at = 0;
    // The header's count of bytes: a file shorter than it was cut.
    if (file.Has(0, 56) && file.U32(48) > file.n)
        pl.result.cutShort = true;
    while (file.Has(at, 8)) {
        const std::uint32_t type = file.U32(at), size = file.U32(at + 4);
        // A size of at least 8 guarantees that the walk moves on; a size of 0 would keep it on the
        // same record for ever.
        if (size < 8 || size % 4 != 0 || !file.Has(at, size)) {
            pl.result.damaged = true;
            return;
        }
        bool bad = false;
        // The header at the start is counted as a record but not played; ReadMetafile has already
        // taken what it needs from it.
        if (type != 1 || at != 0)
            PlayEmfRecord(pl, type, file.Sub(at, size), bad);
        ++pl.result.records;
        if (bad) {
            pl.result.damaged = true;
            return;
        }
        if (pl.result.budgetHit)
            return;
        at += size;
        if (type == 14)
            return;
    }
    // The walk stopped because fewer than 8 bytes remain: some bytes left over are a broken
    // record, none at all a missing end.
    if (at < file.n)
        pl.result.damaged = true;
    else
        pl.result.cutShort = true;  // no end record: what followed is missing
}

// ---------------------------------------------------------------------------
// Windows metafiles

void PlayWmf(Player& pl, const Bytes& file, std::size_t start)
{
    pl.wmf = true;
    // Done before the first record, because a file may draw without setting a mapping; the box and
    // window origin from a placeable header take effect here.
    pl.UpdateWmfMapping();
    if (!file.Has(start, 18)) {
        pl.result.damaged = true;
        return;
    }
    const std::uint16_t headerWords = file.U16(start + 2);
    // The header gives its own length in 16-bit words: 9 words put the first record 18 bytes on.
    std::size_t at = start + static_cast<std::size_t>(headerWords) * 2;
    // The header's size of the metafile (in words): a file shorter than it
    // was cut.
    const std::uint64_t totalWords = file.U32(start + 6);
    if (totalWords * 2 > file.n - start)
        pl.result.cutShort = true;
    // A Windows metafile does not name its objects: a new one takes the lowest free slot, and
    // records refer to it by that number. After slots 0, 1 and 2 are filled and 1 is deleted, the
    // next object must become 1 again, so slots are marked free and not removed.
    auto freeSlot = [&pl]() -> std::size_t {
        for (std::size_t i = 0; i < pl.objects.size(); ++i)
            if (pl.objects[i].handle == 0xFFFFFFFFu)
                return i;
        pl.objects.emplace_back();
        return pl.objects.size() - 1;
    };
    auto place = [&](Object o) {
        if (pl.objects.size() >= 65536)
            return;
        const std::size_t slot = freeSlot();
        o.handle = static_cast<std::uint32_t>(slot);
        pl.objects[slot] = o;
    };
    while (file.Has(at, 6)) {
        const std::uint32_t words = file.U32(at);
        const std::uint16_t fn = file.U16(at + 4);
        // Three words are the smallest record, its size and its function, and keep the walk
        // moving. The length is compared in words, before it is doubled.
        if (words < 3 || words > (file.n - at) / 2) {
            pl.result.damaged = true;
            return;
        }
        const Bytes r = file.Sub(at, static_cast<std::size_t>(words) * 2);
        ++pl.result.records;
        bool bad = false;
        // Counts from the end of the 6-byte record head, so need(4) asks for two 16-bit
        // parameters. A record too short is marked bad and ends the playing after the switch.
        auto need = [&](std::size_t bytes) {
            if (!r.Has(6, bytes)) {
                bad = true;
                return false;
            }
            return true;
        };
        // The parameters are stored last one first: y comes before x, and bottom and right before
        // top and left. The index counts in that stored order.
        auto p16 = [&](std::size_t i) { return static_cast<double>(r.I16(6 + 2 * i)); };
        // Reads count points at an offset from the start of the record, x before y here. As with
        // the enhanced records, a point beyond the drawing returns false without marking the
        // record bad.
        auto points = [&](std::size_t off, std::size_t count, std::vector<CPoint>& out) {
            out.clear();
            if (!r.Has(off, count * 4)) {
                bad = true;
                return false;
            }
            for (std::size_t i = 0; i < count; ++i) {
                CPoint p;
                if (!pl.Map(r.I16(off + 4 * i), r.I16(off + 4 * i + 2), p))
                    return false;
                out.push_back(p);
            }
            return true;
        };
        std::vector<CPoint> pts;
        switch (fn) {
        case 0x0000:
            return;  // the end record
        case 0x0103:
            if (need(2)) {
                pl.wMapMode = r.I16(6);
                pl.UpdateWmfMapping();
            }
            break;
        case 0x020B:
            if (need(4)) {
                pl.wWinOrgY = p16(0);
                pl.wWinOrgX = p16(1);
                pl.UpdateWmfMapping();
            }
            break;
        case 0x020F:  // the window's origin moved by as much
            if (need(4)) {
                pl.wWinOrgY += p16(0);
                pl.wWinOrgX += p16(1);
                pl.UpdateWmfMapping();
            }
            break;
        case 0x020D:
            if (need(4)) {
                // No recalculation is needed: Map reads the viewport's origin directly, while the
                // window's origin reaches it through UpdateWmfMapping.
                pl.wVpOrgY = p16(0);
                pl.wVpOrgX = p16(1);
            }
            break;
        case 0x0211:  // the viewport's origin moved by as much
            if (need(4)) {
                pl.wVpOrgY += p16(0);
                pl.wVpOrgX += p16(1);
            }
            break;
        case 0x020C:
            if (need(4)) {
                pl.wWinExtY = p16(0);
                pl.wWinExtX = p16(1);
                pl.UpdateWmfMapping();
            }
            break;
        case 0x020E:
            if (need(4)) {
                pl.wVpExtY = p16(0);
                pl.wVpExtX = p16(1);
                pl.UpdateWmfMapping();
            }
            break;
        case 0x0410: case 0x0412:  // ScaleWindowExt, ScaleViewportExt
            if (need(8))
                pl.ScaleWmfExtents(fn == 0x0412, p16(3), p16(2), p16(1), p16(0));
            break;
        case 0x001E:
            pl.SaveDC();
            break;
        case 0x0127:
            // A record without its number brings back the last state.
            pl.RestoreDC(r.Has(6, 2) ? r.I16(6) : -1);
            break;
        case 0x0209:
            if (need(4))
                pl.textColor = r.U32(6) & 0xFFFFFF;
            break;
        case 0x012E:
            if (need(2))
                pl.textAlign = r.U16(6);
            break;
        case 0x012D:
            if (need(2)) {
                const std::size_t i = r.U16(6);
                // A number past the table or a slot that has been freed selects nothing.
                if (i < pl.objects.size() && pl.objects[i].handle != 0xFFFFFFFFu) {
                    const Object& o = pl.objects[i];
                    if (o.kind == 0) {
                        pl.penStyle = static_cast<int>(o.a) & 0x0F;
                        pl.penWidth = std::max(1, static_cast<int>(o.b));
                        pl.penColor = o.c;
                    } else if (o.kind == 1) {
                        pl.brushColor = o.a;
                        pl.brushStyle = static_cast<int>(o.b);
                    } else if (o.kind == 2) {
                        pl.font = o.font;
                        pl.face = o.face;
                        pl.fontDefined = true;
                    }
                }
            }
            break;
        case 0x01F0:
            if (need(2)) {
                const std::size_t i = r.U16(6);
                if (i < pl.objects.size())
                    pl.objects[i].handle = 0xFFFFFFFFu;
            }
            break;
        case 0x02FA:
            if (need(10)) {
                Object o;
                o.kind = 0;
                o.a = r.U16(6);
                int w = 0;
                // Scaled once, at the creation, like the pens of an enhanced metafile.
                if (!DocUnitsTrunc(pl.ScaleX(r.I16(8)), w))
                    w = 1;
                o.b = static_cast<std::uint32_t>(std::max(0, w));
                o.c = r.U32(12) & 0xFFFFFF;
                place(o);
            }
            break;
        case 0x02FC:
            if (need(8)) {
                Object o;
                o.kind = 1;
                o.b = r.U16(6);
                o.a = r.U32(8) & 0xFFFFFF;
                place(o);
            }
            break;
        case 0x02FB:
            if (need(18)) {
                Object o;
                o.kind = 2;
                int height = 0;
                if (!DocUnitsTrunc(pl.ScaleY(r.I16(6)), height))
                    height = 0;
                o.font.lfHeight = height;
                o.font.lfWeight = r.I16(14);
                std::memcpy(&o.font.lfItalic, r.p + 16, 8);
                std::string name;
                // The name ends at a zero byte, after 32 bytes or at the end of the record,
                // whichever comes first, because the record may be shorter than a full name field.
                for (std::size_t k = 24; k < r.n && k < 24 + 32 && r.p[k]; ++k)
                    name.push_back(static_cast<char>(r.p[k]));
                o.face = CString(name);
                std::strncpy(o.font.lfFaceName, name.c_str(), sizeof o.font.lfFaceName - 1);
                place(o);
            }
            break;
        case 0x00F7: case 0x01F9: case 0x0142: case 0x06FF: {
            // Palettes, pattern brushes and regions are not drawn with, but they must take up a
            // slot all the same, or the objects created after them would get the wrong numbers.
            Object o;
            o.kind = 3;
            place(o);
            break;
        }
        case 0x0214:
            if (need(4))
                pl.MoveTo(p16(1), p16(0));
            break;
        case 0x0213:
            if (need(4))
                pl.LineTo(p16(1), p16(0));
            break;
        case 0x0325: case 0x0324:
            if (need(2)) {
                // Passed through an unsigned type so that a count above 32767 does not turn
                // negative.
                const std::size_t count = static_cast<std::uint16_t>(r.I16(6));
                if (points(8, count, pts)) {
                    if (fn == 0x0324)
                        pl.Polygon(pts);
                    else
                        pl.Polyline(pts);
                }
            }
            break;
        case 0x0538:
            if (need(2)) {
                const std::size_t polys = r.U16(6);
                // The list of point counts follows the number of polygons, and the points of all
                // polygons follow that list one after the other; off moves along them by 4 bytes a
                // point.
                if (!r.Has(8, polys * 2)) {
                    bad = true;
                    break;
                }
                std::size_t off = 8 + polys * 2;
                std::vector<std::vector<CPoint>> list;
                for (std::size_t i = 0; i < polys && !bad; ++i) {
                    const std::size_t n = r.U16(8 + 2 * i);
                    std::vector<CPoint> poly;
                    points(off, n, poly);
                    off += n * 4;
                    list.push_back(std::move(poly));
                }
                if (!bad)
                    pl.PolyGroup(list, true);
            }
            break;
        case 0x041B: case 0x061C: case 0x0418: case 0x0416: {
            // The rounded rectangle has its two corner sizes in front, so its box starts two
            // parameters later; the corner sizes are passed over.
            const std::size_t base = fn == 0x061C ? 2 : 0;
            if (!need((base + 4) * 2))
                break;
            const double b = p16(base), rt = p16(base + 1), t = p16(base + 2), l = p16(base + 3);
            if (fn == 0x0418)
                pl.Ellipse(l, t, rt, b);
            else if (fn == 0x0416)
                pl.IntersectClip(l, t, rt, b);
            else
                pl.Rectangle(l, t, rt, b);
            break;
        }
        case 0x0817: case 0x081A:
            if (need(16))
                pl.Arc(p16(7), p16(6), p16(5), p16(4), p16(3), p16(2), p16(1), p16(0), fn == 0x081A);
            break;
        case 0x0521:
            if (need(2)) {
                const std::size_t count = static_cast<std::uint16_t>(r.I16(6));
                // The text is filled up to an even length and its position comes after it, y
                // first: with 5 characters the text takes 6 bytes from 8, y is at 14 and x at 16.
                const std::size_t padded = (count + 1) & ~static_cast<std::size_t>(1);
                if (!r.Has(8, padded + 4)) {
                    bad = true;
                    break;
                }
                const CString chars(reinterpret_cast<const char*>(r.p + 8), static_cast<int>(count));
                pl.Text(chars, r.I16(8 + padded + 2), r.I16(8 + padded));
            }
            break;
        case 0x0A32:
            if (need(8)) {
                const double y = p16(0), x = p16(1);
                const std::size_t count = static_cast<std::uint16_t>(r.I16(10));
                const std::uint16_t options = r.U16(12);
                // Either of these two option bits means that a rectangle of four 16-bit values
                // stands before the text, which then starts at 22 instead of 14.
                std::size_t off = 14 + ((options & 0x0006) ? 8 : 0);
                if (!r.Has(off, count)) {
                    bad = true;
                    break;
                }
                pl.Text(CString(reinterpret_cast<const char*>(r.p + off), static_cast<int>(count)), x, y);
            }
            break;
        case 0x0F43: case 0x0B41: case 0x0940: {
            // STRETCHDIB, DIBSTRETCHBLT, DIBBITBLT: the destination, then the bitmap.
            std::size_t params, dib;
            double x, y, w, h;
            if (fn == 0x0F43) {
                // The three records differ in how many parameters stand before the bitmap, 11, 10
                // or 8 words; the destination is the last four of them, stored as height, width, y
                // and x.
                params = 22;
                if (!need(params))
                    break;
                h = p16(7);
                w = p16(8);
                y = p16(9);
                x = p16(10);
            } else if (fn == 0x0B41) {
                params = 20;
                if (!need(params))
                    break;
                h = p16(6);
                w = p16(7);
                y = p16(8);
                x = p16(9);
            } else {
                params = 16;
                if (!need(params))
                    break;
                h = p16(4);
                w = p16(5);
                y = p16(6);
                x = p16(7);
            }
            dib = 6 + params;
            const Bytes d = r.Sub(dib, r.n - dib);
            // There is no offset to the pixels in these records: they begin right after the
            // header, its masks and its colour table, so the length found here is also the place
            // to split. A length of 0, as when no bitmap follows, skips the record.
            const std::size_t head = DibHeaderBytes(d);
            if (head == 0)
                break;
            pl.Bitmap(std::vector<BYTE>(d.p, d.p + head), std::vector<BYTE>(d.p + head, d.p + d.n), x, y, w, h);
            break;
        }
        default:
            break;
        }
        if (bad) {
            pl.result.damaged = true;
            return;
        }
        if (pl.result.budgetHit)
            return;
        at += static_cast<std::size_t>(words) * 2;
    }
    // The records ran out before the end record: the file was cut (a few
    // bytes left over are the start of a record that is not there).
    pl.result.cutShort = true;
}

}  // namespace

// Reads the frame from an enhanced metafile's header, in document units. A file that is not an
// enhanced metafile gives false and leaves the frame untouched; a frame too large for a drawing
// gives false and an empty one.
bool EmfFrame(const BYTE* data, std::size_t size, CRect& frame)
{
    const Bytes b{data, size};
    if (!b.Has(0, 44) || b.U32(0) != 1 || b.U32(40) != 0x464D4520u)
        return false;
    // 0.01 mm to document units: a frame beyond what a drawing holds is no
    // frame (the drawing is then sized by its own bounds).
    bool fits = true;
    auto conv = [&fits](std::int32_t v) {
        // The header counts hundredths of a millimetre, 2540 to the inch: 21000 gives 82677.2, cut
        // to 82677. The limit is tested on the double, before the conversion to int.
        const double d = std::trunc(v / 2540.0 * 10000.0);
        if (std::fabs(d) > kMaxDocCoordinate) {
            fits = false;
            return 0;
        }
        return static_cast<int>(d);
    };
    const int l = conv(b.I32(24)), t = conv(b.I32(28)), r = conv(b.I32(32)), bo = conv(b.I32(36));
    if (!fits) {
        frame = CRect();
        return false;
    }
    // The frame's y grows downward: its top is the drawing's top.
    frame = ElemRect(std::min(l, r), -std::max(t, bo), std::max(l, r), -std::min(t, bo));
    return true;
}

// Reads a whole metafile from memory and tells which kind it was; data of none of the three kinds
// gives a result left as constructed. The placeable file is tested before the plain one, whose
// header it carries 22 bytes in.
MetafileResult ReadMetafile(const BYTE* data, std::size_t size, const MetafileServices& services)
{
    MetafileResult result;
    const Bytes file{data, size};
    Player player(services, result);
    if (file.Has(0, 44) && file.U32(0) == 1 && file.U32(40) == 0x464D4520u) {
        result.kind = MetafileResult::Kind::emf;
        const std::uint32_t headerSize = file.U32(4);
        // The device size in pixels and millimetres ends at byte 88, so a shorter header could not
        // be read below.
        if (headerSize < 88 || !file.Has(0, headerSize)) {
            result.damaged = true;
            return result;
        }
        // The return value is not needed: if the frame does not fit, the result holds an empty
        // one.
        EmfFrame(data, size, result.frame);
        // The drawing's bounds on the reference device, in its pixels, and
        // that device's size in pixels and millimetres.
        const std::int32_t bl = file.I32(8), bt = file.I32(12), br = file.I32(16), bb = file.I32(20);
        const std::int32_t devX = file.I32(72), devY = file.I32(76), mmX = file.I32(80), mmY = file.I32(84);
        if (br > bl && bb > bt && devX > 0 && devY > 0 && mmX > 0 && mmY > 0) {
            // The bounds include their last pixel, hence the + 1: from 0 to 99 there are 100
            // pixels. They are turned into millimetres by the device's size and then into document
            // units.
            result.drawingWidth = (static_cast<double>(br) - bl + 1) * mmX / devX / 25.4 * 10000.0;
            result.drawingHeight = (static_cast<double>(bb) - bt + 1) * mmY / devY / 25.4 * 10000.0;
        }
        player.ReferenceDevice(devX, devY, mmX, mmY);
        PlayEmf(player, file);
        return result;
    }
    if (file.Has(0, 22) && file.U32(0) == 0x9AC6CDD7u) {
        result.kind = MetafileResult::Kind::placeableWmf;
        const double l = file.I16(6), t = file.I16(8), r = file.I16(10), b = file.I16(12);
        const double inch = file.U16(14);
        // A header that gives 0 units an inch would divide by zero in the scales, so 1440 stands
        // for it.
        player.wmfUnitsPerInch = inch > 0 ? inch : 1440;
        player.wBoxW = r - l;
        player.wBoxH = b - t;
        // The window starts at the corner of the box until the file says otherwise, which puts
        // that corner at the document's origin, where the frame below has its top left.
        player.wWinOrgX = l;
        player.wWinOrgY = t;
        const double k = 10000.0 / player.wmfUnitsPerInch;
        // The drawing hangs below the origin, since its y runs down: a box of 1440 by 720 at 1440
        // units an inch gives a frame 10000 wide that reaches from 0 down to -5000.
        result.frame = ElemRect(0, static_cast<int>(-std::fabs(b - t) * k), static_cast<int>(std::fabs(r - l) * k), 0);
        // The ordinary header must follow at once: its type is 1 or 2 and its own length 9 words.
        // The kind and the frame stay in the result even when this fails.
        if (!file.Has(22, 18) || (file.U16(22) != 1 && file.U16(22) != 2) || file.U16(24) != 9) {
            result.damaged = true;
            return result;
        }
        PlayWmf(player, file, 22);
        return result;
    }
    // A plain file has no signature, so it is recognised by its type, its header length and one of
    // two version numbers taken together. With no box, its size depends on the mapping mode and
    // the screen's resolution.
    if (file.Has(0, 18) && (file.U16(0) == 1 || file.U16(0) == 2) && file.U16(2) == 9 &&
        (file.U16(4) == 0x0100 || file.U16(4) == 0x0300)) {
        result.kind = MetafileResult::Kind::wmf;
        PlayWmf(player, file, 0);
        return result;
    }
    return result;
}
