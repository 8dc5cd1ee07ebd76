// Writes enhanced metafiles through libEMF, an EMF writer of its own, for
// the metafile import's tests: emf_fixture_maker <file> <kind>.
//   shapes: a red rectangle, a filled ellipse, a polyline, a Bezier curve,
//           a polygon, lines from the current position and an arc, in the
//           default mapping (MM_TEXT) on a 2 by 1.5 inch frame.
//   metric: the same kinds in MM_LOMETRIC.
//   lettering-before, lettering-after: an office program's drawing, a
//           window of 2000 by 1000 logical units (a thousandth of an inch)
//           on a viewport of 192 by 96 screen pixels: a frame, a line of
//           text in a font of 200 units made before or after the frame, a
//           triangle and a small ellipse whose corners fall between pixels.

#include <libEMF/emf.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    const bool lettering = std::strncmp(argv[2], "lettering", 9) == 0;
    if (lettering) {
        const bool fontFirst = std::strcmp(argv[2], "lettering-before") == 0;
        RECT frame = {0, 0, 5080, 2540};
        HDC dc = CreateEnhMetaFileA(0, argv[1], &frame, "fixture\0\0");
        if (!dc)
            return 1;
        SetMapMode(dc, MM_ANISOTROPIC);
        SetWindowExtEx(dc, 2000, 1000, 0);
        SetViewportExtEx(dc, 192, 96, 0);
        HFONT font = 0;
        auto makeFont = [&] {
            font = CreateFontA(-200, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "DejaVu Sans");
            SelectObject(dc, font);
        };
        if (fontFirst)
            makeFont();
        Rectangle(dc, 0, 0, 2000, 1000);
        if (!fontFirst)
            makeFont();
        TextOutA(dc, 100, 100, "HHHH", 4);
        POINT tri[3] = {{505, 105}, {1495, 105}, {1000, 895}};
        Polygon(dc, tri, 3);
        Ellipse(dc, 1203, 407, 1297, 493);
        DeleteObject(font);
        HENHMETAFILE emf = CloseEnhMetaFile(dc);
        DeleteEnhMetaFile(emf);
        return 0;
    }
    const bool metric = std::strcmp(argv[2], "metric") == 0;
    // The frame in hundredths of a millimetre.
    RECT frame = {0, 0, 5080, 3810};
    HDC dc = CreateEnhMetaFileA(0, argv[1], &frame, "fixture\0\0");
    if (!dc)
        return 1;
    if (metric)
        SetMapMode(dc, MM_LOMETRIC);
    // Logical coordinates: MM_TEXT counts pixels down, MM_LOMETRIC tenths
    // of a millimetre up.
    auto Y = [metric](int v) { return metric ? -v : v; };
    HPEN red = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, red);
    HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    HGDIOBJ oldBrush = SelectObject(dc, blue);
    Rectangle(dc, 10, Y(10), 110, Y(60));
    Ellipse(dc, 120, Y(10), 180, Y(70));
    POINT line[3] = {{10, Y(80)}, {60, Y(120)}, {110, Y(80)}};
    Polyline(dc, line, 3);
    POINT curve[4] = {{120, Y(80)}, {130, Y(130)}, {170, Y(130)}, {180, Y(80)}};
    PolyBezier(dc, curve, 4);
    POINT tri[3] = {{10, Y(130)}, {50, Y(130)}, {30, Y(100)}};
    Polygon(dc, tri, 3);
    MoveToEx(dc, 60, Y(130), 0);
    LineTo(dc, 100, Y(130));
    LineTo(dc, 100, Y(100));
    Arc(dc, 120, Y(90), 160, Y(130), 160, Y(110), 120, Y(110));
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(red);
    DeleteObject(blue);
    HENHMETAFILE emf = CloseEnhMetaFile(dc);
    DeleteEnhMetaFile(emf);
    return 0;
}
