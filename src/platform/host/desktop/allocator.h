// The desktop's allocator (glibc's), fitted to the process's limits.
#pragma once

namespace shardfall {

// Under a limit on the address space (`ulimit -v`), every thread allocates
// from the one main arena. By default glibc gives each new thread an arena
// of its own, up to eight a core, and each reserves 64 MiB of address space
// at once: the decoding workers and the GL driver's threads alone would
// reserve 3 GB on a machine of 15 cores. Without a limit nothing changes.
// Called before any thread starts.
void FitAllocatorToAddressSpace();

}  // namespace shardfall
