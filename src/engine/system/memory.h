// The process's heap as the system sees it.
#pragma once

#include <cstdint>

namespace glint {

// What the process holds: the bytes its allocator has handed out and not
// got back (the GL driver's blocks included), and its resident memory in
// kB. Only a leak moves the first for good; the second also follows how
// the allocator's free pages happen to lie and what the driver keeps
// mapped. Each is 0 where the system does not tell.
struct KMemoryUse {
    uint64_t heapBytes = 0;
    uint64_t residentKb = 0;
};
KMemoryUse memoryUse();

// Hands the free pages inside the heap back to the system. The allocator
// gives back only free memory at the top of its heap, and a game that
// loads and drops whole scenes of images leaves its free memory scattered
// between blocks still in use: without this, the resident memory of a long
// session creeps up with every scene although the engine holds no more.
// Costs a walk over the heap's free blocks, so it is called where a scene
// has just gone, not every frame.
void releaseFreeMemory();

} // namespace glint
