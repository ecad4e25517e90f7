// The memory budget: every card and table allocation draws on it, so that the
// program meets memory pressure (and its release policy runs) exactly when the
// budget is spent, as it did in the PC's limited memory.
//
// Block layout: a header of MEM_HEADER_SIZE bytes before the pointer handed out.
//   offset 0, size_t: the bytes asked for (what the block takes from the budget)
//   offset 8, uint64_t: the budget generation the block was drawn from
// The header is a multiple of the largest alignment so that the block keeps it.
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/platform.h"

namespace kinfolio {

// Large enough that a full family file never meets memory pressure.
constexpr size_t MEM_DEFAULT_BUDGET = 64u * 1024u * 1024u;

struct MemHeader {
    size_t size;         // bytes asked for
    uint64_t generation; // budget generation it was drawn from
};
constexpr size_t MEM_HEADER_SIZE = (sizeof(MemHeader) + alignof(std::max_align_t) - 1) /
                                   alignof(std::max_align_t) * alignof(std::max_align_t);

// Invariants:
//  1. used is the sum of the sizes of the live blocks of the present generation;
//     used <= budget.
//  2. mem_set_budget starts a new generation: blocks drawn before it give nothing
//     back when freed, so the new budget counts only what is allocated from then.
struct MemState {
    bool ready;          // budget read from the environment
    size_t budget;       // bytes in the whole budget
    size_t used;         // bytes drawn by live blocks of this generation
    uint64_t generation; // bumped by mem_set_budget
};
// One per process: the budget (KINFOLIO_MEMORY) is the whole process's.
static MemState mem_state = {};

// The budget from KINFOLIO_MEMORY (bytes), or the default when unset or unreadable.
static size_t budget_from_environment() {
    const char* text = platform_getenv("KINFOLIO_MEMORY");
    if (!text || !*text) return MEM_DEFAULT_BUDGET;
    char* end = nullptr;
    unsigned long long bytes = strtoull(text, &end, 10);
    if (end == text || *end != '\0' || text[0] == '-') return MEM_DEFAULT_BUDGET;
    return static_cast<size_t>(bytes);
}

static void mem_ready() {
    if (mem_state.ready) return;
    mem_state.ready = true;
    mem_state.budget = budget_from_environment();
    mem_state.used = 0;
}

void* mem_alloc(size_t n) {
    mem_ready();
    if (n > mem_state.budget - mem_state.used) return nullptr;
    if (n > static_cast<size_t>(-1) - MEM_HEADER_SIZE) return nullptr;
    unsigned char* raw = static_cast<unsigned char*>(calloc(1, MEM_HEADER_SIZE + n));
    if (!raw) return nullptr;
    MemHeader header = {n, mem_state.generation};
    memcpy(raw, &header, sizeof header);
    mem_state.used += n;
    return raw + MEM_HEADER_SIZE;
}

void mem_free(void* p) {
    if (!p) return;
    unsigned char* raw = static_cast<unsigned char*>(p) - MEM_HEADER_SIZE;
    MemHeader header;
    memcpy(&header, raw, sizeof header);
    if (mem_state.ready && header.generation == mem_state.generation) {
        // Never below zero, whatever happens.
        mem_state.used -= header.size <= mem_state.used ? header.size : mem_state.used;
    }
    free(raw);
}

size_t mem_available() {
    mem_ready();
    return mem_state.budget - mem_state.used;
}

void mem_set_budget(size_t bytes) {
    mem_ready();
    mem_state.budget = bytes;
    mem_state.used = 0;
    mem_state.generation++;
}

long free_memory() {
    size_t left = mem_available();
    return left > size_t(LONG_MAX) ? LONG_MAX : long(left);
}

} // namespace kinfolio
