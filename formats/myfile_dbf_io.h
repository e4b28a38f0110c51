#pragma once
// File access for Shapelib with large buffers. Shapelib seeks before every
// record it reads or writes; through stdio each of those costs system calls,
// which made a million-record table take minutes. These hooks keep a read
// window and a pending write run in memory and touch the disk in large blocks.
#include <shapefil.h>

namespace quarn {

// Hooks for DBFOpenLL, DBFCreateLL, SHPOpenLL and SHPCreateLL. Library error
// messages are dropped: every failure reaches the caller as a result.
SAHooks* BufferedShapelibHooks();

// How many buffered writes have failed so far in this process. Shapelib
// cannot report an error on close, so a writer compares this before and after.
long BufferedWriteFailures();

}  // namespace quarn
