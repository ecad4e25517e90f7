// The ground of the GEDCOM tests: the real kinged program run in the test's
// temporary folder, and the pair it made checked by `kinfolio --check` and
// opened with the program's own functions, checked whole (index stamp, key
// tree, every card's layout and the other half of every link, the free chain,
// the index against the names) and read back into plain records the tests
// compare.
#pragma once

#include <fcntl.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "gedcom/gedcom.h"
#include "links/links.h"
#include "support/family_file.h"
#include "form/form.h"
#include "support/status_checks.h"

// What a run of kinged gave.
struct KingedRun {
    int code;        // exit code, -1 when it did not exit normally
    std::string out; // standard output
    std::string err; // standard error
};

// One card as the tests look at it.
struct CardView {
    int number = 0;
    std::vector<std::string> names;
    int sex = 0;
    PackedDate birth = 0, death = 0;
    std::string birth_place, death_place;
    std::string texts[CARD_TEXT_COUNT];
    std::map<std::string, std::pair<PackedDate, std::string>> events; // by label: date, place or text
    std::vector<SpouseLink> spouses;
    std::vector<KinLink> parents, children;
    std::string comments;
};

inline std::string sample_path(const std::string& name) {
    return std::string(KINFOLIO_SOURCE_DIR) + "/tests/gedcom/data/" + name;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// A GEDCOM text without the header's DATE line (the only line that depends on the day).
inline std::string without_head_date(const std::string& text) {
    std::string out;
    std::istringstream in(text);
    std::string line;
    bool in_head = false;
    while (std::getline(in, line)) {
        if (line.rfind("0 ", 0) == 0) in_head = line == "0 HEAD";
        if (in_head && line.rfind("1 DATE ", 0) == 0) continue;
        out += line + "\n";
    }
    return out;
}

inline bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class GedcomTest : public FamilyFileTest {
protected:
    // Runs kinged with the (shell-quoted by the caller) arguments in the test's folder.
    KingedRun kinged(const std::string& args) {
        std::string command = "cd " + shell_quote(tmp.path()) + " && " + shell_quote(KINGED_BINARY) + " " +
                              args + " >.kinged.out 2>.kinged.err";
        int status = std::system(command.c_str());
        KingedRun run;
        run.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = tmp.read(".kinged.out");
        run.err = tmp.read(".kinged.err");
        return run;
    }

    // Imports a sample file into the pair `stem`, expecting exit code 0.
    KingedRun import_sample(const std::string& sample, const std::string& stem) {
        KingedRun run = kinged("import " + shell_quote(sample_path(sample)) + " " + stem);
        EXPECT_EQ(run.code, 0) << run.out << run.err;
        return run;
    }

    // Opens the pair and checks it whole, as the program would find it: the
    // index stamped like the card file (so it is not rebuilt), a sound key tree
    // and free chain, every card sound with both halves of every link, and the
    // index holding exactly the names of the cards. The cards are read into
    // *cards (by card number) when it is given. The pair is forgotten again.
    void check_pair(const std::string& stem, std::map<int, CardView>* cards = nullptr) {
        // The program's own check of the pair, as a user runs it.
        std::string command = "cd " + shell_quote(tmp.path()) + " && " + shell_quote(kinfolio_binary()) +
                              " --check " + stem + " >.check.out 2>&1";
        int status = std::system(command.c_str());
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << tmp.read(".check.out");
        EXPECT_TRUE(contains(tmp.read(".check.out"), stem + ": sound (")) << tmp.read(".check.out");
        std::string crd = tmp.read(stem + ".CRD"), key = tmp.read(stem + ".KEY");
        ASSERT_GT(crd.size(), 610u) << stem;
        ASSERT_GT(key.size(), 20u) << stem;
        ASSERT_EQ(card_le32(reinterpret_cast<const uint8_t*>(crd.data()) + 15),
                  card_le32(reinterpret_cast<const uint8_t*>(key.data()) + 16))
            << "the index would be rebuilt";
        int result = 0;
        FlowResult r = open_pair(stem.c_str(), {}, &result);
        ASSERT_EQ(result, 1) << r.screen;
        ASSERT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_TRUE(status_ok(check_key_tree(session().family.key_index, 0)));
        EXPECT_TRUE(status_ok(check_free_chain(session().family)));
        std::vector<std::string> expected_keys;
        r = run_flow(
            [&] {
                for (int n = 1; n <= session().family.highest_number; n++) {
                    CardSummary summary;
                    if (card_summary(session().family, n, &summary) != 1) continue;
                    DeskEntry* entry = card_get(session().family, n);
                    ASSERT_NE(entry, nullptr);
                    const CardRecord* card = &entry->card;
                    EXPECT_TRUE(status_ok(check_card_layout(card))) << "card " << n;
                    EXPECT_TRUE(status_ok(check_link_halves(session().family, n))) << "card " << n;
                    for (int i = 0; i < card_name_count(card); i++)
                        expected_keys.push_back(std::string(card_name(card, i)) + "#" + std::to_string(n));
                    if (cards != nullptr) (*cards)[n] = view_of(card);
                }
            },
            {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        std::vector<std::string> walked = index_walk(NAME_KEY);
        std::sort(walked.begin(), walked.end());
        std::sort(expected_keys.begin(), expected_keys.end());
        EXPECT_EQ(walked, expected_keys);
        forget_pair();
    }

    static CardView view_of(const CardRecord* card) {
        CardView v;
        v.number = card_number(card);
        for (int i = 0; i < card_name_count(card); i++) v.names.push_back(card_name(card, i));
        v.sex = card_sex(card);
        v.birth = card_birth_date(card);
        v.death = card_death_date(card);
        char text[64];
        for (int f = 0; f < CARD_TEXT_COUNT; f++) {
            card_text(card, CardText(f), text, sizeof text);
            v.texts[f] = text;
        }
        v.birth_place = v.texts[CARD_BIRTH_PLACE];
        v.death_place = v.texts[CARD_DEATH_PLACE];
        for (int i = 0; i < event_count(&session().family.event_table) && i < EVENT_LIMIT; i++) {
            const uint8_t* data = event_data(card, i);
            if (data == nullptr) continue;
            std::string label(session().family.event_table.defs[i].label, 7);
            while (!label.empty() && label.back() == ' ') label.pop_back();
            if (session().family.event_table.defs[i].type == EVENT_TEXT)
                v.events[label] = {0, std::string(reinterpret_cast<const char*>(data))};
            else
                v.events[label] = {card_le32(data), std::string(reinterpret_cast<const char*>(data + 4))};
        }
        for (int i = 0; i < card_spouse_count(card); i++) {
            SpouseLink l;
            if (spouse_link_read(card, i, &l)) v.spouses.push_back(l);
        }
        for (int i = 0; i < card_parent_count(card); i++) {
            KinLink l;
            if (parent_link_read(card, i, &l)) v.parents.push_back(l);
        }
        for (int i = 0; i < card_child_count(card); i++) {
            KinLink l;
            if (child_link_read(card, i, &l)) v.children.push_back(l);
        }
        const char* comments = card_comments(card);
        v.comments = comments ? comments : "";
        return v;
    }

    // The card whose primary name is `name` (a failing test when none is).
    static const CardView& card_named(const std::map<int, CardView>& cards, const std::string& name) {
        static CardView none;
        for (const auto& c : cards)
            if (!c.second.names.empty() && c.second.names[0] == name) return c.second;
        ADD_FAILURE() << "no card named " << name;
        return none;
    }
};
