#pragma once
// Template files (.gbt): the layout of a page of template frames.  Version 4
// is written; versions 0 to 4 are read.  Lengths are inches, y grows upward
// from the page's bottom (versions 0 to 3 measure it down from the top).

#include <filesystem>
#include <functional>
#include <vector>

#include "elements/elem.h"
#include "platform/cstring.h"
#include "platform/types.h"

class CArchive;
class CTemplate;

struct TemplateFileItem {
    int kind = 0;  // 0 image, 1 text, 2 drawing, 3 choice
    double x = 0, y = 0, width = 0, height = 0;
    // Text items.
    double size = 0.0;  // inches
    BOOL trueType = 1;
    CString fontName;
    bool hasFont = false;
    LOGFONTA font{};
    int alignment = 0;
    CString text;
    COLORREF color = 0;
    int protection = 0;
    CString idCode;
};

struct TemplateFile {
    int version = 4;
    double pageWidth = 0.0;   // inches
    double pageHeight = 0.0;  // inches
    std::vector<TemplateFileItem> items;
};

// Reads a whole template file; the framework's archive and file exceptions
// on a damaged or unreadable file (nothing is changed anywhere then).
TemplateFile ReadTemplateFile(CArchive& ar);
TemplateFile ReadTemplateFile(const std::filesystem::path& path);
// Writes version 4.
void WriteTemplateFile(CArchive& ar, const TemplateFile& file);

// The file of the selected, live bitmaps, pictures and text lines of a list
// on a page (document units).  progress is called after each element and
// answers false to cancel (the result is then empty: no items, version -1).
TemplateFile BuildTemplateFile(const SElemList& elements, int pageWidth, int pageHeight, ElemView* view,
                               const std::function<bool()>& progress = {});

// New template frames of a file's items (owned by the caller).
std::vector<CTemplate*> MakeTemplates(const TemplateFile& file);
