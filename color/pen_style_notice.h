#pragma once
// The windows that show the current pen's style (the palette window, the pen
// panel) hear here when something other than themselves changes it: the
// kiss-cut line command, or leaving a tool with the kiss-cut pen.

#include <functional>

inline std::function<void()> CurrentPenStyleListener;

inline void NoteCurrentPenStyleChanged() {
  if (CurrentPenStyleListener) CurrentPenStyleListener();
}
