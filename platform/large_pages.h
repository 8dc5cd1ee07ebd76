// Large working arrays on large memory pages.
//
// An array of many megabytes filled for the first time costs one page fault
// per 4 KiB; on large pages it costs one per 2 MiB. ReserveLarge reserves a
// vector's room and, when that room is fresh and large, asks the system to
// back it with large pages before anything is written to it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace platform {

// Called once at start-up: freed blocks of up to 32 MiB stay with the
// process for its next allocations instead of going back to the system, which
// would hand out fresh pages that fault again on the next command (by default
// the C library's threshold slides with what was last freed, so the same
// command runs several times slower or faster depending on the one before).
// The heap is given back only past 256 MiB free.
void KeepFreedMemoryForReuse();

// Asks for large pages over the whole 2 MiB-aligned part of [p, p + bytes);
// nothing happens for less than a few megabytes or where the system says no.
void AdviseLargePages(const void* p, std::size_t bytes);

// Grows the heap of the calling thread by about bytes on large pages, ahead
// of many small allocations made one after the other (the elements of a large
// drawing being read): they are then carved out of that room, and filling it
// for the first time costs one page fault per 2 MiB instead of one per 4 KiB.
// Nothing is written to the room, so what is not used costs no memory. It lasts
// only where freed memory stays with the process (KeepFreedMemoryForReuse);
// at most 192 MiB, nothing below 4 MiB. The first readyBytes of the room are
// made ready on a thread of its own meanwhile: the system clears those pages
// there, on another processor, instead of where they are first written.
void ReserveHeapOnLargePages(std::size_t bytes, std::size_t readyBytes = 0);

// A block of 2 MiB on a 2 MiB boundary, on one large page where the system
// gives one (one fault for the block), for room carved into many small
// records; it stays with the process. Null when the system refuses the
// mapping.
void* MapLargePageBlock();

// Makes the whole pages of [p, p + bytes) ready for writing in one call
// before they are first written: a page first written costs a fault of its
// own, several times what it costs here (nothing for pages already there;
// nothing where the system does not offer it). For room about to be filled.
// True when the system made them ready; false where it does not offer it or
// refused (the pages are then faulted in as they are written), or for less
// than two pages (not worth a call).
bool PrepareForWriting(const void* p, std::size_t bytes);

// Reserves room for n elements; fresh room is made ready for writing
// (PrepareForWriting) up to `filled` elements.
template <class T>
void ReserveToFill(std::vector<T>& v, std::size_t n, std::size_t filled) {
  if (v.capacity() >= n) return;
  v.reserve(n);
  PrepareForWriting(v.data() + v.size(), (std::min(filled, n) > v.size() ? std::min(filled, n) - v.size() : 0) * sizeof(T));
}

template <class T>
void ReserveLarge(std::vector<T>& v, std::size_t n) {
  if (v.capacity() >= n) return;
  const bool empty = v.empty();
  v.reserve(n);
  if (empty) AdviseLargePages(v.data(), v.capacity() * sizeof(T));
}

}  // namespace platform
