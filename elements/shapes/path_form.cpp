#include "elements/shapes/path_form.h"

#include "elements/shape.h"
#include "path/path.h"

EPath* PathFormInStyle(SElem* element, PathForm form, int resolution)
{
    if (!element) return nullptr;
    EPath* path = form == PathForm::curves ? element->CloneOutline(resolution)
                                           : element->CloneTransformed(0, resolution);
    if (!path) return nullptr;
    if (auto* shape = dynamic_cast<EShape*>(element)) path->CopyStyleFrom(shape);
    return path;
}
