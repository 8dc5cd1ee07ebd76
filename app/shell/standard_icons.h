// The style's standard pictures (the bars' extension arrows, the docked
// windows' close and float buttons, the message boxes' signs) read once per
// kind for the whole program instead of once per bar or window.
#pragma once

class QStyle;

namespace pavrino::app {

// Puts the application's style behind one that keeps its standard pictures
// (once per application; the style draws everything else as before).
void ShareStandardIcons();
// Whether the application's style keeps them.
bool StandardIconsShared();

}  // namespace pavrino::app
