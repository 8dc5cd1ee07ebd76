// Room for a drawing about to be read.
#pragma once

#include <cstdint>

// A large drawing becomes many small blocks of memory, about one and a half
// times the file's size in all: they are carved out of room on large pages,
// which fills for the first time at a fraction of the page faults. The
// whole room (twice the file) is made ready on another thread: what the
// drawing leaves of it goes to the outlines of its first frame, which then
// finds its pages ready instead of clearing them on the way. Asked for again
// (the file named at start, then opened), the room found is the same.
void ReadyRoomForDrawing(std::uintmax_t fileBytes);
