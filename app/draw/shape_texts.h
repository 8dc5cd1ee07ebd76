// The text element as the shapes reach it: labels of dimension lines and of
// pie charts, texts of templates, the text parts of compound paths.
#pragma once

class ElemTextService;

namespace pavrino::app {

// The program's one instance, over the text element.
ElemTextService* ShapeTextService();

// Installs it as the elements' text service (once, at start-up).
void InstallShapeTextService();

}  // namespace pavrino::app
