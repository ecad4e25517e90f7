// B-tree nodes of a key file: reading the fields of a node page, checking what
// came from the disk before the tree code trusts it, and comparing entries.
//
// Node (one page, little-endian):
//   Offset          Width   Field
//   0               int32   written: time of the last write (the page layer sets it)
//   4               int16   count: entries, 0 .. slots_per_page
//   6 + i * slot    slot    entry i: 0 int32 child (left subtree, -1 = NO_PAGE
//                           in a leaf), 4 int16 key_number, 6 value (slot - 12
//                           bytes, zero-filled after the text, no NUL when it
//                           fills the field), slot - 6 int32 address (card
//                           number), slot - 2 two spare bytes (zero)
//   6 + count*slot  int32   last child (the child field of the slot after the
//                           last entry)
// A node has count + 1 children: all NO_PAGE in a leaf, all real pages
// (2 .. next_page - 1) in an inner node.

#include <cassert>
#include <cstring>

#include "storage/storage.h"

namespace kinfolio {

// The geometry of the key file that holds `key`.
void node_tree_of_key(KeyIndex& ix, int key, KeyTree* tree) {
    assert(key >= 0 && key < ix.dict_key_count);
    const KeyDef* k = &ix.dict_keys[key];
    const FileDef* f = &ix.dict_files[k->key_file];
    tree->file = k->key_file;
    tree->slot_size = f->slot_size;
    tree->max_keys = f->slots_per_page;
    tree->half_keys = f->slots_per_page / 2;
}

// The KeyDef of this file whose entries carry key_number, or nullptr.
const KeyDef* node_key_def(KeyIndex& ix, int file, int key_number) {
    for (int i = 0; i < ix.dict_key_count; i++) {
        const KeyDef* k = &ix.dict_keys[i];
        if (k->key_type != 'n' && k->key_file == file && k->key_number == key_number) return k;
    }
    return nullptr;
}

void node_set_count(uint8_t* node, int count) {
    put_int16(node + 4, static_cast<int16_t>(count));
}

void node_set_child(const KeyTree* tree, uint8_t* node, int i, int32_t page) {
    put_int32(node_slot(tree, node, i), page);
}

// Copies entry i (everything but its child) into `entry`.
void node_get_entry(const KeyTree* tree, const uint8_t* node, int i, KeyEntry* entry) {
    const int length = tree->slot_size - 12 < KEY_LENGTH ? tree->slot_size - 12 : KEY_LENGTH;
    entry->key_number = static_cast<int16_t>(node_key_number(tree, node, i));
    if (length == KEY_LENGTH) {
        // This system's keys fill the whole value: a copy of fixed size (every
        // step of a walk makes one).
        memcpy(entry->value, node_value(tree, node, i), KEY_LENGTH);
        entry->value[KEY_LENGTH] = '\0';
    } else {
        memcpy(entry->value, node_value(tree, node, i), length);
        memset(entry->value + length, 0, sizeof entry->value - size_t(length));
    }
    entry->address = node_address(tree, node, i);
}

// Stores an entry into slot i, leaving its child as it is. The value is copied
// with the key's length limit and the rest of the field is zero.
void node_put_entry(const KeyTree* tree, uint8_t* node, int i, const KeyEntry* entry, int length) {
    uint8_t* slot = node_slot(tree, node, i);
    memset(slot + 4, 0, tree->slot_size - 4);
    put_int16(slot + 4, entry->key_number);
    strncpy(reinterpret_cast<char*>(slot + 6), entry->value, length);
    put_int32(slot + tree->slot_size - 6, entry->address);
}

// Zeroes every byte after the last child, so that no stale entry stays behind.
void node_tidy(KeyIndex& ix, const KeyTree* tree, uint8_t* node) {
    int used = 6 + node_count(node) * tree->slot_size + 4;
    if (used < ix.dict_page_size) memset(node + used, 0, ix.dict_page_size - used);
}

// Checks a node as read from the disk: the count fits the page, the children
// are all NO_PAGE (a leaf) or all real pages of the file other than the root
// and the node itself. A node below the root is never empty. Returns 0 with
// *leaf set, or DB_KEY_FILE.
int node_check(KeyIndex& ix, const KeyTree* tree, const uint8_t* node, int32_t page, bool is_root,
               bool* leaf) {
    int count = node_count(node);
    if (count < 0 || count > tree->max_keys) return DB_KEY_FILE;
    if (count == 0 && !is_root) return DB_KEY_FILE;
    int32_t next_page = ix.page_zero[tree->file].next_page;
    bool is_leaf = node_child(tree, node, 0) == NO_PAGE;
    for (int i = 0; i <= count; i++) {
        int32_t child = node_child(tree, node, i);
        if (is_leaf) {
            if (child != NO_PAGE) return DB_KEY_FILE;
        } else if (child < 2 || child >= next_page || child == page) {
            return DB_KEY_FILE;
        }
    }
    *leaf = is_leaf;
    return DB_OK;
}

// Compares two key values: byte by byte (unsigned), with A-Z taken as a-z for
// field type 'c', stopping at the first NUL or after `length` bytes. A value
// that ends first sorts first.
int key_compare_values(const char* a, const char* b, int length, char field_type) {
    // Eight bytes at a time while both agree byte for byte: equal bytes need
    // no folding, and a NUL among them ends two equal values.
    int i = 0;
    for (; i + 8 <= length; i += 8) {
        uint64_t x, y;
        memcpy(&x, a + i, 8);
        memcpy(&y, b + i, 8);
        if (x != y) break;
        if (((x - 0x0101010101010101ull) & ~x & 0x8080808080808080ull) != 0) return 0;
    }
    for (; i < length; i++) {
        int ca = static_cast<unsigned char>(a[i]);
        int cb = static_cast<unsigned char>(b[i]);
        // Equal bytes need no folding (the common case: names share long
        // beginnings).
        if (ca == cb) {
            if (ca == 0) return 0;
            continue;
        }
        if (field_type == 'c') {
            if (ca >= 'A' && ca <= 'Z') ca += 'a' - 'A';
            if (cb >= 'A' && cb <= 'Z') cb += 'a' - 'A';
        }
        if (ca != cb) return ca - cb;
        if (ca == 0) return 0;
    }
    return 0;
}

// Compares card addresses: the high byte first as a file number, then the low
// 24 bits as a number.
int node_compare_addresses(int32_t a, int32_t b) {
    uint32_t ua = static_cast<uint32_t>(a);
    uint32_t ub = static_cast<uint32_t>(b);
    uint32_t fa = ua >> 24, fb = ub >> 24;
    if (fa != fb) return fa < fb ? -1 : 1;
    uint32_t la = ua & 0xFFFFFF, lb = ub & 0xFFFFFF;
    if (la != lb) return la < lb ? -1 : 1;
    return 0;
}

// Compares the sought entry with entry i of a node: key number, then value,
// then (when the search has one) the card.
int node_compare(const KeyTree* tree, const KeySought* sought, const uint8_t* node, int i) {
    int key_number = node_key_number(tree, node, i);
    if (sought->key_number != key_number) return sought->key_number < key_number ? -1 : 1;
    if (sought->least) return -1;
    int c = key_compare_values(sought->value, node_value(tree, node, i), sought->length, sought->field_type);
    if (c != 0 || !sought->with_card) return c;
    return node_compare_addresses(sought->card, node_address(tree, node, i));
}

} // namespace kinfolio
