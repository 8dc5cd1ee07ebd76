#!/usr/bin/env python3
"""Writes Testfont.vlm and Testfontind.vlm, the small vector font of the text
tests: first code 33, last code 154 (a font of the DOS code page), a width
table, a kerning table and a few glyphs that exercise every glyph command,
including damaged ones. Font words: (4064, 5473) is the glyph origin and
12192 words are one inch."""
import struct, os

FIRST, LAST = 33, 154
COUNT = LAST - FIRST + 1
X0, Y0, TOP, RIGHT = 4064, 5473, 17665, 16256

glyphs = {
    33: [30000, X0, Y0, 31000, X0, TOP],                                            # '!' open line
    65: [30000, X0, Y0, 31000, 10160, TOP, 31000, RIGHT, Y0, 31000, X0, Y0],        # 'A' triangle
    67: [30000, X0, Y0, 32000, X0, 11000, RIGHT, 11000, RIGHT, Y0, 31000, X0, Y0],  # 'C' cubic
    73: [30000, X0, Y0, 31000, 5283, Y0, 31000, 5283, TOP, 31000, X0, TOP, 31000, X0, Y0],  # 'I'
    79: [30000, X0, Y0, 31000, RIGHT, Y0, 31000, RIGHT, TOP, 31000, X0, TOP, 31000, X0, Y0,
         30000, 7112, 8521, 31000, 7112, 14617, 31000, 13208, 14617, 31000, 13208, 8521, 31000, 7112, 8521],  # 'O'
    81: [30000, X0, Y0, 28000, 10160, TOP, RIGHT, Y0, 31000, X0, Y0],               # 'Q' quadratic
    82: [30000, X0, Y0, 28001, 10160, TOP, RIGHT, Y0, 31000, X0, Y0],               # 'R' 28001
    83: [30000, X0, Y0, 30001, 31000, RIGHT, Y0, 31002, 31000, RIGHT, TOP, 31000, X0, Y0],  # 'S' non-commands
    84: [31000, 9000, 9000, 30000, X0, Y0, 31000, RIGHT, Y0, 31000, 10160, TOP, 31000, X0, Y0],  # 'T' line first
    85: [30000, X0, Y0, 31000, RIGHT, Y0, 31000, 10160, TOP, 31000, X0, Y0, 32000, 1, 2],  # 'U' cut operands
    86: [30000, X0, TOP, 31000, 10160, Y0, 31000, RIGHT, TOP, 31000, X0, TOP],       # 'V'
    130: [30000, X0, Y0, 31000, 9000, Y0, 31000, 9000, 9000, 31000, X0, Y0],        # DOS 'é'
}

widths = [12192] * COUNT
widths[73 - FIRST] = 1219
kerning = [0] * (58 * 58)
def kern(l, r, v): kerning[(ord(l) - 65) * 58 + (ord(r) - 65)] = v
kern('A', 'V', -1219)
kern('V', 'A', -610)
kern('E', 'v', 2438)

header = struct.pack('<hh', FIRST, LAST) + struct.pack('<%dh' % COUNT, *widths) + struct.pack('<%dh' % len(kerning), *kerning)
words = []
offsets = [-1] * COUNT
base = len(header) // 2
for code in sorted(glyphs):
    offsets[code - FIRST] = base + len(words)
    words += glyphs[code]
# A code without a glyph points where the next glyph starts (an empty glyph);
# code 150 has a negative entry, which the reader replaces by the first code's.
end = base + len(words)
for i in range(COUNT - 1, -1, -1):
    if offsets[i] == -1:
        offsets[i] = offsets[i + 1] if i + 1 < COUNT else end
offsets[150 - FIRST] = -1
data = header + struct.pack('<%dh' % len(words), *words)
here = os.path.dirname(os.path.abspath(__file__))
open(os.path.join(here, 'Testfont.vlm'), 'wb').write(data)
open(os.path.join(here, 'Testfontind.vlm'), 'wb').write(struct.pack('<%di' % COUNT, *offsets))
