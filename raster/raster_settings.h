#pragma once
// Settings and services of the image and group elements: the preferences
// they read (set by the application at start-up), the folder of comment
// files, and what they need of the text element, which a later library
// installs.

#include <filesystem>
#include <functional>
#include <vector>

#include "elements/display_settings.h"
#include "elements/elem.h"

class EPath;
class EPicture;

// "Preference" "PrintF": print images through the fast route.
inline bool g_rasterFastPrint = false;
// "Preference" "EnableRegionB": show the clip-mask outline of images.
inline bool g_rasterShowMaskOutline = true;
// "Preference" "Use Comp": store 24-bit images compressed (PNG) in drawings.
inline int g_rasterUseCompression = 1;
// "Preference" "Com Lev": the compression level (-1 the default, 0-9).
inline int g_rasterCompressionLevel = -1;

// Set by the view while it prints rescaled with size labels (the one flag
// of that print): groups write their saved position and width under them.
inline int& g_printSizeLabels = RescalePrintMode;

// The folder of comment sound files ("Media" in the user's data folder
// unless set).
std::filesystem::path RasterMediaFolder();
void SetRasterMediaFolder(const std::filesystem::path& folder);

// What the groups need of text elements. Each may stay unset: a text then
// gives no outline, no colour and no distortion copies.
struct PictureTextServices {
    // The outline paths (new, owned by the caller) of the drawable characters.
    std::function<void(SElem* text, std::vector<EPath*>& out)> convertToPaths;
    // The colours the text uses (brush colour of pen-less outlines, else pen colour).
    std::function<void(SElem* text, std::vector<COLORREF>& colors)> collectColors;
    // Copies of the outline paths whose pen colour is the colour.
    std::function<void(SElem* text, SElemList& list, COLORREF color)> extractPathsOfColor;
    // Gives pen-less characters a solid pen of their fill colour.
    std::function<void(SElem* text)> solidifyNullPens;
    // Hands the characters with several outlines to the parent group as
    // compound groups inserted after the text (distortion of a group).
    std::function<void(SElem* text, int a, int index, EPicture* parent)> beginDistortion;
    std::function<int(SElem* text)> characterCount;
};
PictureTextServices& GetPictureTextServices();

// Makes the group and image classes known to the document (dropping images
// that did not load, opening image files, the mirror of images). Called once
// at start-up; also links the element classes into the program.
void InstallRasterServices();
// Gives the file readers and writers the group element's leaves (called by
// InstallRasterServices).
void InstallFormatGroupServices();
