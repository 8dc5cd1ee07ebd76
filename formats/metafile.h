#pragma once
// Metafile import: enhanced metafiles (EMF) and Windows metafiles (WMF,
// with or without the placeable header) read record by record into drawing
// elements.  Nothing is played on a device: lines, polygons, curves,
// rectangles, ellipses, arcs, pies, texts and device-independent bitmaps
// become paths, ellipses, texts and images with the pen and brush the
// metafile selected; everything else is passed over.
//
// Every import starts from the same mapping state (no mapping is carried
// over from an earlier file).  Sizes, counts and offsets of every record are
// checked against the bytes it holds; a damaged record ends the reading,
// keeping what came before it.

#include <cstddef>
#include <functional>
#include <vector>

#include "platform/cstring.h"
#include "platform/types.h"

class SElem;

// The largest metafile the program reads (a larger one is refused whole,
// told as too large, never as damaged).
inline constexpr std::size_t kMaxMetafileBytes = std::size_t{256} * 1024 * 1024;

struct MetafileServices {
    // An image element for a device-independent bitmap (its header and
    // colour table, then its pixels) on the rectangle (document units, left,
    // bottom, right, top); null when the bitmap cannot be read.
    std::function<SElem*(const std::vector<BYTE>& header, const std::vector<BYTE>& bits, int left, int bottom,
                         int right, int top)>
        makeBitmap;
    // Dots per inch of the screen: the device unit (the logical unit of
    // MM_TEXT) of a Windows metafile without the placeable header, and of
    // an enhanced metafile whose header gives no reference device.
    int screenDpi = 96;
    // Elements an import may make (larger files stop there, reported).
    int elementBudget = 1'000'000;
};

struct MetafileResult {
    enum class Kind { none, emf, wmf, placeableWmf };
    Kind kind = Kind::none;    // none: not a metafile we read
    bool damaged = false;      // a damaged record ended the reading
    bool budgetHit = false;    // the element budget ended the reading
    // The file ends before its end record, or holds fewer bytes than its
    // header says it has: the drawing after the break is missing.
    bool cutShort = false;
    long long records = 0;     // records read
    // The file could not be opened or read (taken away, locked, a folder):
    // nothing was read; the system's error code, 0 when it gave none.
    bool unreadable = false;
    int openError = 0;
    // The file is larger than the program reads a metafile: nothing was
    // read (the file itself may be sound).
    bool tooLarge = false;
    // The metafile's frame in document units (left, bottom, right, top
    // slots as element bounds), empty when the file gives none.
    CRect frame;
    // The size of what the metafile draws, in document units (from an EMF
    // header's bounds on its reference device); 0 when it does not say.
    double drawingWidth = 0, drawingHeight = 0;
    std::vector<SElem*> elements;  // in drawing order; the caller owns them
};

// Recognises the kind by the bytes: " EMF" at offset 40 of an EMF header
// record, the placeable key 0x9AC6CDD7, or a plain Windows metafile header.
MetafileResult ReadMetafile(const BYTE* data, std::size_t size, const MetafileServices& services);

// The enhanced metafile's frame (0.01 mm) in document units, normalised;
// false (and an empty frame) when the bytes do not begin with an EMF header
// or the frame lies beyond what a drawing holds.
bool EmfFrame(const BYTE* data, std::size_t size, CRect& frame);
