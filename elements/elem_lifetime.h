#pragma once
// A watch on elements ending: whoever keeps element pointers outside the
// lists that own them (the document's index of undo histories) learns here
// when one of them is deleted, by whatever code deletes it.

class SElem;

using ElemEndHook = void (*)(SElem* element);

// The function called at the end of every element's destructor (after the
// element's own lists are gone), or null for none. One hook for the program.
void SetElemEndHook(ElemEndHook hook);
