/*
 * Holds the single shared set of hooks and the single palette link, both created on first use, and
 * finds texts and icon paths.
 */
#include "color/widgets/color_services.h"

#include "platform/paths.h"
#include "platform/qt_text.h"
#include "platform/strings.h"

ColorWindowServices& ColorServices() {
  static ColorWindowServices services;
  return services;
}

OpenPaletteLink& OpenPalette() {
  static OpenPaletteLink link;
  return link;
}

QString ColorText(unsigned id) { return StringIdText(id); }

std::filesystem::path ColorPicture(const char* name) {
  return ProgramDataDir() / "icons" / "color" / (std::string(name) + ".svg");
}
