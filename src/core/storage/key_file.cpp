// The B-tree of a key file: finding, walking, inserting and deleting entries,
// and the key cursors. The node layout is drawn in node.cpp.
//
// Invariants of a key file's tree (check_key_tree verifies them):
//   1. Page 1 is the root; every other page below next_page is a node or on the
//      delete chain, and is reached exactly once.
//   2. Entries ascend in the order (key number, value, card) through the whole
//      tree, read in order; entries of lower key numbers come first.
//   3. Every leaf is at the same depth; a node below the root is never empty;
//      no node holds max_keys entries on the disk (it splits on reaching it).
//
// Cursor states: -1 none / at an end, 0 reset, 1 on an entry, 2 on the gap where
// a value that was not found would go. key_find moves to 1 or 2, key_next and
// key_prev to 1 or -1; key_insert and key_delete change the tree and so reset
// every cursor of the file to 0.
//
// Nodes to be changed are copied out of the pool, changed in the copy and put
// back whole, so that no pool buffer is held across another page access.
// Everything read from the disk is checked (node_check) before it is used; a
// fault gives -909 and marks the file for rebuilding at the next opening.

#include <cassert>
#include <cstring>

#include "storage/storage.h"

namespace kinfolio {

namespace {

// A page image being changed.
struct NodeBuf {
    uint8_t bytes[MAX_ENGINE_PAGE_SIZE];
};

// What every key call works with: the key, its definition, the geometry of its
// file and its cursor.
struct KeyContext {
    int key;
    const KeyDef* def;
    KeyTree tree;
    KeyCursor* cursor;
};

// Where a descent ended.
struct Descent {
    int leaf_level;  // level of the leaf reached
    int found_level; // deepest level whose index is inside its node: there lies the
                     // first entry not less than the sought one; -1 = none is
};

// Loads the key's definition, makes its file the current file of the page layer
// and takes its cursor.
int key_setup(KeyIndex& ix, int key, KeyContext* kc) {
    if (ix.db_mode == 0 || ix.key_cursors == nullptr) return DB_NOT_OPENED;
    if (key < 0 || key >= ix.dict_key_count) return DB_INVALID_FIELD;
    const KeyDef* k = &ix.dict_keys[key];
    if (k->key_type == 'n') return DB_NOT_A_KEY;
    kc->key = key;
    kc->def = k;
    node_tree_of_key(ix, key, &kc->tree);
    kc->cursor = &ix.key_cursors[key];
    page_select_file(ix, k->key_file);
    return DB_OK;
}

// Notes damage found in a key file: its page zero is not written back, so the
// stamps disagree at the next opening and the index is rebuilt.
int damaged(KeyIndex& ix, const KeyTree* tree) {
    ix.page_zero[tree->file].suspect = true;
    return DB_KEY_FILE;
}

// A node for looking at only: the pointer is good until the next page access.
// nullptr with *status set when it cannot be read or is damaged.
const uint8_t* look_node(KeyIndex& ix, const KeyTree* tree, int32_t page, bool is_root, bool* leaf,
                         int* status) {
    int16_t* checked = nullptr;
    int got = DB_OK;
    const uint8_t* node = page_look(ix, page, &checked, &got);
    if (node == nullptr) {
        *status = got < 0 ? got : DB_PAGE_FAULT;
        return nullptr;
    }
    const int16_t as = is_root ? 2 : 1;
    if (*checked & as) {
        *leaf = node_child(tree, node, 0) == NO_PAGE;
        return node;
    }
    if (node_check(ix, tree, node, page, is_root, leaf) != DB_OK) {
        *status = damaged(ix, tree);
        return nullptr;
    }
    *checked = static_cast<int16_t>(*checked | as);
    return node;
}

// Copies a checked node out of the pool.
int copy_node(KeyIndex& ix, const KeyTree* tree, int32_t page, bool is_root, NodeBuf* out, bool* leaf) {
    int status = DB_OK;
    const uint8_t* node = look_node(ix, tree, page, is_root, leaf, &status);
    if (node == nullptr) return status;
    memcpy(out->bytes, node, ix.dict_page_size);
    return DB_OK;
}

// Puts a changed node back into the pool (it reaches the disk when its slot is
// reused or the engine closes).
int write_node(KeyIndex& ix, const KeyTree* tree, int32_t page, NodeBuf* in) {
    node_tidy(ix, tree, in->bytes);
    int got = DB_OK;
    uint8_t* node = page_get(ix, page, true, &got);
    if (node == nullptr) return got < 0 ? got : DB_PAGE_FAULT;
    memcpy(node, in->bytes, ix.dict_page_size);
    return page_put(ix, page);
}

// Copies the entry part of a slot (key number, value, address, spare), not its child.
void copy_entry_data(const KeyTree* tree, uint8_t* to, const uint8_t* from) {
    memmove(to + 4, from + 4, tree->slot_size - 4);
}

// Fills in what a search looks for; the value is copied with the key's length limit.
void make_sought(const KeyContext* kc, const char* value, bool with_card, int32_t card, KeySought* sought) {
    memset(sought, 0, sizeof *sought);
    sought->key_number = kc->def->key_number;
    sought->length = kc->def->length;
    sought->field_type = kc->def->field_type;
    if (value != nullptr) strncpy(sought->value, value, sought->length);
    sought->with_card = with_card;
    sought->card = card;
}

// The least possible entry of a key number: where its first entry is, or where
// the entries of the key before it end.
void make_least(const KeyContext* kc, int key_number, KeySought* sought) {
    make_sought(kc, nullptr, false, 0, sought);
    sought->key_number = key_number;
    sought->least = true;
}

// Goes down from the root to a leaf, taking in every node the first entry not
// less than the sought one, and records the path in the cursor.
int descend(KeyIndex& ix, const KeyContext* kc, const KeySought* sought, Descent* d) {
    KeyCursor* c = kc->cursor;
    const KeyTree* tree = &kc->tree;
    int32_t page = 1;
    d->found_level = -1;
    for (int level = 0;; level++) {
        // A deeper tree than the cursor can follow is a child pointing back up.
        if (level >= KEY_PATH_LENGTH) return damaged(ix, tree);
        bool leaf = false;
        int status = DB_OK;
        const uint8_t* node = look_node(ix, tree, page, level == 0, &leaf, &status);
        if (node == nullptr) return status;
        int count = node_count(node);
        int low = 0, high = count - 1;
        while (low <= high) {
            int mid = (low + high) / 2;
            if (node_compare(tree, sought, node, mid) > 0) {
                low = mid + 1;
            } else {
                high = mid - 1;
            }
        }
        c->path_page[level] = page;
        c->path_index[level] = static_cast<int16_t>(low);
        if (low < count) d->found_level = level;
        if (leaf) {
            d->leaf_level = level;
            c->level = level;
            return DB_OK;
        }
        page = node_child(tree, node, low);
    }
}

// The entry at the cursor's level and index.
int entry_at_cursor(KeyIndex& ix, const KeyContext* kc, KeyEntry* entry) {
    const KeyCursor* c = kc->cursor;
    bool leaf = false;
    int status = DB_OK;
    const uint8_t* node = look_node(ix, &kc->tree, c->path_page[c->level], c->level == 0, &leaf, &status);
    if (node == nullptr) return status;
    int index = c->path_index[c->level];
    if (index < 0 || index >= node_count(node)) return damaged(ix, &kc->tree);
    node_get_entry(&kc->tree, node, index, entry);
    return DB_OK;
}

// Asks for the child of an inner node that a walk enters after (toward_end
// false) or before the child at `index`, so that it is in the cache by the time
// the walk has read the subtree it goes down into now.
void prefetch_sibling(KeyIndex& ix, const KeyContext* kc, const uint8_t* node, int index, bool toward_end) {
    int sibling = toward_end ? index - 1 : index + 1;
    if (sibling >= 0 && sibling <= node_count(node)) page_prefetch(ix, node_child(&kc->tree, node, sibling));
}

// Goes down from the cursor's level through `page` to a leaf, always by the
// first child (toward_end false) or the last (true); the position becomes the
// first or last entry of that leaf.
int descend_edge(KeyIndex& ix, const KeyContext* kc, int level, int32_t page, bool toward_end) {
    KeyCursor* c = kc->cursor;
    for (;; level++) {
        if (level >= KEY_PATH_LENGTH) return damaged(ix, &kc->tree);
        bool leaf = false;
        int status = DB_OK;
        const uint8_t* node = look_node(ix, &kc->tree, page, level == 0, &leaf, &status);
        if (node == nullptr) return status;
        int count = node_count(node);
        c->path_page[level] = page;
        if (leaf) {
            c->path_index[level] = static_cast<int16_t>(toward_end ? count - 1 : 0);
            c->level = level;
            return DB_OK;
        }
        int child = toward_end ? count : 0;
        c->path_index[level] = static_cast<int16_t>(child);
        page = node_child(&kc->tree, node, child);
        prefetch_sibling(ix, kc, node, child, toward_end);
    }
}

// The count of the node at a level of the cursor's path, checking that the
// path's index there still fits it.
int count_at(KeyIndex& ix, const KeyContext* kc, int level, int* count) {
    const KeyCursor* c = kc->cursor;
    bool leaf = false;
    int status = DB_OK;
    const uint8_t* node = look_node(ix, &kc->tree, c->path_page[level], level == 0, &leaf, &status);
    if (node == nullptr) return status;
    *count = node_count(node);
    int index = c->path_index[level];
    if (index < -1 || index > *count) return damaged(ix, &kc->tree);
    return DB_OK;
}

// Moves the cursor to the next entry in order: from the entry it stands on
// (from_entry) or from the gap it stands in. 0 on an entry, 2 past the last.
int step_next(KeyIndex& ix, const KeyContext* kc, bool from_entry) {
    KeyCursor* c = kc->cursor;
    int level = c->level;
    if (from_entry) {
        bool leaf = false;
        int status = DB_OK;
        const uint8_t* node = look_node(ix, &kc->tree, c->path_page[level], level == 0, &leaf, &status);
        if (node == nullptr) return status;
        int index = c->path_index[level] + 1;
        if (index < 1 || index > node_count(node)) return damaged(ix, &kc->tree);
        c->path_index[level] = static_cast<int16_t>(index);
        if (!leaf) {
            prefetch_sibling(ix, kc, node, index, false);
            return descend_edge(ix, kc, level + 1, node_child(&kc->tree, node, index), false);
        }
    }
    // In a leaf or coming up from a child: the entry at the index, else go up.
    for (;;) {
        int count = 0;
        int status = count_at(ix, kc, level, &count);
        if (status != DB_OK) return status;
        if (c->path_index[level] >= 0 && c->path_index[level] < count) {
            c->level = level;
            return DB_OK;
        }
        if (level == 0) return DB_NOT_FOUND;
        level--;
    }
}

// Moves the cursor to the previous entry in order. 0 on an entry, 2 before the first.
int step_prev(KeyIndex& ix, const KeyContext* kc, bool from_entry) {
    KeyCursor* c = kc->cursor;
    int level = c->level;
    if (from_entry) {
        bool leaf = false;
        int status = DB_OK;
        const uint8_t* node = look_node(ix, &kc->tree, c->path_page[level], level == 0, &leaf, &status);
        if (node == nullptr) return status;
        int index = c->path_index[level];
        if (index < 0 || index >= node_count(node)) return damaged(ix, &kc->tree);
        if (!leaf) {
            prefetch_sibling(ix, kc, node, index, true);
            return descend_edge(ix, kc, level + 1, node_child(&kc->tree, node, index), true);
        }
    }
    c->path_index[level]--;
    for (;;) {
        int count = 0;
        int status = count_at(ix, kc, level, &count);
        if (status != DB_OK) return status;
        if (c->path_index[level] >= 0 && c->path_index[level] < count) {
            c->level = level;
            return DB_OK;
        }
        if (c->path_index[level] >= count) return damaged(ix, &kc->tree);
        if (level == 0) return DB_NOT_FOUND;
        level--;
        c->path_index[level]--;
    }
}

// Puts the cursor in the gap before the first entry of key_number (the first
// entry of the key, or of the keys after it).
int seek_least(KeyIndex& ix, const KeyContext* kc, int key_number, bool* empty) {
    KeySought sought;
    make_least(kc, key_number, &sought);
    Descent d;
    int status = descend(ix, kc, &sought, &d);
    if (status != DB_OK) return status;
    *empty = d.leaf_level == 0 && d.found_level < 0 && kc->cursor->path_index[0] == 0;
    return DB_OK;
}

int entry_reached(const KeyContext* kc, char* value, int32_t* card);

// Ends a walk step: the entry reached is returned when it belongs to the key.
int finish_step(KeyIndex& ix, const KeyContext* kc, int step, char* value, int32_t* card) {
    KeyCursor* c = kc->cursor;
    if (step != DB_OK) {
        c->state = -1;
        return step;
    }
    int status = entry_at_cursor(ix, kc, &c->current);
    if (status != DB_OK) {
        c->state = -1;
        return status;
    }
    return entry_reached(kc, value, card);
}

// The cursor has come to c->current: it is returned when it belongs to the key.
int entry_reached(const KeyContext* kc, char* value, int32_t* card) {
    KeyCursor* c = kc->cursor;
    if (c->current.key_number != kc->def->key_number) {
        c->state = -1;
        return DB_NOT_FOUND;
    }
    c->state = 1;
    if (value != nullptr) {
        memcpy(value, c->current.value, KEY_LENGTH);
        value[KEY_LENGTH] = '\0';
    }
    if (card != nullptr) *card = c->current.address;
    return DB_OK;
}

// Inserts an entry into the node at path level `level` before index `index`,
// with `right` as the child after it, splitting full nodes up the path.
int insert_at(KeyIndex& ix, const KeyContext* kc, int level, int index, const uint8_t* entry_slot,
              int32_t right) {
    const KeyTree* tree = &kc->tree;
    KeyCursor* c = kc->cursor;
    const int slot = tree->slot_size;
    const int max = tree->max_keys;
    const int half = tree->half_keys;
    uint8_t carried[MAX_ENGINE_PAGE_SIZE / 4]; // the entry going into this node
    memcpy(carried, entry_slot, slot);
    for (;;) {
        bool leaf = false;
        int32_t page = c->path_page[level];
        int status = DB_OK;
        const uint8_t* seen = look_node(ix, tree, page, level == 0, &leaf, &status);
        if (seen == nullptr) return status;
        int count = node_count(seen);
        if (count >= max) return DB_NODE_FULL;
        if (index < 0 || index > count) return damaged(ix, tree);
        if (count + 1 < max) {
            // It fits: the node is changed where it lies in the pool, byte for
            // byte as write_node would leave it.
            uint8_t* in_pool = page_get(ix, page, true, &status);
            if (in_pool == nullptr) return status < 0 ? status : DB_PAGE_FAULT;
            uint8_t* at = node_slot(tree, in_pool, index);
            memmove(at + slot, at, (count - index) * slot + 4);
            copy_entry_data(tree, at, carried);
            node_set_child(tree, in_pool, index + 1, right);
            node_set_count(in_pool, count + 1);
            node_tidy(ix, tree, in_pool);
            return page_put(ix, page);
        }
        NodeBuf node;
        memcpy(node.bytes, seen, ix.dict_page_size);
        // Shift the slots from the index (with the last child) one to the right;
        // the left child of the new entry stays where it was.
        uint8_t* at = node_slot(tree, node.bytes, index);
        memmove(at + slot, at, (count - index) * slot + 4);
        copy_entry_data(tree, at, carried);
        node_set_child(tree, node.bytes, index + 1, right);
        count++;
        node_set_count(node.bytes, count);
        if (count < max) return write_node(ix, tree, page, &node);

        // Full: the median goes up. Left half = entries 0 .. half-1 with the
        // median's child as last child; right half = entries half+1 .. max-1.
        uint8_t median[MAX_ENGINE_PAGE_SIZE / 4];
        memcpy(median, node_slot(tree, node.bytes, half), slot);
        NodeBuf upper;
        memset(upper.bytes, 0, ix.dict_page_size);
        const int right_count = max - half - 1;
        memcpy(node_slot(tree, upper.bytes, 0), node_slot(tree, node.bytes, half + 1),
               right_count * slot + 4);
        node_set_count(upper.bytes, right_count);
        if (level > 0) {
            int32_t new_page = page_alloc(ix, tree->file);
            if (new_page < 0) return new_page;
            node_set_count(node.bytes, half);
            status = write_node(ix, tree, page, &node);
            if (status == DB_OK) status = write_node(ix, tree, new_page, &upper);
            if (status != DB_OK) return status;
            memcpy(carried, median, slot);
            right = new_page;
            level--;
            index = c->path_index[level];
            continue;
        }
        // The root stays at page 1: both halves move to new pages and the root
        // keeps only the median. The tree grows by one level.
        int32_t left_page = page_alloc(ix, tree->file);
        if (left_page < 0) return left_page;
        int32_t right_page = page_alloc(ix, tree->file);
        if (right_page < 0) {
            page_free(ix, tree->file, left_page);
            return right_page;
        }
        NodeBuf lower;
        memset(lower.bytes, 0, ix.dict_page_size);
        memcpy(node_slot(tree, lower.bytes, 0), node_slot(tree, node.bytes, 0), half * slot + 4);
        node_set_count(lower.bytes, half);
        memset(node.bytes + 4, 0, ix.dict_page_size - 4);
        copy_entry_data(tree, node_slot(tree, node.bytes, 0), median);
        node_set_child(tree, node.bytes, 0, left_page);
        node_set_child(tree, node.bytes, 1, right_page);
        node_set_count(node.bytes, 1);
        status = write_node(ix, tree, left_page, &lower);
        if (status == DB_OK) status = write_node(ix, tree, right_page, &upper);
        if (status == DB_OK) status = write_node(ix, tree, page, &node);
        return status;
    }
}

// Removes entry `index` of a node image with the child after it.
void remove_slot(const KeyTree* tree, uint8_t* node, int index) {
    int count = node_count(node);
    uint8_t* at = node_slot(tree, node, index);
    memmove(at, at + tree->slot_size, (count - index - 1) * tree->slot_size + 4);
    node_set_count(node, count - 1);
}

// Restores the fill of the node at path level `level` after it lost an entry:
// writes it when it is the root or still holds half_keys entries, else moves
// one entry through the parent from its sibling, or merges it with the sibling
// and goes on with the parent.
int rebalance(KeyIndex& ix, const KeyContext* kc, int level, NodeBuf* node) {
    const KeyTree* tree = &kc->tree;
    const KeyCursor* c = kc->cursor;
    const int slot = tree->slot_size;
    for (;;) {
        int32_t page = c->path_page[level];
        if (level == 0 || node_count(node->bytes) >= tree->half_keys) return write_node(ix, tree, page, node);

        NodeBuf parent;
        bool leaf = false;
        int32_t parent_page = c->path_page[level - 1];
        int status = copy_node(ix, tree, parent_page, level - 1 == 0, &parent, &leaf);
        if (status != DB_OK) return status;
        int at = c->path_index[level - 1];
        int parent_count = node_count(parent.bytes);
        if (leaf || at < 0 || at > parent_count || node_child(tree, parent.bytes, at) != page)
            return damaged(ix, tree);

        // The sibling is the child to the right, or to the left for the last child.
        int sep = at == parent_count ? at - 1 : at;
        int32_t sibling_page = node_child(tree, parent.bytes, at == parent_count ? at - 1 : at + 1);
        NodeBuf sibling;
        bool sibling_leaf = false;
        status = copy_node(ix, tree, sibling_page, false, &sibling, &sibling_leaf);
        if (status != DB_OK) return status;
        bool node_leaf = node_child(tree, node->bytes, 0) == NO_PAGE;
        if (sibling_leaf != node_leaf || sibling_page == page) return damaged(ix, tree);
        NodeBuf* left = at == parent_count ? &sibling : node;
        NodeBuf* right = at == parent_count ? node : &sibling;
        int32_t left_page = at == parent_count ? sibling_page : page;
        int32_t right_page = at == parent_count ? page : sibling_page;
        int lc = node_count(left->bytes);
        int rc = node_count(right->bytes);
        uint8_t* separator = node_slot(tree, parent.bytes, sep);

        if (lc + rc + 2 >= tree->max_keys) {
            if (lc < rc) {
                // The separator goes down to the end of the left node, with the
                // right node's first child as its new last child; the right
                // node's first entry goes up.
                copy_entry_data(tree, node_slot(tree, left->bytes, lc), separator);
                node_set_child(tree, left->bytes, lc + 1, node_child(tree, right->bytes, 0));
                node_set_count(left->bytes, lc + 1);
                copy_entry_data(tree, separator, node_slot(tree, right->bytes, 0));
                remove_slot(tree, right->bytes, 0);
            } else {
                // The separator goes down to the front of the right node, with the
                // left node's last child as its child; the left node's last entry
                // goes up.
                uint8_t* first = node_slot(tree, right->bytes, 0);
                memmove(first + slot, first, rc * slot + 4);
                copy_entry_data(tree, first, separator);
                node_set_child(tree, right->bytes, 0, node_child(tree, left->bytes, lc));
                node_set_count(right->bytes, rc + 1);
                copy_entry_data(tree, separator, node_slot(tree, left->bytes, lc - 1));
                node_set_count(left->bytes, lc - 1);
            }
            status = write_node(ix, tree, left_page, left);
            if (status == DB_OK) status = write_node(ix, tree, right_page, right);
            if (status == DB_OK) status = write_node(ix, tree, parent_page, &parent);
            return status;
        }

        // Merge: left entries, the separator (with the left node's last child),
        // then the right entries with the right node's last child.
        NodeBuf merged;
        memset(merged.bytes, 0, ix.dict_page_size);
        memcpy(node_slot(tree, merged.bytes, 0), node_slot(tree, left->bytes, 0), lc * slot + 4);
        copy_entry_data(tree, node_slot(tree, merged.bytes, lc), separator);
        memcpy(node_slot(tree, merged.bytes, lc + 1), node_slot(tree, right->bytes, 0), rc * slot + 4);
        node_set_count(merged.bytes, lc + 1 + rc);
        if (level - 1 == 0 && parent_count == 1) {
            // The root takes everything and the tree loses a level.
            memcpy(merged.bytes, parent.bytes, 4);
            status = write_node(ix, tree, parent_page, &merged);
            if (status == DB_OK) status = page_free(ix, tree->file, left_page);
            if (status == DB_OK) status = page_free(ix, tree->file, right_page);
            return status;
        }
        status = write_node(ix, tree, right_page, &merged);
        if (status == DB_OK) status = page_free(ix, tree->file, left_page);
        if (status != DB_OK) return status;
        // The separator leaves the parent; its slot's child (the left node)
        // goes with it, so the merged node takes the separator's place.
        remove_slot(tree, parent.bytes, sep);
        memcpy(node->bytes, parent.bytes, ix.dict_page_size);
        level--;
    }
}

// Deletes the entry the cursor found at (found_level, index), descending to the
// leaf of its successor when it lies in an inner node.
int delete_at(KeyIndex& ix, const KeyContext* kc, int level, int index) {
    const KeyTree* tree = &kc->tree;
    KeyCursor* c = kc->cursor;
    NodeBuf node;
    bool leaf = false;
    int status = copy_node(ix, tree, c->path_page[level], level == 0, &node, &leaf);
    if (status != DB_OK) return status;
    if (index < 0 || index >= node_count(node.bytes)) return damaged(ix, tree);
    if (!leaf) {
        // Put the next entry in order (the first of the right subtree) in its
        // place, and delete that one from its leaf instead.
        c->path_index[level] = static_cast<int16_t>(index + 1);
        status = descend_edge(ix, kc, level + 1, node_child(tree, node.bytes, index + 1), false);
        if (status != DB_OK) return status;
        int leaf_level = c->level;
        NodeBuf lower;
        status = copy_node(ix, tree, c->path_page[leaf_level], false, &lower, &leaf);
        if (status != DB_OK) return status;
        copy_entry_data(tree, node_slot(tree, node.bytes, index), node_slot(tree, lower.bytes, 0));
        status = write_node(ix, tree, c->path_page[level], &node);
        if (status != DB_OK) return status;
        memcpy(node.bytes, lower.bytes, ix.dict_page_size);
        level = leaf_level;
        index = 0;
    }
    remove_slot(tree, node.bytes, index);
    return rebalance(ix, kc, level, &node);
}

} // namespace

// Creates a cursor in state 0 for every key.
int key_cursors_open(KeyIndex& ix) {
    key_cursors_release(ix);
    ix.key_cursors = static_cast<KeyCursor*>(
        db_alloc(sizeof(KeyCursor) * (ix.dict_key_count > 0 ? ix.dict_key_count : 1)));
    if (ix.key_cursors == nullptr) return DB_NO_MEMORY;
    for (int i = 0; i < ix.dict_key_count; i++) {
        memset(&ix.key_cursors[i], 0, sizeof ix.key_cursors[i]);
        ix.key_cursors[i].state = 0;
    }
    return DB_OK;
}

void key_cursors_release(KeyIndex& ix) {
    db_free(ix.key_cursors);
    ix.key_cursors = nullptr;
}

// Puts every cursor of a file's keys back to state 0.
void key_cursors_reset(KeyIndex& ix, int file) {
    if (ix.key_cursors == nullptr) return;
    for (int i = 0; i < ix.dict_key_count; i++) {
        if (ix.dict_keys[i].key_file == file) ix.key_cursors[i].state = 0;
    }
}

// Finds the first entry equal to value, or the gap where it would go.
static int key_find_code(KeyIndex& ix, int key, const char* value, int32_t* card) {
    KeyContext kc;
    int status = key_setup(ix, key, &kc);
    if (status != DB_OK) return db_error(ix, status);
    KeyCursor* c = kc.cursor;
    if (value == nullptr) {
        c->state = 0;
        return db_error(ix, DB_OK);
    }
    KeySought sought;
    make_sought(&kc, value, false, 0, &sought);
    Descent d;
    status = descend(ix, &kc, &sought, &d);
    if (status != DB_OK) {
        c->state = -1;
        return db_error(ix, status);
    }
    if (d.leaf_level == 0 && d.found_level < 0 && c->path_index[0] == 0) {
        // An empty tree.
        c->state = -1;
        memset(&c->current, 0, sizeof c->current);
        if (card != nullptr) *card = 0;
        return db_error(ix, DB_NOT_FOUND);
    }
    memset(&c->current, 0, sizeof c->current);
    if (d.found_level >= 0) {
        c->level = d.found_level;
        status = entry_at_cursor(ix, &kc, &c->current);
        if (status != DB_OK) {
            c->state = -1;
            return db_error(ix, status);
        }
        bool equal =
            c->current.key_number == sought.key_number &&
            key_compare_values(sought.value, c->current.value, sought.length, sought.field_type) == 0;
        if (card != nullptr) *card = c->current.address;
        if (equal) {
            c->state = 1;
            return db_error(ix, DB_OK);
        }
    } else if (card != nullptr) {
        *card = 0;
    }
    c->level = d.leaf_level;
    c->state = 2;
    return db_error(ix, DB_NOT_FOUND);
}

Status key_find(KeyIndex& ix, int key, const char* value, int32_t* card) {
    return engine_status(key_find_code(ix, key, value, card));
}

// One step of the key's cursor, forward or back: from an entry or an insertion
// point to the next (previous) entry; from a reset cursor or an end, to the
// first (last) entry. The last is the one before the least entry of the next
// key number.
static int key_step(KeyIndex& ix, int key, bool forward, char* value, int32_t* card) {
    KeyContext kc;
    int status = key_setup(ix, key, &kc);
    if (status != DB_OK) return db_error(ix, status);
    KeyCursor* c = kc.cursor;
    if (c->state == 1) {
        // From an entry of a leaf to its neighbour in the same leaf (most
        // steps of a walk): one look at the node does it.
        bool leaf = false;
        const uint8_t* node = look_node(ix, &kc.tree, c->path_page[c->level], c->level == 0, &leaf, &status);
        if (node == nullptr) {
            c->state = -1;
            return db_error(ix, status);
        }
        int count = node_count(node), at = c->path_index[c->level];
        int index = at + (forward ? 1 : -1);
        if (leaf && at >= 0 && at < count && index >= 0 && index < count) {
            c->path_index[c->level] = static_cast<int16_t>(index);
            node_get_entry(&kc.tree, node, index, &c->current);
            return db_error(ix, entry_reached(&kc, value, card));
        }
    }
    int (*step_over)(KeyIndex&, const KeyContext*, bool) = forward ? step_next : step_prev;
    int step;
    if (c->state == 1 || c->state == 2) {
        step = step_over(ix, &kc, c->state == 1);
    } else {
        bool empty = false;
        step = seek_least(ix, &kc, kc.def->key_number + (forward ? 0 : 1), &empty);
        if (step == DB_OK) step = empty ? DB_NOT_FOUND : step_over(ix, &kc, false);
    }
    return db_error(ix, finish_step(ix, &kc, step, value, card));
}

Status key_next(KeyIndex& ix, int key, char* value, int32_t* card) {
    return engine_status(key_step(ix, key, true, value, card));
}

Status key_prev(KeyIndex& ix, int key, char* value, int32_t* card) {
    return engine_status(key_step(ix, key, false, value, card));
}

// Inserts (value, card) at its place among the equal entries by card.
static int key_insert_code(KeyIndex& ix, int key, const char* value, int32_t card) {
    KeyContext kc;
    int status = key_setup(ix, key, &kc);
    if (status != DB_OK) return db_error(ix, status);
    if (ix.read_only) return db_error(ix, DB_NO_SPACE); // refused before anything changes
    assert(value != nullptr);
    KeySought sought;
    Descent d;
    if (kc.def->key_type == 'u') {
        make_sought(&kc, value, false, 0, &sought);
        status = descend(ix, &kc, &sought, &d);
        if (status == DB_OK && d.found_level >= 0) {
            KeyEntry found;
            kc.cursor->level = d.found_level;
            status = entry_at_cursor(ix, &kc, &found);
            if (status == DB_OK && found.key_number == sought.key_number &&
                key_compare_values(sought.value, found.value, sought.length, sought.field_type) == 0)
                status = DB_DUPLICATE;
        }
        if (status != DB_OK) {
            key_cursors_reset(ix, kc.tree.file);
            return db_error(ix, status);
        }
    }
    make_sought(&kc, value, true, card, &sought);
    status = descend(ix, &kc, &sought, &d);
    if (status == DB_OK) {
        uint8_t slot[MAX_ENGINE_PAGE_SIZE / 4];
        memset(slot, 0, sizeof slot);
        put_int32(slot, NO_PAGE);
        put_int16(slot + 4, static_cast<int16_t>(sought.key_number));
        memcpy(slot + 6, sought.value, sought.length);
        put_int32(slot + kc.tree.slot_size - 6, card);
        status = insert_at(ix, &kc, d.leaf_level, kc.cursor->path_index[d.leaf_level], slot, NO_PAGE);
        if (status == DB_KEY_FILE) damaged(ix, &kc.tree);
    }
    key_cursors_reset(ix, kc.tree.file);
    return db_error(ix, status);
}

Status key_insert(KeyIndex& ix, int key, const char* value, int32_t card) {
    return engine_status(key_insert_code(ix, key, value, card));
}

// Deletes the entry with this value and this card.
static int key_delete_code(KeyIndex& ix, int key, const char* value, int32_t card) {
    KeyContext kc;
    int status = key_setup(ix, key, &kc);
    if (status != DB_OK) return db_error(ix, status);
    if (ix.read_only) return db_error(ix, DB_NO_SPACE); // refused before anything changes
    assert(value != nullptr);
    KeySought sought;
    make_sought(&kc, value, true, card, &sought);
    Descent d;
    status = descend(ix, &kc, &sought, &d);
    if (status == DB_OK) {
        status = DB_NOT_FOUND;
        if (d.found_level >= 0) {
            KeyEntry found;
            kc.cursor->level = d.found_level;
            int read = entry_at_cursor(ix, &kc, &found);
            if (read != DB_OK) {
                status = read;
            } else if (found.key_number == sought.key_number && found.address == card &&
                       key_compare_values(sought.value, found.value, sought.length, sought.field_type) == 0) {
                status = delete_at(ix, &kc, d.found_level, kc.cursor->path_index[d.found_level]);
                if (status == DB_KEY_FILE) damaged(ix, &kc.tree);
            }
        }
    }
    key_cursors_reset(ix, kc.tree.file);
    return db_error(ix, status);
}

Status key_delete(KeyIndex& ix, int key, const char* value, int32_t card) {
    return engine_status(key_delete_code(ix, key, value, card));
}

} // namespace kinfolio
