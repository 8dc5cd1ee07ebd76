#pragma once
// Test seam of the selection rendering: how a device context is opened on
// the export image (null: the image's own context).

#include <functional>
#include <memory>

class CImageDC;
class RasterImage;

using ExportDcOpener = std::function<std::unique_ptr<CImageDC>(RasterImage&)>;
void SetExportDcOpener(ExportDcOpener opener);
