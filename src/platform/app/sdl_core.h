// SDL's core, started once for the whole process.
#pragma once

namespace shardfall {

// Starts SDL's core; main calls it first, before any other thread exists.
// SDL's first start connects to the desktop's session bus, and where there
// is none (a bare X server, a remote display) the bus library forks a
// helper to look for one. A child forked while another thread holds a lock
// of the memory allocator can wait on that lock for good, and start-up with
// it, so the fork must come before the decoding threads.
void StartSdlCore();

}  // namespace shardfall
