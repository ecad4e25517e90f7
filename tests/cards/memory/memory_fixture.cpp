// The family file the memory tests run the program on.

#include "memory_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

#include <cstdio>

using namespace kinfolio;

std::string MemoryTest::family_name(int n) {
    char name[40];
    std::snprintf(name, sizeof name, "SURNAME%02d,First%03d", n % 37, n);
    return name;
}

void MemoryTest::build_family(int count, int pedigree_count) {
    create_pair("FAM");
    numbers.clear();
    std::vector<DeskEntry*> pedigree;
    for (int n = 1; n <= count; n++) {
        DeskEntry* entry = add_card({family_name(n)}, n % 5 == 0 ? 400 : 0);
        ASSERT_NE(entry, nullptr);
        numbers.push_back(card_number(&entry->card));
        if (n <= pedigree_count) pedigree.push_back(entry);
        if (n == pedigree_count) {
            for (int k = 1; 2 * k + 1 <= pedigree_count; k++) {
                DeskEntry* child = pedigree[size_t(k - 1)];
                DeskEntry* father = pedigree[size_t(2 * k - 1)];
                DeskEntry* mother = pedigree[size_t(2 * k)];
                marry(father, mother);
                for (DeskEntry* parent : {father, mother}) {
                    append_link(child, PARENTS, card_number(&parent->card));
                    append_link(parent, CHILDREN, card_number(&child->card));
                }
            }
        }
        if (session().family.desk_count >= 90 && n > pedigree_count) {
            ASSERT_TRUE(status_ok(file_quietly()));
            desk_clear(session().family);
        }
    }
    ASSERT_TRUE(status_ok(file_quietly()));
    close_pair();
    forget_pair();
}

namespace {

// What the key observer of run_program works through.
struct KeyFeed {
    const std::vector<int>* keys = nullptr;
    size_t next = 0; // the next key of the script to give
    std::vector<std::string>* screens = nullptr;
    std::vector<std::string>* boxes = nullptr;
};
KeyFeed feed;

// The text row of the message box on screen, or "" when none is up.
std::string memory_box_text() {
    if (message_box_level != 1) return "";
    std::string row = screen_row(MESSAGE_BOX_TOP + 1);
    for (const char* text : {"Need more memory", "Saving changed cards", "Out of Memory"})
        if (row.find(text) != std::string::npos) return row;
    return "";
}

// Called with each key as the program reads it; the script holds at most one
// key, so that the key given next can still be chosen.
void feed_next_key(int key) {
    feed.screens->push_back(vconsole_dump());
    std::string box = memory_box_text();
    if (!box.empty()) {
        feed.boxes->push_back(box);
        vconsole_push_keys({key}); // the box took it: the program gets it again
        return;
    }
    if (feed.next < feed.keys->size()) vconsole_push_keys({(*feed.keys)[feed.next++]});
}

} // namespace

FlowResult MemoryTest::run_program(const std::vector<int>& keys, std::vector<std::string>* screens,
                                   std::vector<std::string>* boxes) {
    static char program[] = "kinfolio";
    static char stem[] = "FAM";
    static char* argv[] = {program, stem, nullptr};
    feed = KeyFeed{&keys, 1, screens, boxes};
    vconsole_set_key_observer(feed_next_key);
    FlowResult r = run_flow([] { program_start(session(), 2, argv); }, {keys.front()});
    vconsole_set_key_observer(nullptr);
    r.keys_left = keys.size() - feed.next;
    return r;
}

void MemoryTest::open_family() {
    int result = 0;
    FlowResult r = open_pair("FAM", {}, &result);
    ASSERT_EQ(result, 1) << r.screen;
}

std::string first_screen_showing(const std::vector<std::string>& screens, const std::string& text) {
    for (const std::string& screen : screens)
        if (screen.find(text) != std::string::npos) return screen;
    return "";
}
