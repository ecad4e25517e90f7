// The memory the program can still have: what is left of the memory budget that
// every card and table allocation draws on.

#include "files/files.h"

#include <climits>

namespace kinfolio {

// Bytes left in the budget, as the Alt+M hot key and the engine's pool sizing
// want it.
long free_memory() {
    size_t left = mem_available();
    return left > (size_t)LONG_MAX ? LONG_MAX : (long)left;
}

} // namespace kinfolio
