// What an image carries besides its pixels and that the user manages by
// command: its magic-ruler scale and its sound comment.
#pragma once

#include "platform/cstring.h"
#include "platform/types.h"

class EBitmap;
class SDoc;
class SView;

enum : UINT {
  kStrUndoRemoveComments = 2721,
  kStrUndoJoinComment = 2722,
  kStrUndoRemoveRuler = 2727,
};

// ---- ruler scales ----

// Sets the scale of every selected live image (also one held by a selected
// template) to none; one undo step for all of them when the image-undo
// setting allows it. The document is not marked modified.
void RemoveMagicRulers(SDoc* doc, SView* view);

// Makes the scale and unit of the topmost selected image the active ruler
// scale (none when that image has no ruler or no image is selected).
void TakeRulerOfSelectedImage(SDoc* doc);

// ---- sound comments ----

// Copies the wave file into the Media folder, once for every selected live
// image (or image of a selected template) and attaches each copy; with no
// such image a small grey placeholder image with a "C" is added to carry it.
// A file that is no wave file is refused (false). One undo step.
bool AttachSoundComment(SDoc* doc, SView* view, const CString& waveFile);

// Detaches the sound comment of every selected image (the files stay in the
// Media folder); one undo step.
void RemoveSoundComments(SDoc* doc, SView* view);

// The placeholder of a sound comment: 150 x 150 pixels of light grey with a
// black "C" in the middle, one inch a side, not printable; null when the
// picture cannot be made.
EBitmap* MakeCommentPlaceholder();

// True when a selected live image, or a selected template holding one, is
// in the document.
bool ImageOrImageTemplateSelected(SDoc* doc);
