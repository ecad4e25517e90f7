// The debug checker of a key file's whole tree and a readable dump of it. The
// checker is what db_open runs before it trusts a key file, and what the tests
// run after every change.

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "storage/storage.h"

namespace kinfolio {

namespace {

struct PageBuf {
    uint8_t bytes[MAX_ENGINE_PAGE_SIZE];
};

// The walk over one file's tree.
struct TreeWalk {
    KeyTree tree;
    uint8_t* seen; // one byte per page below next_page
    int32_t next_page;
    int leaf_depth; // depth of the first leaf met, -1 before
    bool have_prev;
    KeyEntry prev;       // the entry before, in order
    const uint8_t* live; // live[n] != 0 for the cards an entry may name, or nullptr
    int32_t live_count;  // entries of live
    std::string why;     // the first fault
    const KeyDef* def;   // the key of the entry looked at last, or nullptr
};

// Records the first fault and gives -909.
__attribute__((format(printf, 2, 3))) int fault(TreeWalk* w, const char* format, ...) {
    char text[200];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    w->why = text;
    return DB_KEY_FILE;
}

// The bytes of a node of `count` entries up to its last child.
int node_used_bytes(KeyIndex& ix, const KeyTree* tree, int count) {
    int used = 6 + count * tree->slot_size + 4;
    return used < ix.dict_page_size ? used : ix.dict_page_size;
}

// The KeyDef of the walk's file for a key number, the last one found kept.
const KeyDef* walk_key_def(KeyIndex& ix, TreeWalk* w, int key_number) {
    if (w->def == nullptr || w->def->key_number != key_number) w->def = node_key_def(ix, w->tree.file, key_number);
    return w->def;
}

// Order of two entries of the file: key number, value by that key's rules, card.
int compare_entries(KeyIndex& ix, TreeWalk* w, const KeyEntry* a, const KeyEntry* b) {
    if (a->key_number != b->key_number) return a->key_number < b->key_number ? -1 : 1;
    const KeyDef* k = walk_key_def(ix, w, a->key_number);
    int c = key_compare_values(a->value, b->value, k->length, k->field_type);
    if (c != 0) return c;
    return node_compare_addresses(a->address, b->address);
}

// Marks `page` seen, reads it into the pool and checks its count and
// children: the page's bytes in the pool, or nullptr with the fault's status in
// *status. `leaf` says whether the node is a leaf.
const uint8_t* read_checked_node(KeyIndex& ix, TreeWalk* w, int32_t page, int depth, bool* leaf, int* status) {
    w->seen[page] = 1;
    int got = DB_OK;
    const uint8_t* in_pool = page_get(ix, page, false, &got);
    if (in_pool == nullptr) {
        *status = fault(w, "page %ld unreadable (status %d)", (long)page, got);
        return nullptr;
    }
    if (node_check(ix, &w->tree, in_pool, page, depth == 0, leaf) != DB_OK) {
        *status = fault(w, "page %ld: bad count %d or child", (long)page, node_count(in_pool));
        return nullptr;
    }
    return in_pool;
}

// Checks the subtree at `page`, `depth` levels below the root.
int check_node(KeyIndex& ix, TreeWalk* w, int32_t page, int depth) {
    if (depth >= KEY_PATH_LENGTH) return fault(w, "page %ld lies %d levels deep", (long)page, depth);
    if (page < 1 || page >= w->next_page)
        return fault(w, "page %ld outside the file (depth %d)", (long)page, depth);
    if (w->seen[page]) return fault(w, "page %ld reached twice (depth %d)", (long)page, depth);
    bool leaf = false;
    int read = DB_OK;
    const uint8_t* in_pool = read_checked_node(ix, w, page, depth, &leaf, &read);
    if (in_pool == nullptr) return read;
    int count = node_count(in_pool);
    // The node's slots are copied (walking a child may give this page's slot
    // to another page); the bytes after its last child are not looked at.
    PageBuf node;
    memcpy(node.bytes, in_pool, size_t(node_used_bytes(ix, &w->tree, count)));
    if (count >= w->tree.max_keys) return fault(w, "page %ld holds %d entries", (long)page, count);
    if (leaf) {
        if (w->leaf_depth < 0) w->leaf_depth = depth;
        if (w->leaf_depth != depth) return fault(w, "leaf %ld at depth %d", (long)page, depth);
    }
    for (int i = 0; i <= count; i++) {
        if (!leaf) {
            int status = check_node(ix, w, node_child(&w->tree, node.bytes, i), depth + 1);
            if (status != DB_OK) return status;
        }
        if (i == count) break;
        KeyEntry entry;
        node_get_entry(&w->tree, node.bytes, i, &entry);
        if (walk_key_def(ix, w, entry.key_number) == nullptr)
            return fault(w, "page %ld: entry of unknown key %d", (long)page, entry.key_number);
        if (w->have_prev && compare_entries(ix, w, &w->prev, &entry) > 0)
            return fault(w, "page %ld: entry %d out of order", (long)page, i);
        if (w->live != nullptr &&
            (entry.address < 1 || entry.address >= w->live_count || !w->live[entry.address]))
            return fault(w, "page %ld: entry \"%s\" names card %ld, which is not a card", (long)page,
                         entry.value, (long)entry.address);
        w->prev = entry;
        w->have_prev = true;
    }
    return DB_OK;
}

// The entries' cards of the subtree at `page`, for a tree that has passed
// check_node: no order, no leaf depths. What a damaged tree could still break
// (the depth, a page outside the file or reached twice, a count or a child
// that is not a node's) ends the walk as a fault, as check_node would.
int entry_cards_node(KeyIndex& ix, TreeWalk* w, int32_t page, int depth) {
    if (depth >= KEY_PATH_LENGTH || page < 1 || page >= w->next_page || w->seen[page])
        return fault(w, "page %ld out of the tree (depth %d)", (long)page, depth);
    bool leaf = false;
    int read = DB_OK;
    const uint8_t* in_pool = read_checked_node(ix, w, page, depth, &leaf, &read);
    if (in_pool == nullptr) return read;
    int count = node_count(in_pool);
    for (int i = 0; i < count; i++) {
        int32_t card = node_address(&w->tree, in_pool, i);
        if (card >= 1 && card < w->live_count && w->live[card]) continue;
        KeyEntry entry;
        node_get_entry(&w->tree, in_pool, i, &entry);
        return fault(w, "page %ld: entry \"%s\" names card %ld, which is not a card", (long)page, entry.value,
                     (long)entry.address);
    }
    if (leaf) return DB_OK;
    // The children are read before any of them is walked: walking one may
    // give this page's slot to another page.
    PageBuf node;
    memcpy(node.bytes, in_pool, size_t(node_used_bytes(ix, &w->tree, count)));
    for (int i = 0; i <= count; i++) {
        int status = entry_cards_node(ix, w, node_child(&w->tree, node.bytes, i), depth + 1);
        if (status != DB_OK) return status;
    }
    return DB_OK;
}

// Follows the delete chain: every page on it is inside the file and met once.
int check_chain(KeyIndex& ix, TreeWalk* w) {
    int32_t page = ix.page_zero[w->tree.file].delete_chain;
    for (long steps = 0; page != NO_PAGE; steps++) {
        if (steps >= w->next_page) return fault(w, "delete chain loops at page %ld", (long)page);
        if (page < 2 || page >= w->next_page)
            return fault(w, "delete chain leaves the file: %ld", (long)page);
        if (w->seen[page]) return fault(w, "delete chain meets page %ld again", (long)page);
        w->seen[page] = 1;
        const uint8_t* free_page = page_get(ix, page, false, nullptr);
        if (free_page == nullptr) return fault(w, "free page %ld unreadable", (long)page);
        page = get_int32(free_page + 6);
    }
    return DB_OK;
}

// The geometry of a file itself (any of its keys would give the same).
void tree_of_file(KeyIndex& ix, int file, KeyTree* tree) {
    const FileDef* f = &ix.dict_files[file];
    tree->file = file;
    tree->slot_size = f->slot_size;
    tree->max_keys = f->slots_per_page;
    tree->half_keys = f->slots_per_page / 2;
}

void dump_node(KeyIndex& ix, const KeyTree* tree, int32_t page, int depth, std::string* out) {
    char line[160];
    std::string indent(depth * 2, ' ');
    if (depth >= KEY_PATH_LENGTH || page < 1 || page >= ix.page_zero[tree->file].next_page) {
        snprintf(line, sizeof line, "%spage %ld: outside the tree\n", indent.c_str(),
                 static_cast<long>(page));
        *out += line;
        return;
    }
    const uint8_t* in_pool = page_get(ix, page, false, nullptr);
    if (in_pool == nullptr) {
        snprintf(line, sizeof line, "%spage %ld: unreadable\n", indent.c_str(), static_cast<long>(page));
        *out += line;
        return;
    }
    PageBuf node;
    memcpy(node.bytes, in_pool, ix.dict_page_size);
    int count = node_count(node.bytes);
    bool leaf = false;
    bool sound = node_check(ix, tree, node.bytes, page, depth == 0, &leaf) == DB_OK;
    snprintf(line, sizeof line, "%spage %ld (%d entries)%s:", indent.c_str(), static_cast<long>(page), count,
             sound ? "" : " DAMAGED");
    *out += line;
    if (!sound) {
        *out += "\n";
        return;
    }
    for (int i = 0; i < count; i++) {
        KeyEntry e;
        node_get_entry(tree, node.bytes, i, &e);
        snprintf(line, sizeof line, " [%d %s %ld]", e.key_number, e.value, static_cast<long>(e.address));
        *out += line;
    }
    *out += "\n";
    if (leaf) return;
    for (int i = 0; i <= count; i++) dump_node(ix, tree, node_child(tree, node.bytes, i), depth + 1, out);
}

// The walk of check_key_tree and check_key_addresses: the engine's status,
// with the fault's text for DB_KEY_FILE.
int walk_key_tree(KeyIndex& ix, TreeWalk& w, int file) {
    if (ix.db_mode == 0 || file < 0 || file >= ix.dict_file_count || ix.dict_files[file].type != 'k')
        return fault(&w, "no open key file %d", file);
    tree_of_file(ix, file, &w.tree);
    w.next_page = ix.page_zero[file].next_page;
    w.leaf_depth = -1;
    if (w.next_page < 2) return fault(&w, "next page %ld", (long)w.next_page);
    int saved_file = page_current_file(ix);
    page_select_file(ix, file);
    page_preload(ix, file);
    w.seen = static_cast<uint8_t*>(db_alloc(static_cast<size_t>(w.next_page)));
    int status = DB_NO_MEMORY;
    if (w.seen != nullptr) {
        status = check_node(ix, &w, 1, 0);
        if (status == DB_OK) status = check_chain(ix, &w);
        for (int32_t page = 1; status == DB_OK && page < w.next_page; page++) {
            if (!w.seen[page]) status = fault(&w, "page %ld is neither in the tree nor free", (long)page);
        }
        db_free(w.seen);
    }
    page_select_file(ix, saved_file);
    return status;
}

} // namespace

// Checks the whole tree and the delete chain of key file `file`.
Status check_key_tree(KeyIndex& ix, int file) {
    return check_key_addresses(ix, file, nullptr, 0);
}

// The tree check, and every entry names a card marked in live.
Status check_key_addresses(KeyIndex& ix, int file, const uint8_t* live, int32_t live_count) {
    TreeWalk w{};
    w.live = live;
    w.live_count = live_count;
    int status = walk_key_tree(ix, w, file);
    return Status(status, std::move(w.why));
}

// Only the entries' cards of key file `file`, walking the tree alone.
Status check_key_entry_cards(KeyIndex& ix, int file, const uint8_t* live, int32_t live_count) {
    TreeWalk w{};
    w.live = live;
    w.live_count = live_count;
    if (ix.db_mode == 0 || file < 0 || file >= ix.dict_file_count || ix.dict_files[file].type != 'k') {
        int status = fault(&w, "no open key file %d", file);
        return Status(status, std::move(w.why));
    }
    tree_of_file(ix, file, &w.tree);
    w.next_page = ix.page_zero[file].next_page;
    if (w.next_page < 2) {
        int status = fault(&w, "next page %ld", (long)w.next_page);
        return Status(status, std::move(w.why));
    }
    int saved_file = page_current_file(ix);
    page_select_file(ix, file);
    page_preload(ix, file);
    w.seen = static_cast<uint8_t*>(db_alloc(static_cast<size_t>(w.next_page)));
    int status = DB_NO_MEMORY;
    if (w.seen != nullptr) {
        memset(w.seen, 0, static_cast<size_t>(w.next_page));
        status = entry_cards_node(ix, &w, 1, 0);
        db_free(w.seen);
    }
    page_select_file(ix, saved_file);
    return Status(status, std::move(w.why));
}

// A picture of the tree, one node per line, and the delete chain.
void dump_key_tree(KeyIndex& ix, int file, std::string* out) {
    if (ix.db_mode == 0 || file < 0 || file >= ix.dict_file_count || ix.dict_files[file].type != 'k') {
        *out += "no open key file\n";
        return;
    }
    KeyTree tree;
    tree_of_file(ix, file, &tree);
    int saved_file = page_current_file(ix);
    page_select_file(ix, file);
    dump_node(ix, &tree, 1, 0, out);
    char line[64];
    *out += "delete chain:";
    int32_t page = ix.page_zero[file].delete_chain;
    for (int steps = 0; page != NO_PAGE && steps < 64; steps++) {
        snprintf(line, sizeof line, " %ld", static_cast<long>(page));
        *out += line;
        if (page < 2 || page >= ix.page_zero[file].next_page) break;
        const uint8_t* free_page = page_get(ix, page, false, nullptr);
        if (free_page == nullptr) break;
        page = get_int32(free_page + 6);
    }
    *out += "\n";
    page_select_file(ix, saved_file);
}

} // namespace kinfolio
