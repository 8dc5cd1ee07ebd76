// What the colour windows need of the program around them: the active view,
// the active document window's palette, the prompts and file choosers, the
// program's frame painter and the closing messages to the main window.  The
// program fills these in; tests answer them directly.  Every hook may stay
// unset: the windows then do without.
#pragma once

#include <QRect>
#include <QString>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "color/palette_entry.h"

class QPainter;
class QWidget;
class SView;

struct ColorWindowServices {
  // The active view of the active document window (null when none).
  std::function<SView*()> activeView;
  // True while a document window is active (it may have no view).
  std::function<bool()> hasDocumentWindow;
  // Gives the active document window a copy of the palette.
  std::function<void(const std::vector<PalInfo>&)> pushPalette;
  // Asks a colour name; answers whether the colour is to be added to the
  // default palette (the prompt's check box), nothing when cancelled.
  std::function<std::optional<bool>(QWidget* parent, QString& name)> askColorName;
  // Palette files to open or save (nothing: cancelled).
  std::function<std::optional<std::filesystem::path>(QWidget* parent, bool save)> choosePaletteFile;
  // Texture images for the gradient editor (nothing: cancelled).
  std::function<std::optional<std::filesystem::path>(QWidget* parent, const std::filesystem::path& folder)>
      chooseTextureFile;
  // The graded 3-D frame of the program's dialogs.
  std::function<void(QPainter&, const QRect&, int lines, int style)> paintFrame;
  // Closing messages: 1046 palette window, 1038 read-out, 1047 pen panel.
  std::function<void(unsigned message)> postClose;
  // The pen and brush panel, opened or closed (the palette's "Brush" button).
  std::function<void()> togglePenBrushPanel;
  // The monitor profile the colour windows' previews pass through ("" none).
  std::function<std::string()> monitorProfile;
  // The view's command 33388 (equidistant points), sent by "Piercing".
  std::function<void()> piercing;
};

ColorWindowServices& ColorServices();

// The open palette window as the pen and brush panel reaches it: the palette
// fills these in while it is open and empties them when it closes.
struct OpenPaletteLink {
  const void* owner = nullptr;                  // the palette that filled them in
  std::function<void(bool on)> setOutlineOn;    // the outline switch
  std::function<void()> syncPenStyle;           // the pen style buttons
  std::function<void()> syncBrushStyle;         // the brush style buttons
};
OpenPaletteLink& OpenPalette();

// Closing messages of the floating colour windows.
inline constexpr unsigned kMsgColorPalette = 0x416;  // 1046
inline constexpr unsigned kMsgColorReadout = 0x40E;  // 1038
inline constexpr unsigned kMsgPenBrush = 0x417;      // 1047

// The program's text of a string id, for the windows (UTF-8).
QString ColorText(unsigned id);
// A picture of the colour windows: data/icons/color/<name>.svg.
std::filesystem::path ColorPicture(const char* name);
