// The address space the process may still take: the limit that a shell's
// `ulimit -v` sets, and whether a stretch of it is free now. Under such a
// limit a library that does not check what it allocates (the Vorbis
// decoder, the software GL driver) crashes where the space runs out, so the
// game asks first. Sizes in bytes.
#pragma once

#include <cstdint>
#include <optional>

namespace shardfall {

// The process's limit on its address space (RLIMIT_AS, the soft one), or
// none when it has none (nor in a browser page, whose heap the browser
// limits).
std::optional<uint64_t> AddressSpaceLimit();

// Whether `bytes` more of address space can be had now. Without a limit,
// always; under one, a trial reservation of that size (mapped without any
// access, never touched, and unmapped at once) tells. Others may take the
// space right after: ask for room to spare.
bool AddressSpaceFor(uint64_t bytes);

// The address space of one more thread's stack (the default stack size
// that a new thread gets).
uint64_t ThreadStackBytes();

}  // namespace shardfall
