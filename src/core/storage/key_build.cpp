// Building a key file's tree bottom-up from all of its entries at once: the
// entries are sorted in the tree's order, cut into leaves with one entry
// between each two leaves going up a level, and so on up to the root, and every
// page is written once, in page order, straight to the file. The nodes are the
// nodes of key_file.cpp; the result passes check_key_tree and is read by the
// tree code as if every entry had been inserted one by one.
//
// Shape of the tree built (n entries at a level):
//   n <= max_keys - 1     one node, the root (level of the root: the last one)
//   otherwise             k = ceil((n + 1) / (BUILD_FILL + 1)) nodes holding the
//                         n - (k - 1) entries as evenly as they go, the k - 1
//                         entries between them making the next level up
// With BUILD_FILL = max_keys - 4 a node below the root holds at least
// max_keys / 2 - 1 entries (what a split leaves in the right half), and at
// most BUILD_FILL, so later inserts find room before they split.
//
// Page numbers: the root is page 1; the other nodes take pages 2, 3, ... level
// by level from the leaves up, in key order within a level.

#include <algorithm>
#include <cassert>
#include <cstring>

#include "file_guard/file_guard.h"
#include "platform/platform.h"
#include "storage/storage.h"

namespace kinfolio {

namespace {

constexpr int BUILD_SLACK = 4;        // entries a built node leaves free: max_keys - 4
constexpr int WRITE_BATCH_PAGES = 64; // pages gathered for one write

// One level of the tree while it is built.
struct BuildLevel {
    int32_t nodes;      // nodes at this level
    int32_t first_page; // page of its first node (1 for the root)
    int32_t items;      // entries reaching this level (all entries at the leaves)
};

// What the sort moves: an entry's whole order (key number and value) as
// numbers compared high word first, its card, and where the entry is. The sort
// so compares numbers it holds, never bytes of the entries elsewhere, but for
// entries that agree on all of these.
constexpr int ORDER_WORDS = int(sizeof(KeyBuildEntry::order)) / 8;
static_assert(sizeof(KeyBuildEntry::order) % 8 == 0, "the order is read eight bytes at a time");

struct SortItem {
    uint64_t order[ORDER_WORDS];
    uint32_t card;
    int32_t index;
};

uint64_t load_high_first(const uint8_t* p) {
    return uint64_t(p[0]) << 56 | uint64_t(p[1]) << 48 | uint64_t(p[2]) << 40 | uint64_t(p[3]) << 32 |
           uint64_t(p[4]) << 24 | uint64_t(p[5]) << 16 | uint64_t(p[6]) << 8 | uint64_t(p[7]);
}

SortItem sort_item(const KeyBuildEntry& e, int32_t index) {
    SortItem item;
    for (int w = 0; w < ORDER_WORDS; w++) item.order[w] = load_high_first(e.order + 8 * w);
    item.card = e.card;
    item.index = index;
    return item;
}

// The entries' order as the tree has it: key number, value, card. Entries that
// agree on all three (one card's names that differ only in letter case, under
// a key that folds it) follow the key and the value as stored, so that the
// order is whole: entries still equal then are the same bytes in a node, and
// every input order of the same entries builds the same file.
bool entry_before(const KeyBuildEntry* entries, const SortItem& a, const SortItem& b) {
    for (int w = 0; w < ORDER_WORDS; w++)
        if (a.order[w] != b.order[w]) return a.order[w] < b.order[w];
    if (a.card != b.card) return a.card < b.card;
    const KeyBuildEntry& x = entries[a.index];
    const KeyBuildEntry& y = entries[b.index];
    if (x.key != y.key) return x.key < y.key;
    return memcmp(x.value, y.value, sizeof x.value) < 0;
}

// The sort: a radix sort on the bytes of the order and then of the card, high
// byte first, moving the items in place bucket by bucket; a bucket of a few
// items, and one whose items agree on every such byte, is sorted by
// entry_before. Names share long beginnings (a surname, a comma), which the
// radix passes over at one look at a byte per item, where a comparison sort
// would compare them again at every step.
constexpr int SORT_BYTES = ORDER_WORDS * 8 + 4; // order bytes, then the card's
constexpr int32_t SMALL_BUCKET = 32;            // sorted by comparison below this

int sort_byte(const SortItem& item, int depth) {
    if (depth < ORDER_WORDS * 8) return int((item.order[depth >> 3] >> (56 - 8 * (depth & 7))) & 0xFF);
    return int((item.card >> (24 - 8 * (depth - ORDER_WORDS * 8))) & 0xFF);
}

void sort_by_comparison(const KeyBuildEntry* entries, SortItem* items, int32_t count) {
    if (count <= SMALL_BUCKET) {
        for (int32_t i = 1; i < count; i++) {
            SortItem item = items[i];
            int32_t j = i;
            for (; j > 0 && entry_before(entries, item, items[j - 1]); j--) items[j] = items[j - 1];
            items[j] = item;
        }
        return;
    }
    std::sort(items, items + count,
              [entries](const SortItem& x, const SortItem& y) { return entry_before(entries, x, y); });
}

// Moves each of items[0 .. count) into its bucket by sort byte `depth`; sizes
// are the buckets' sizes. Each item goes straight to the next free place of its
// bucket, and the item found there moves on in turn, until one for the bucket
// being filled comes back.
void move_to_buckets(SortItem* items, const int32_t* sizes, int depth) {
    int32_t next[256], end[256];
    int32_t at = 0;
    for (int b = 0; b < 256; b++) {
        next[b] = at;
        at += sizes[b];
        end[b] = at;
    }
    for (int b = 0; b < 256; b++) {
        while (next[b] < end[b]) {
            SortItem item = items[next[b]];
            int byte = sort_byte(item, depth);
            while (byte != b) {
                std::swap(item, items[next[byte]++]);
                byte = sort_byte(item, depth);
            }
            items[next[b]++] = item;
        }
    }
}

// Sorts items[0 .. count), which agree on their first `depth` sort bytes.
void sort_items(const KeyBuildEntry* entries, SortItem* items, int32_t count, int depth) {
    int32_t sizes[256];
    for (;;) {
        if (count <= SMALL_BUCKET || depth == SORT_BYTES) {
            sort_by_comparison(entries, items, count);
            return;
        }
        memset(sizes, 0, sizeof sizes);
        if (depth >= ORDER_WORDS * 8) {
            for (int32_t i = 0; i < count; i++) sizes[sort_byte(items[i], depth)]++;
            if (sizes[sort_byte(items[0], depth)] < count) break;
            depth++;
            continue;
        }
        // The same look finds how far the items go on agreeing within the word:
        // a bucket of one surname passes over the rest of it at once.
        const int w = depth >> 3, shift = 56 - 8 * (depth & 7);
        const uint64_t first = items[0].order[w];
        uint64_t differ = 0;
        for (int32_t i = 0; i < count; i++) {
            uint64_t word = items[i].order[w];
            sizes[(word >> shift) & 0xFF]++;
            differ |= word ^ first;
        }
        if (sizes[(first >> shift) & 0xFF] < count) break;
        // All in one bucket: on to the first byte where they part, nothing moved.
        differ &= ~uint64_t(0) >> (8 * (depth & 7));
        depth = differ == 0 ? 8 * (w + 1) : 8 * w + __builtin_clzll(differ) / 8;
    }
    move_to_buckets(items, sizes, depth);
    int32_t at = 0;
    for (int b = 0; b < 256; b++) {
        if (sizes[b] > 1) sort_items(entries, items + at, sizes[b], depth + 1);
        at += sizes[b];
    }
}

// Writes pages [first, first + count) from the batch buffer; 0 or -900.
int write_batch(KeyIndex& ix, int file, const uint8_t* pages, int32_t first, int count) {
    if (count == 0) return DB_OK;
    if (ix.read_only) return DB_NO_SPACE;
    const long size = ix.dict_page_size;
    long bytes = size * count;
    int status = page_file_open(ix, file);
    if (status != DB_OK) return status;
    ix.page_zero[file].unsynced = true;
    if (guarded_write_at(ix.dict_files[file].handle, pages, static_cast<size_t>(bytes), size * first) !=
        bytes)
        return DB_NO_SPACE;
    return DB_OK;
}

// Fills node `node` of a level: its entries from items[begin .. end) (indices
// into entries) and, above the leaves, children first_child .. first_child +
// (end - begin).
void fill_node(KeyIndex& ix, const KeyTree* tree, uint8_t* page, const KeyBuildEntry* entries,
               const int32_t* items, int32_t begin, int32_t end, int32_t first_child, int32_t now) {
    memset(page, 0, static_cast<size_t>(ix.dict_page_size));
    put_int32(page, now);
    int count = static_cast<int>(end - begin);
    node_set_count(page, count);
    for (int i = 0; i < count; i++) {
        const KeyBuildEntry& e = entries[items[begin + i]];
        uint8_t* slot = node_slot(tree, page, i);
        put_int32(slot, first_child < 0 ? NO_PAGE : first_child + i);
        put_int16(slot + 4, static_cast<int16_t>(ix.dict_keys[e.key].key_number));
        memcpy(slot + 6, e.value, static_cast<size_t>(ix.dict_keys[e.key].length));
        put_int32(slot + tree->slot_size - 6, static_cast<int32_t>(e.card));
    }
    node_set_child(tree, page, count, first_child < 0 ? NO_PAGE : first_child + count);
}

} // namespace

void key_build_entry(KeyIndex& ix, int key, const char* value, int32_t card, KeyBuildEntry* out) {
    assert(key >= 0 && key < ix.dict_key_count && value != nullptr);
    const KeyDef* k = &ix.dict_keys[key];
    memset(out, 0, sizeof *out);
    out->key = static_cast<int16_t>(key);
    out->card = static_cast<uint32_t>(card);
    uint16_t number = static_cast<uint16_t>(k->key_number) ^ 0x8000; // signed order as unsigned
    out->order[0] = static_cast<uint8_t>(number >> 8);
    out->order[1] = static_cast<uint8_t>(number & 0xFF);
    for (int i = 0; i < k->length && value[i] != '\0'; i++) {
        unsigned char ch = static_cast<unsigned char>(value[i]);
        out->value[i] = static_cast<char>(ch);
        if (k->field_type == 'c' && ch >= 'A' && ch <= 'Z') ch = static_cast<unsigned char>(ch + ('a' - 'A'));
        out->order[2 + i] = ch;
    }
}

static int key_build_code(KeyIndex& ix, int file, KeyBuildEntry* entries, int32_t count, int32_t* refused) {
    if (refused != nullptr) *refused = 0;
    if (ix.db_mode == 0 || file < 0 || file >= ix.dict_file_count || ix.dict_files[file].type != 'k')
        return db_error(ix, DB_NO_FILE);
    if (ix.read_only) return db_error(ix, DB_NO_SPACE);
    KeyTree tree;
    tree.file = file;
    tree.slot_size = ix.dict_files[file].slot_size;
    tree.max_keys = ix.dict_files[file].slots_per_page;
    tree.half_keys = tree.max_keys / 2;
    const int fill = tree.max_keys - BUILD_SLACK;
    const int most = tree.max_keys - 1; // a node that reaches max_keys splits

    // The pool's pages of this file are dropped: the file is written anew.
    for (int i = 0; i < page_slot_count(ix); i++)
        if (ix.page_slots[i].file == file && ix.page_slots[i].hold_count > 0) return db_error(ix, DB_SYSTEM);
    int status = page_mark_changing(ix, file);
    if (status != DB_OK) return db_error(ix, status);
    page_drop_file(ix, file);

    // items: the entries in the tree's order (a unique key keeps the first
    // entry of each value), then each level's entries, in place.
    SortItem* sorted = static_cast<SortItem*>(db_alloc(sizeof(SortItem) * (count > 0 ? count : 1)));
    int32_t* items = static_cast<int32_t*>(db_alloc(sizeof(int32_t) * (count > 0 ? count : 1)));
    uint8_t* batch =
        static_cast<uint8_t*>(db_alloc(static_cast<size_t>(ix.dict_page_size) * WRITE_BATCH_PAGES));
    if (sorted == nullptr || items == nullptr || batch == nullptr) {
        db_free(sorted);
        db_free(items);
        db_free(batch);
        return db_error(ix, DB_NO_MEMORY);
    }
    for (int32_t i = 0; i < count; i++) sorted[i] = sort_item(entries[i], i);
    sort_items(entries, sorted, count, 0);
    int32_t kept = 0;
    for (int32_t i = 0; i < count; i++) {
        const KeyBuildEntry& e = entries[sorted[i].index];
        if (kept > 0 && ix.dict_keys[e.key].key_type == 'u') {
            const KeyBuildEntry& before = entries[items[kept - 1]];
            if (before.key == e.key && memcmp(before.order, e.order, sizeof e.order) == 0) {
                if (refused != nullptr) (*refused)++;
                continue;
            }
        }
        items[kept++] = sorted[i].index;
    }
    db_free(sorted);
    count = kept;

    // The levels: how many nodes each has, and the entries each passes up.
    BuildLevel levels[KEY_PATH_LENGTH];
    int level_count = 0;
    for (int32_t reaching = count;;) {
        if (level_count >= KEY_PATH_LENGTH) {
            db_free(items);
            db_free(batch);
            return db_error(ix, DB_KEY_FILE);
        }
        int32_t nodes = reaching <= most ? 1 : (reaching + 1 + fill) / (fill + 1);
        levels[level_count++] = BuildLevel{nodes, 0, reaching};
        if (nodes == 1) break;
        reaching = nodes - 1;
    }
    int32_t next_page = 2;
    for (int l = 0; l < level_count - 1; l++) {
        levels[l].first_page = next_page;
        next_page += levels[l].nodes;
    }
    levels[level_count - 1].first_page = 1;
    if (next_page >= LAST_PAGE_NUMBER) {
        db_free(items);
        db_free(batch);
        return db_error(ix, DB_KEY_FILE);
    }
    const int32_t now = static_cast<int32_t>(clock_seconds());
    for (int l = 0; l < level_count && status == DB_OK; l++) {
        const BuildLevel& level = levels[l];
        const int32_t child_page = l == 0 ? -1 : levels[l - 1].first_page;
        const int32_t in_nodes = level.items - (level.nodes - 1);
        int32_t at = 0;     // next item of this level
        int32_t passed = 0; // separators passed up so far (written over items[0 ..])
        int32_t child = 0;  // index of the first child of the next node
        int in_batch = 0;
        int32_t batch_first = level.first_page;
        for (int32_t n = 0; n < level.nodes && status == DB_OK; n++) {
            // Node n takes an even share: in_nodes / nodes, one more for the first ones.
            int32_t share = in_nodes / level.nodes + (n < in_nodes % level.nodes ? 1 : 0);
            uint8_t* page = batch + static_cast<size_t>(in_batch) * ix.dict_page_size;
            fill_node(ix, &tree, page, entries, items, at, at + share,
                      child_page < 0 ? -1 : child_page + child, now);
            at += share;
            child += share + 1;
            if (n + 1 < level.nodes) items[passed++] = items[at++];
            if (++in_batch == WRITE_BATCH_PAGES || n + 1 == level.nodes) {
                status = write_batch(ix, file, batch, batch_first, in_batch);
                batch_first += in_batch;
                in_batch = 0;
            }
        }
    }
    db_free(items);
    db_free(batch);

    PageZero* z = &ix.page_zero[file];
    z->next_page = next_page;
    z->delete_chain = NO_PAGE;
    z->modified = true;
    key_cursors_reset(ix, file);
    if (status != DB_OK) z->suspect = true;
    return db_error(ix, status);
}

Status key_build(KeyIndex& ix, int file, KeyBuildEntry* entries, int32_t count, int32_t* refused) {
    return engine_status(key_build_code(ix, file, entries, count, refused));
}

} // namespace kinfolio
