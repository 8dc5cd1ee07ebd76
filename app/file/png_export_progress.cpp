/*
 * Gives the PNG writer a factory whose progress object is built afresh on each call, for the
 * window active at that moment.
 */
#include "app/file/png_export_progress.h"

#include <memory>

#include <QApplication>
#include <QWidget>

#include "app/path/offset_dialogs.h"
#include "raster/png/png_writer.h"

namespace pavrino::app {

void InstallPngExportProgress()
{
    PngWriter::SetProgressFactory([]() -> std::unique_ptr<OperationProgress> {
        return std::make_unique<QtOperationProgress>(QApplication::activeWindow());
    });
}

}  // namespace pavrino::app
