/*
 * Moves images between files, the insert dialog and a drawing. Both ways in finish in AddSelected,
 * and both return null before touching the drawing when there is no image to add. Export goes the
 * other way and converts other depths in a local copy.
 */
#include "raster/widgets/image_place.h"

#include "document/doc.h"
#include "platform/file.h"
#include "platform/strings.h"
#include "raster/bitmap.h"
#include "raster/raster_strings.h"
#include "raster/widgets/insert_image_dialog.h"

namespace {

// Clearing the old selection first leaves the new element as the selected one.
void AddSelected(SDoc& doc, EBitmap* e)
{
    doc.ClearSelection();
    e->Select(TRUE);
    doc.AddElement(e, true);
    doc.SetModified(TRUE);
}

}  // namespace

EBitmap* InsertImageIntoDocument(SDoc& doc, QWidget* parent, const std::function<int(CDlgInsertImage&)>& runner)
{
    CDlgInsertImage dlg(parent);
    const int result = runner ? runner(dlg) : dlg.exec();
    if (result != QDialog::Accepted || !dlg.Model().HasImage()) return nullptr;
    auto* e = new EBitmap;
    // TakeImage empties the dialog's model, so the element becomes the holder of the pixels before
    // SetupAfterLoad runs on them.
    e->m_pImage->m_bitmap = dlg.Model().TakeImage();
    e->SetupAfterLoad();
    AddSelected(doc, e);
    return e;
}

EBitmap* ImportImageFile(SDoc& doc, const std::filesystem::path& path, CString* error)
{
    EBitmap* e = EBitmap::LoadFromFile(path, error);
    if (!e) return nullptr;
    e->m_pImage->m_title = CStringFromPath(path);
    AddSelected(doc, e);
    return e;
}

EBitmap* FirstSelectedImage(SDoc& doc)
{
    for (SElem* e : doc.m_elements)
        if (e->IsBitmap() && !e->m_erased && e->IsSelected()) return static_cast<EBitmap*>(e);
    return nullptr;
}

bool ExportImagePng(EBitmap& image, const std::filesystem::path& path, CString* error)
{
    const RasterImage& own = image.m_pImage->m_bitmap;
    RasterImage copy;
    const RasterImage* source = &own;
    if (own.BitsPerPixel() != 24) {
        copy = own;
        if (!copy.ChangeColorResolution(24)) {
            if (error) *error = LoadStringId(IDS_PNG_NOT_24_BITS);
            return false;
        }
        source = &copy;
    }
    const CString texts[4] = {image.m_pImage->m_title, CString(), CString(), CString()};
    try {
        // ExportPng reports failure by throwing a CString; the handler turns that into false and
        // the caller's error text.
        image.ExportPng(path, source, 24, 0, nullptr, texts);
    } catch (const CString& e) {
        if (error) *error = e;
        return false;
    }
    return true;
}
