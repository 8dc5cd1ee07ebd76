// What the file readers and writers ask of the group element: its leaves,
// and the character outlines of texts through the text services the group
// already uses.

#include "formats/format_services.h"
#include "raster/picture.h"
#include "raster/raster_settings.h"

void InstallFormatGroupServices()
{
    FormatElementServices& s = GetFormatElementServices();
    s.groupLeaves = [](SElem* group, bool copies, std::vector<SElem*>& leaves) {
        auto* picture = dynamic_cast<EPicture*>(group);
        if (!picture)
            return false;
        SElemList list;
        if (copies)
            picture->CollectCopies(list, FALSE);
        else
            picture->CollectChildren(list, FALSE);
        leaves.assign(list.begin(), list.end());
        return true;
    };
    if (!s.textOutlines)
        s.textOutlines = [](SElem* text) {
            std::vector<EPath*> out;
            if (GetPictureTextServices().convertToPaths)
                GetPictureTextServices().convertToPaths(text, out);
            return out;
        };
}
