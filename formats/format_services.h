#pragma once
// What the file readers and writers need of element kinds that live in the
// libraries beside or above them (circles and ellipses, the text element,
// groups).  InstallFormatServices() (format_elements.cpp) installs the shape
// and text elements at start-up; until it runs, the defaults below keep every
// reader working: circles and ellipses arrive as closed outline paths, and
// texts are left out.

#include <functional>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

class SElem;
class EPath;

// The font a text is set in: the program's current text font unless a reader
// (a metafile) names its own.
struct FormatTextFont {
    CString faceName;        // face name or font file
    int ownFont = 0;         // 1: the program's own vector font
    LOGFONTA logFont{};
    bool hasLogFont = false;
    bool trueType = true;    // the element's TrueType flag
};

struct FormatElementServices {
    // A circle element on the rectangle, in document units (left, bottom,
    // right, top; any order).
    std::function<SElem*(int left, int bottom, int right, int top)> makeCircle;
    // A whole ellipse on the rectangle.
    std::function<SElem*(int left, int bottom, int right, int top)> makeEllipse;
    // Turns an ellipse into the sector from the start to the end point
    // (counter-clockwise, y up).
    std::function<void(SElem* ellipse, int sx, int sy, int ex, int ey)> setArcPoints;

    // A text element holding the characters (Windows-1252), its first line
    // starting at (x, y), scaled so that its capitals are size inches high
    // when scaleToSize is set; null when texts cannot be made.
    std::function<SElem*(const CString& text, double size, int x, int y, const FormatTextFont& font,
                         bool scaleToSize)>
        makeText;
    // The program's current text font (what the text and DXF readers use).
    std::function<FormatTextFont()> currentFont;
    // The line of a text element made by makeText, in document units: how
    // far its font's cell rises above the baseline through the text's
    // starting point and falls below it, and how far its characters advance
    // along it; false when the element is not such a text.
    std::function<bool(SElem* text, double& ascent, double& descent, double& advance)> textLine;
    // A text mirrored character by character in its box.
    std::function<void(SElem* text)> mirrorChars;
    // Every character of a text turned by the angle (radians) about (x, y).
    std::function<void(SElem* text, int x, int y, double angle)> rotateChars;
    // The outlines of a text's characters, each a new path with the text's
    // transforms applied; the caller owns them.
    std::function<std::vector<EPath*>(SElem* text)> textOutlines;

    // The leaf elements of a group element, nested groups entered, in
    // drawing order: the group's own children, or with copies set new copies
    // carrying the group's selected state (the caller owns those).  False
    // for an element that is not a group.
    std::function<bool(SElem* group, bool copies, std::vector<SElem*>& leaves)> groupLeaves;
};

FormatElementServices& GetFormatElementServices();

// The installed maker, or the default outline path.
SElem* MakeCircleElement(int left, int bottom, int right, int top);
SElem* MakeEllipseElement(int left, int bottom, int right, int top);
// The sector of an ellipse element: the installed service, or for the
// default outline path an open arc path from the start to the end point.
void SetEllipseArcPoints(SElem*& ellipse, int sx, int sy, int ex, int ey);
// Null when no text maker is installed.
SElem* MakeTextElement(const CString& text, double size, int x, int y, const FormatTextFont& font,
                       bool scaleToSize);
FormatTextFont CurrentTextFont();
// The installed service, or else the text's own bounds taken from its
// starting point (the characters' ink, not the font's cell).
bool TextLineMetrics(SElem* text, int x, int y, double& ascent, double& descent, double& advance);
std::vector<EPath*> TextOutlines(SElem* text);
void MirrorTextChars(SElem* text);
void RotateTextChars(SElem* text, int x, int y, double angle);
// Installs the shape and text elements as the readers' makers, and the
// document's rule of what shadows, compound paths and registration marks
// stand for in exports (their parts).  Kept in its own file so that libraries
// below the text and shape elements can use the readers without them.
void InstallFormatServices();
// The parts a container stands for in exports (the document's rule).
bool ExportParts(SElem* element, std::vector<SElem*>& parts);
bool GroupLeaves(SElem* group, bool copies, std::vector<SElem*>& leaves);

// A closed path of cubic pieces (at most 45 degrees each) following the
// ellipse inscribed in the rectangle (what the group element makes of a circle).
EPath* MakeEllipsePath(int left, int bottom, int right, int top);
