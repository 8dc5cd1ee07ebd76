// Settings of the image and group elements and their installation in the
// document: loading drops images that could not be rebuilt, File Open takes
// .bmp pictures, and the document's mirror turns images with their own
// operations.

#include <system_error>

#include "document/doc.h"
#include "elements/services.h"
#include "elements/shapes/template.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"

namespace {

std::filesystem::path& MediaFolderSetting()
{
    static std::filesystem::path folder;
    return folder;
}

}  // namespace

std::filesystem::path RasterMediaFolder()
{
    const std::filesystem::path& set = MediaFolderSetting();
    return set.empty() ? UserDataDir() / "Media" : set;
}

void SetRasterMediaFolder(const std::filesystem::path& folder) { MediaFolderSetting() = folder; }

namespace {

// A group element for the readers that build groups (the PostScript
// import): the picture takes the children over.
SElem* MakePictureGroup(int kind, std::vector<SElem*>& children)
{
    auto* group = new EPicture(kind);
    for (SElem* child : children)
        group->AdoptElement(child);
    children.clear();
    group->RecalcBounds(1);
    return group;
}

}  // namespace

PictureTextServices& GetPictureTextServices()
{
    static PictureTextServices services;
    return services;
}

void InstallRasterServices()
{
    // The element classes are named here so that a program linking this
    // library always knows them when it reads documents.
    (void)RUNTIME_CLASS(EBitmap);
    (void)RUNTIME_CLASS(EPicture);
    SetElemGroupMaker(&MakePictureGroup);
    InstallFormatGroupServices();
    SDoc::GroupOps& groups = SDoc::s_groupOps;
    auto pic = [](SElem* e) { return static_cast<EPicture*>(e); };
    groups.make = [](int kind) -> SElem* { return new EPicture(kind); };
    groups.addCopy = [pic](SElem* g, SElem* e, DocView* view) { pic(g)->AddElement(e, view); };
    groups.count = [pic](SElem* g) { return pic(g)->GetCount(); };
    groups.at = [pic](SElem* g, int i) { return pic(g)->GetAt(i); };
    groups.releaseChildren = [pic](SElem* g) { pic(g)->RemoveAll(FALSE); };
    groups.collectLeafCopies = [pic](SElem* g, SElemList& out) { pic(g)->CollectCopies(out, FALSE); };
    groups.selectWithChildren = [pic](SElem* g) { pic(g)->SelectDeep(); };
    groups.markChildrenAsMask = [pic](SElem* g) { pic(g)->MarkChildrenAsMask(); };
    groups.hasMaskedChild = [pic](SElem* g) { return pic(g)->HasMaskedChild() != FALSE; };
    groups.copyChildren = [pic](SElem* g, SElemList& out, bool sel) { pic(g)->CopyChildren(out, sel); };
    groups.collectCopiesByColor = [pic](SElem* g, SElemList& out, COLORREF c) {
        pic(g)->CollectCopiesByColor(out, c);
    };
    groups.prepareForCut = [pic](SElem* g) { pic(g)->PrepareColorCut(); };
    groups.collectColors = [pic](SElem* g, std::vector<COLORREF>& out) { pic(g)->CollectColors(out); };
    groups.outlineFromFill = [pic](SElem* g) { pic(g)->OutlineFilledChildren(); };
    groups.fillFromOutline = [pic](SElem* g) { pic(g)->FillFromPen(); };
    // A shadow inside a group needs the page image of printing and of the
    // metafile export as much as one standing alone.
    SDoc::s_groupHasShadow = [pic](SElem* g) { return pic(g)->ContainsShadow() != FALSE; };
    // So does a shadow in the drawing a template frame holds.
    SDoc::s_templateHasPicture = [pic](SElem* t) {
        SElem* content = static_cast<CTemplate*>(t)->m_content;
        if (!content) return false;
        return content->IsShadow() || (content->IsPicture() && pic(content)->ContainsShadow() != FALSE);
    };
    SDoc::s_keepLoadedElement = [](SElem* e) {
        return !e->IsBitmap() || static_cast<EBitmap*>(e)->m_imageState == 1;
    };
    SDoc::s_loadImageFile = [](const CString& path, CString* error) -> SElem* {
        // A drawing's path: UTF-8 bytes, not a Windows-1252 text.
        return EBitmap::LoadFromFile(std::filesystem::path(path.str()), error);
    };
    SDoc::s_mirrorImage = [](SElem* e, bool horizontal, int x1, int y1, int x2, int y2, int dx, int dy) {
        auto* b = static_cast<EBitmap*>(e);
        if (horizontal)
            b->MirrorHorizontal(x1, y1, x2, y2, dx, dy, TRUE);
        else
            b->MirrorVertical(x1, y1, x2, y2, dx, dy, TRUE);
    };
}
