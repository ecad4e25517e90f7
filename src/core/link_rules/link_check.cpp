// The debug checker of a card's links: every link has its other half, holding
// the same relationship.
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "link_rules/link_rules.h"

namespace kinfolio {

// How many links of a list of the card name `number`.
static int spouse_links_to(const CardRecord* card, int number) {
    // Only links that can be read are counted; an unreadable one is passed over here and reported
    // by check_spouses when its loop reaches it.
    int found = 0;
    SpouseLink link;
    for (int i = 0; i < card_spouse_count(card); i++)
        if (spouse_link_read(card, i, &link) && link.spouse == number) found++;
    return found;
}
// Counts like spouse_links_to, but in the child or the parent list. *relation is taken from the
// first matching link and is left untouched when none matches, so the caller sets it beforehand.
static int kin_links_to(const CardRecord* card, bool children, int number, int* relation) {
    int found = 0;
    KinLink link;
    int count = children ? card_child_count(card) : card_parent_count(card);
    for (int i = 0; i < count; i++) {
        bool read = children ? child_link_read(card, i, &link) : parent_link_read(card, i, &link);
        if (read && link.number == number) {
            if (found == 0) *relation = kin_relation(&link);
            found++;
        }
    }
    return found;
}

// Checks the spouse links: ok, or the first fault.
static Status check_spouses(FamilyFile& ff, const DeskEntry* entry) {
    const CardRecord* card = &entry->card;
    int self = card_number(card);
    for (int i = 0; i < card_spouse_count(card); i++) {
        SpouseLink mine, theirs;
        if (!spouse_link_read(card, i, &mine))
            return check_fault("card %d: spouse link %d unreadable", self, i);
        // The other card is not pinned: its pointer serves only this pass of the loop, before the
        // next card_get.
        DeskEntry* other = card_get(ff, mine.spouse);
        if (!other) return check_fault("card %d: spouse %u cannot be fetched", self, mine.spouse);
        int j = find_spouse_link(&other->card, uint16_t(self));
        if (j < 0 || !spouse_link_read(&other->card, j, &theirs))
            return check_fault("card %d: spouse %u holds no link back", self, mine.spouse);
        // A link back is not enough when a card names the same spouse more than once: two links
        // here against one there stop at this test.
        if (spouse_links_to(card, mine.spouse) != spouse_links_to(&other->card, self))
            return check_fault("card %d: links to spouse %u and back differ in number", self, mine.spouse);
        // The bound on the comparison lets a place fill its whole field with no closing zero.
        if (mine.marriage_date != theirs.marriage_date ||
            strncmp(mine.marriage_place, theirs.marriage_place, sizeof mine.marriage_place) != 0)
            return check_fault("card %d: marriage with %u differs on the two cards", self, mine.spouse);
        int reason = spouse_end_reason(&mine);
        int other_reason = spouse_end_reason(&theirs);
        // Reason 2 on either half is enough: neither the reasons nor the end dates are compared
        // then, so 2 here against 0 there passes.
        bool death = reason == 2 || other_reason == 2;
        // The mask leaves only the date bits of the end, since the reasons are compared on their
        // own.
        if (!death &&
            (reason != other_reason || (mine.end & DATE_PART_MASK) != (theirs.end & DATE_PART_MASK)))
            return check_fault("card %d: end of marriage with %u differs on the two cards", self,
                               mine.spouse);
    }
    return Status();
}

// Checks the parent links (children = false) or the child links.
static Status check_kin(FamilyFile& ff, const DeskEntry* entry, bool children) {
    const CardRecord* card = &entry->card;
    int self = card_number(card);
    const char* list = children ? "child" : "parent";
    int count = children ? card_child_count(card) : card_parent_count(card);
    for (int i = 0; i < count; i++) {
        KinLink mine;
        bool read = children ? child_link_read(card, i, &mine) : parent_link_read(card, i, &mine);
        if (!read) return check_fault("card %d: %s link %d unreadable", self, list, i);
        DeskEntry* other = card_get(ff, mine.number);
        if (!other) return check_fault("card %d: %s %u cannot be fetched", self, list, mine.number);
        int relation = -1, back_relation = -1;
        int forth = kin_links_to(card, children, mine.number, &relation);
        // The opposite list is searched on the other card: a child link here is answered by a
        // parent link there. The forth count is at least 1, as it includes the link just read; a
        // back count of 0 leaves back_relation at -1 and returns before the relations are
        // compared.
        int back = kin_links_to(&other->card, !children, self, &back_relation);
        if (back == 0) return check_fault("card %d: %s %u holds no link back", self, list, mine.number);
        if (forth != back)
            return check_fault("card %d: links to %s %u and back differ in number", self, list, mine.number);
        if (relation != back_relation)
            return check_fault("card %d: relation with %s %u differs on the two cards", self, list,
                               mine.number);
    }
    return Status();
}

Status check_link_halves(FamilyFile& ff, int number) {
    DeskEntry* entry = card_get(ff, number);
    if (!entry) return check_fault("card %d cannot be fetched", number);
    // Both checks keep a pointer into this entry while they fetch other cards, so it stays pinned
    // until the last one is done.
    card_pin(entry);
    Status sound = check_spouses(ff, entry);
    // Spouses, then parents, then children: a fault skips the later checks but still reaches the
    // unpin below, so the pin is given back on every path.
    if (sound.is_ok()) sound = check_kin(ff, entry, false);
    if (sound.is_ok()) sound = check_kin(ff, entry, true);
    card_unpin(entry);
    return sound;
}

} // namespace kinfolio
