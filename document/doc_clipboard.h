// The program's clipboard record of elements: a 32-bit little-endian element
// count, then for each element, bottom of the z-order first, a 32-bit kind
// code and the element's attribute block exactly as the element writes it.
// Cut and Copy put it on the system clipboard; Paste reads it back into new
// elements. The record comes from outside the program (another running copy,
// or any program that offers the format), so the reader trusts nothing in it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "elements/elem.h"

// Kind codes of the record.
enum ClipboardKind : int {
  kClipNone = 0,  // an element the record cannot carry (a drill point)
  kClipCircle = 1,
  kClipEllipse = 2,
  kClipPath = 3,
  kClipBitmap = 4,
  kClipText = 5,
  kClipPicture = 6,
  kClipDimensionLines = 7,
  kClipCompoundPath = 8,
  kClipShadow = 9,
  kClipRegistration = 10,
  kClipTemplate = 11,
};

// The code of an element: the first type test that answers, in the order
// circle, ellipse, path, bitmap, text, group, dimension lines, compound path,
// shadow, registration mark, template; kClipNone when none does.
int ClipboardKindOf(SElem* element);
// The element class a code makes (its registered class name), null for a
// code outside 1 to 11.
const char* ClipboardClassName(int kind);

// Writes the record of the elements that have a kind code, in list order.
// keepGoing, when given, is asked before each element; false stops the write
// (the user cancelled) and the function returns false. An element that
// cannot write itself raises its exception to the caller.
struct ClipboardRecord {
  std::vector<std::uint8_t> bytes;
  int count = 0;
};
bool WriteClipboardRecord(const SElemList& elements, ClipboardRecord& out,
                          const std::function<bool()>& keepGoing = {});

// Reads a record into new elements appended to out (the caller owns them).
// Damaged data reads as nothing: a count the bytes cannot hold, an unknown
// kind code, a class this program does not have, a block that does not read,
// a path whose points do not match its nodes, or bytes left over. Then out is
// unchanged, why (when given) says what was wrong and the result is false.
bool ReadClipboardRecord(const std::uint8_t* data, std::size_t size, SElemList& out,
                         std::string* why = nullptr);
