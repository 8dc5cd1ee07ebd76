// Text laid along a path: the compound path that holds a path, the text
// fitted to it and the text it starts from; fitting it with the values of
// the text-on-path panel, and separating it again.
#pragma once

class CSuperPath;
class SDoc;
class SView;
class EPath;
class SElem;

namespace pavrino::app {

class CMainFrame;
class DEcritureEnCercle;

// "&Annule   Joindre Texte au chemin.\tCtrl+Z"
inline constexpr unsigned int kUndoJoinTextToPathLabel = 2740;

// The first live, selected compound path from the bottom of the drawing.
CSuperPath* GetSelectedCompoundPath(SDoc& doc);

// A closed path of two arcs round a circle's bounds, from its top point.
EPath* CirclePath(SElem* circle);

// The selected compound path, or a new one made of the selected text and
// path (a selected ellipse or circle gives the path); the parts it is made
// of leave the drawing in the step recorded. Null when the selection holds
// neither a compound path nor a text and a path.
CSuperPath* MakeCompoundPathFromSelection(SDoc& doc, SView& view, bool recordUndo);

// Lays the compound path's text along its path (the given one, else the
// selected one, else one made of the selection): with the panel's values
// when it is given, otherwise with those the fitted text keeps. With
// recordUndo the change is one undo step. False when there was nothing to
// fit.
bool FitTextToPath(SView& view, bool repaint, bool recordUndo, CSuperPath* compound,
                   const DEcritureEnCercle* panel);

// Lays the compound path's text along its path again from its source text,
// with the placement the text keeps, and puts the caret of the text shown at
// the source's (the text tool typed into it). No undo step.
void RelayTextOnCompoundPath(CSuperPath& compound, SView& view);

// Gives back, for every selected compound path, its path and its fitted
// text as elements of their own (one undo step); returns how many.
int SplitCompoundPaths(SView& view);

// The measures of text on a path (over the real path operations) and the
// text-on-path panel's receivers.
void InstallTextOnPath();

}  // namespace pavrino::app
