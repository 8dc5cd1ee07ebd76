// The lettering of one text given to another: its font, the height of its
// characters, its line spacing and its letter and word spacing. The copy
// tool's "Texte" choice uses it for every selected text.
#pragma once

class CDC;
class ElemView;
class ETextLine;

// The target takes the source's first character's font (the whole target),
// is scaled about its lower-left corner to the source's character height,
// and takes its line, letter and word spacing. The settings new text takes
// are the same afterwards as before. Nothing happens when either text has
// no characters.
void CopyLettering(ElemView* view, CDC* dc, const ETextLine& source, ETextLine& target);

// Gives the copy-properties tool this copy for its "Texte" choice.
void InstallLetteringCopy();
