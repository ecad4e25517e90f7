// From the offset of a link in the variable area to its index in its list: the
// public operations name links by offset, the card readers by index.
#include "link_rules/link_rules.h"

namespace kinfolio {

// The index of the link of `size` bytes at `at` in a list of `count` links
// starting at `first`, or -1.
static int index_in_list(int at, int first, int count, int size) {
    if (at < first) return -1;
    int i = (at - first) / size;
    if ((at - first) % size != 0 || i >= count) return -1;
    return i;
}

int link_spouse_index(const CardRecord* card, int at) {
    return index_in_list(at, spouse_link_offset(card, 0), card_spouse_count(card), SPOUSE_LINK_SIZE);
}

int link_parent_index(const CardRecord* card, int at) {
    return index_in_list(at, parent_link_offset(card, 0), card_parent_count(card), KIN_LINK_SIZE);
}

int link_child_index(const CardRecord* card, int at) {
    return index_in_list(at, child_link_offset(card, 0), card_child_count(card), KIN_LINK_SIZE);
}

} // namespace kinfolio
