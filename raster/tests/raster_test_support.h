// Helpers shared by the image and group element tests: a view with a fixed
// mapping, pictures with every pixel its own colour, paths, archive round
// trips at a format level, a scratch Media folder and recorded messages.
#pragma once

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/services.h"
#include "elements/services.h"
#include "path/path.h"
#include "platform/archive.h"
#include "platform/file.h"
#include "platform/gfx/raster_image.h"
#include "platform/message.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/picture.h"

// sx document units per pixel, y flipped, origin (ox, oy) at the bottom-left
// of a width x height client area.
class RasterTestView : public DocView {
public:
    int ox = 0, oy = 0;
    double sx = 100.0, sy = 100.0;
    int width = 800, height = 600;

    CPoint DocToDev(int x, int y) const override
    {
        return CPoint(static_cast<int>(std::floor((x - ox) / sx)), height - static_cast<int>(std::floor((y - oy) / sy)));
    }
    CRect DocToDevRect(int l, int b, int r, int t) const override
    {
        const CPoint a = DocToDev(l, b), c = DocToDev(r, t);
        return CRect(a.x, a.y, c.x, c.y);
    }
    CPoint DevToDoc(int x, int y) const override
    {
        return CPoint(static_cast<int>(std::floor(x * sx)) + ox, static_cast<int>(std::floor((height - y) * sy)) + oy);
    }
    CRect DevToDocRect(const CRect& d) const override
    {
        return ElemRect(DevToDoc(d.left, 0).x, DevToDoc(0, d.bottom).y, DevToDoc(d.right, 0).x, DevToDoc(0, d.top).y);
    }
    CRect GetVisibleArea() const override { return CRect(0, 0, width, height); }
    void InvalidateArea(const CRect*, BOOL) override {}
    double ToDisplayUnit(double d) const override { return d / 10000.0; }
    double DocUnitsPerPixel() const override { return sx; }
    CRect VisibleDeviceArea() const override { return CRect(0, 0, width, height); }
    void DocToDevAffine(double m[6]) const override
    {
        m[0] = 1.0 / sx;
        m[1] = 0.0;
        m[2] = 0.0;
        m[3] = -1.0 / sy;
        m[4] = -ox / sx;
        m[5] = height + oy / sy;
    }
    CSize ClientSize() const override { return CSize(width, height); }
};

// A picture of the depth whose every pixel has its own colour (palette
// images cycle through their entries); resolution as given.
RasterImage MakePicture(int bpp, int width, int height, int xres = 100, int yres = 100);

// An image element holding the picture, set up and placed at its resolution.
std::unique_ptr<EBitmap> MakeBitmap(const RasterImage& picture);

// A closed polygon path through the points (document units).
std::unique_ptr<EPath> MakePolygon(const std::vector<CPoint>& points);

// A rectangle path (closed, five points), filled with the colour.
std::unique_ptr<EPath> MakeRectPath(int left, int bottom, int right, int top, COLORREF fill = RGB(255, 0, 0));

// Writes the element as an object of the archive at the format level (its
// class schema stamped with the level) and reads it back; the read element
// must consume the stream exactly.
std::vector<BYTE> StoreObject(SElem& element, int level);
std::unique_ptr<SElem> LoadObject(const std::vector<BYTE>& bytes);

// The element's own record (no class record) at the level.
std::vector<BYTE> StoreRecord(SElem& element, int level);

// Attribute blocks through a memory file.
std::vector<BYTE> StoreBlocks(SElem& element, int level);
void LoadBlocks(SElem& element, const std::vector<BYTE>& bytes);

// Same pixel colours everywhere.
void ExpectSamePicture(const RasterImage& a, const RasterImage& b);

// A scratch Media folder (emptied) for the test, restored after.
class ScratchMedia {
public:
    explicit ScratchMedia(const std::string& name);
    ~ScratchMedia();
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::filesystem::path m_folder;
};

// A folder for the test's own files.
std::filesystem::path TestDir(const std::string& name);

// Output of a shell command and its exit status.
std::pair<int, std::string> RunCommand(const std::string& command);
bool HaveTool(const char* name);

// Keeps the format level and the compression setting of a test.
class LevelScope {
public:
    LevelScope();
    ~LevelScope();

private:
    int m_level;
    int m_compression;
};
