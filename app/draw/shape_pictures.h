// The image and group elements as the shapes reach them: shadows of images
// and groups, and template frames holding an image or a drawing.
#pragma once

class ElemPictureService;

namespace pavrino::app {

// The program's one instance, over the image and group elements.
ElemPictureService* ShapePictureService();

// Installs it as the elements' picture service (once, at start-up).
void InstallShapePictureService();

}  // namespace pavrino::app
