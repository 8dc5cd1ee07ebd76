/*
 * Builds the inputs and checks that the raster tests share: pictures with predictable pixels,
 * elements around them, byte vectors of stored records, and scratch folders. The store helpers set
 * g_formatLevel for the length of one write and put the old value back, so the level is passed to
 * each call. StoreObject pairs with LoadObject and StoreBlocks with LoadBlocks, and both loaders
 * also check that no bytes are left over. LevelScope and ScratchMedia hold global settings for the
 * length of a test and set them again in their destructors.
 */
#include "raster_test_support.h"

#include <cstdio>

#include "elements/format_level.h"
#include "raster/raster_settings.h"

namespace fs = std::filesystem;

RasterImage MakePicture(int bpp, int width, int height, int xres, int yres)
{
    RasterImage img;
    img.SetResolution(xres, yres);
    std::vector<RGBQUAD> pal;
    if (bpp <= 8) {
        const int n = 1 << bpp;
        // RGBQUAD lists blue first, so entry 0 is blue 7, green 100, red 255. The factor 53 is
        // odd, so even 256 entries all differ in blue.
        for (int i = 0; i < n; ++i)
            pal.push_back(RGBQUAD{static_cast<BYTE>((i * 53 + 7) & 0xFF), static_cast<BYTE>((i * 29 + 100) & 0xFF),
                                  static_cast<BYTE>((255 - i * 11) & 0xFF), 0});
        if (bpp == 1) pal = {RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    }
    EXPECT_TRUE(img.Create(width, height, bpp, ColorOrder::BGR, VIEW_TOP_LEFT, pal.empty() ? nullptr : &pal));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (bpp <= 8) {
                const int n = 1 << bpp;
                // At one bit this is a checkerboard: (0,0) takes entry 0, black, and (1,0) takes 7
                // % 2 = 1, white.
                const RGBQUAD q = pal[static_cast<std::size_t>((x * 7 + y * 3) % n)];
                img.SetPixelColor(x, y, RGB(q.rgbRed, q.rgbGreen, q.rgbBlue));
            } else {
                // Pixel (2,3) gets red 74, green 213, blue 11. Both factors are odd, so red and
                // green together repeat only after 256 columns or rows.
                img.SetPixelColor(x, y, RGB((x * 37) & 0xFF, (y * 71) & 0xFF, (x * y + 5) & 0xFF));
            }
        }
    return img;
}

std::unique_ptr<EBitmap> MakeBitmap(const RasterImage& picture)
{
    auto b = std::make_unique<EBitmap>();
    b->m_pImage->m_bitmap = picture;
    // Must follow the assignment above, since the setup works from the picture the element already
    // holds.
    b->SetupAfterLoad();
    return b;
}

std::unique_ptr<EPath> MakePolygon(const std::vector<CPoint>& points)
{
    auto p = std::make_unique<EPath>();
    for (std::size_t i = 0; i < points.size(); ++i) {
        p->m_kinds.push_back(i == 0 ? kNodeMove : kNodeLine);
        p->m_points.push_back(points[i]);
    }
    // The first point is added again as a line node, so four corners give five nodes. An empty
    // list adds no nodes, yet the path is still flagged closed.
    if (!points.empty()) {
        p->m_kinds.push_back(kNodeLine);
        p->m_points.push_back(points.front());
    }
    p->m_closed = 1;
    p->m_pen.lopnStyle = PS_NULL;
    p->m_brush.lbStyle = BS_SOLID;
    p->m_brush.lbColor = RGB(0, 0, 255);
    p->RecalcBounds(1);
    return p;
}

std::unique_ptr<EPath> MakeRectPath(int l, int b, int r, int t, COLORREF fill)
{
    auto p = MakePolygon({CPoint(l, b), CPoint(r, b), CPoint(r, t), CPoint(l, t)});
    // Replaces the blue that MakePolygon gives each path.
    p->m_brush.lbColor = fill;
    return p;
}

std::vector<BYTE> StoreObject(SElem& element, int level)
{
    const int saved = g_formatLevel;
    g_formatLevel = level;
    element.SetRuntimeSchema(static_cast<UINT>(level) | VERSIONABLE_SCHEMA);
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        ar.WriteObject(&element);
        // The archive has to be closed before f.Data() is read, or bytes still in its buffer could
        // be missing.
        ar.Close();
    }
    g_formatLevel = saved;
    return f.Data();
}

std::unique_ptr<SElem> LoadObject(const std::vector<BYTE>& bytes)
{
    CArchive in(bytes.data(), bytes.size());
    std::unique_ptr<CObject> obj(in.ReadObject(RUNTIME_CLASS(SElem)));
    EXPECT_EQ(in.BytesRemaining(), 0u);
    auto* e = dynamic_cast<SElem*>(obj.get());
    // Ownership moves to the returned pointer only when the cast worked. An object of another
    // class stays with obj, is deleted there, and the caller gets null.
    if (e) obj.release();
    g_oldFileFlag = false;
    return std::unique_ptr<SElem>(e);
}

// Calls Serialize directly, so nothing in front of the record names its class or level. A reader
// must create the right element and set its m_formatLevel first, as TryLoad in the robustness
// tests does.
std::vector<BYTE> StoreRecord(SElem& element, int level)
{
    const int saved = g_formatLevel;
    g_formatLevel = level;
    CMemFile f;
    {
        CArchive ar(&f, CArchive::store);
        element.Serialize(ar);
        ar.Close();
    }
    g_formatLevel = saved;
    return f.Data();
}

std::vector<BYTE> StoreBlocks(SElem& element, int level)
{
    const int saved = g_formatLevel;
    g_formatLevel = level;
    CMemFile f;
    element.WriteAttributeBlock(&f, 0);
    g_formatLevel = saved;
    return f.Data();
}

void LoadBlocks(SElem& element, const std::vector<BYTE>& bytes)
{
    CMemFile f(bytes);
    int count = 0;
    element.ReadAttributeBlock(&f, &count);
    EXPECT_EQ(f.GetPosition(), f.GetLength());
}

void ExpectSamePicture(const RasterImage& a, const RasterImage& b)
{
    // The sizes are compared first so that each coordinate below exists in both pictures. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) ASSERT_EQ(a.GetPixelColor(x, y), b.GetPixelColor(x, y)) << x << "," << y;
}

fs::path TestDir(const std::string& name)
{
    const fs::path p = fs::path(PAVRINO_TEST_OUTPUT) / "raster" / name;
    std::error_code ec;
    // Asking twice for the same name wipes what the first call's user wrote. Errors in removing
    // are ignored, while create_directories throws if it fails.
    fs::remove_all(p, ec);
    fs::create_directories(p);
    return p;
}

ScratchMedia::ScratchMedia(const std::string& name) : m_folder(TestDir("media_" + name)) { SetRasterMediaFolder(m_folder); }
// The files stay on disk after the test, where they can be looked at, until the same name is used
// again.
ScratchMedia::~ScratchMedia() { SetRasterMediaFolder(fs::path()); }

std::pair<int, std::string> RunCommand(const std::string& cmd)
{
    std::string out;
    // The redirection binds to the last command of the string, so in a pipeline only that one has
    // its error output captured.
    FILE* f = popen((cmd + " 2>&1").c_str(), "r");
    if (!f) return {-1, out};
    char buf[512];
    while (fgets(buf, sizeof buf, f)) out += buf;
    // This is the wait status, not the bare exit code: on Linux an exit code of 1 arrives as 256.
    // Compare it with 0 only.
    const int rc = pclose(f);
    return {rc, out};
}

bool HaveTool(const char* name) { return RunCommand(std::string("command -v ") + name).first == 0; }

LevelScope::LevelScope() : m_level(g_formatLevel), m_compression(g_rasterUseCompression) {}
// Runs also when a failed ASSERT or an exception ends the test early. The old-file flag is cleared
// rather than restored.
LevelScope::~LevelScope()
{
    g_formatLevel = m_level;
    g_rasterUseCompression = m_compression;
    g_oldFileFlag = false;
}
