// A staggered grid of diamonds: rows of diamonds growing upwards from the
// origin, with a row of one diamond fewer set between each pair of rows.
#pragma once

class SDoc;

namespace fonts {

// Adds columns x rows diamonds (and the staggered rows between them) of half
// width w and half height h (document units), spaced by gap, as one undo step.
// A diamond taller than wide is laid out wide and the whole grid turned by a
// quarter turn about its centre. The new diamonds are the selection. Returns
// the number of diamonds added (0 when a count or a size is not positive).
int AddDiamondGrid(SDoc& doc, int columns, int rows, double w, double h, int gap);

}  // namespace fonts
