// Every way out files safely, whatever screen is open: a shutdown (SIGTERM), a
// hang-up (SIGHUP) and the terminal closing under the program, in the middle
// of the "Create a new card" dialogue, a name form, a link dialogue, the card
// form and printing. Each time the program leaves through its exit path and
// the pair it leaves passes the check; a card in the middle of creation is
// filed whole with its keys, or not at all.

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

enum class WayOut { TERMINATE, HANGUP, TERMINAL_CLOSED };

struct Way {
    WayOut way;
    const char* name;
};
const Way WAYS[] = {
    {WayOut::TERMINATE, "SIGTERM"},
    {WayOut::HANGUP, "SIGHUP"},
    {WayOut::TERMINAL_CLOSED, "terminal closed"},
};

// The sample family copied into dir.
void copy_sample(const TempDir& dir) {
    for (const char* name : {"SAMPLE.CRD", "SAMPLE.KEY", "SAMPLE.RPD"}) {
        std::ifstream in(build_dir() + "/sample/" + name, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        dir.write(name, bytes.str());
    }
}

// Runs the check command on the pair in dir: its exit code, its output in *out.
int check_pair(const TempDir& dir, const std::string& stem, std::string* out) {
    std::string command = "cd " + shell_quote(dir.path()) + " && " + shell_quote(kinfolio_binary()) +
                          " --check " + stem + " > check.out 2>&1";
    int status = std::system(command.c_str());
    *out = dir.read("check.out");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The pair as GEDCOM, through the exchange program ("" when it fails).
std::string exported(const TempDir& dir, const std::string& stem) {
    std::string command = "cd " + shell_quote(dir.path()) + " && " + shell_quote(build_dir() + "/kinged") +
                          " export " + stem + " out.ged > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return "";
    return dir.read("out.ged");
}

// The GEDCOM name line of «Surname,Given».
std::string name_line(const std::string& name) {
    size_t comma = name.find(',');
    return "NAME " + name.substr(comma + 1) + " /" + name.substr(0, comma) + "/";
}

using Steps = std::function<::testing::AssertionResult(Tmux&)>;

// The search menu's "Create a new card", up to the name typed into the
// surname field and not yet entered.
::testing::AssertionResult create_name_typed(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_press(tmux, {"F2"}, "F3 - Create a new card");
    if (r) r = e2e_press(tmux, {"F3"}, "Enter Surname");
    if (r) r = e2e_type(tmux, "Sig,Half", {}, "Sig,Half");
    return r;
}

// On to "Sex:" with the name entered (its keys are in the index now).
::testing::AssertionResult create_at_sex(Tmux& tmux) {
    ::testing::AssertionResult r = create_name_typed(tmux);
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter Middle Name");
    if (r) r = e2e_press(tmux, {"Enter"}, "Sex: ");
    return r;
}

// On to the birth date, part of it typed.
::testing::AssertionResult create_at_birth_date(Tmux& tmux) {
    ::testing::AssertionResult r = create_at_sex(tmux);
    if (r) r = e2e_type(tmux, "F", {"Enter"}, "Enter birth date");
    if (r) r = e2e_type(tmux, "3 may 19", {}, "3 may 19");
    return r;
}

// The card form of Susan from the sample, chosen by name.
::testing::AssertionResult susan_form(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_press(tmux, {"F2"}, "F5 - Search by full name");
    if (r) r = e2e_press(tmux, {"F5"}, "Name to look for:");
    if (r) r = e2e_type(tmux, "Hollenbeck,Susan", {"Enter"}, "Hollenbeck,Susan Karin");
    if (r) r = e2e_press(tmux, {"Enter"}, "Is this entry OK?");
    return r;
}

// Susan's name form (No to "Is this entry OK?"), her surname typed over.
::testing::AssertionResult name_form_of_a_filed_card(Tmux& tmux) {
    ::testing::AssertionResult r = susan_form(tmux);
    if (r) r = e2e_press(tmux, {"N", "Enter"}, "Enter Surname");
    if (r) r = e2e_type(tmux, "Holl", {}, "Holl");
    return r;
}

// A new card made, then its card form with an occupation typed.
::testing::AssertionResult new_card_form(Tmux& tmux) {
    ::testing::AssertionResult r = e2e_press(tmux, {"F2"}, "F3 - Create a new card");
    if (r) r = e2e_press(tmux, {"F3"}, "Enter Surname");
    if (r) r = e2e_fill_new_card(tmux, {"Sig,Half", "M", "", "", "Leeds"});
    if (r) r = e2e_wait_row(tmux, 2, "<- Is this entry OK? Yes");
    return r;
}

::testing::AssertionResult card_form_occupation_typed(Tmux& tmux) {
    const int line0_row = 3;
    ::testing::AssertionResult r = new_card_form(tmux);
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait_row(tmux, line0_row, "<- Is this entry OK? Yes");
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_wait_cursor_row(tmux, line0_row + 1);
    if (r) tmux.send_keys({"Enter"});
    if (r) r = e2e_type(tmux, "Weaver", {}, "Weaver");
    return r;
}

// The link dialogue of a new card, at its question whether the spouse has a card.
::testing::AssertionResult link_spouse_question(Tmux& tmux) {
    ::testing::AssertionResult r = new_card_form(tmux);
    if (r) r = e2e_walk_to_links(tmux);
    if (r) r = e2e_press(tmux, {"Y", "Enter"}, "Is there already a card for this spouse?");
    return r;
}

// The link dialogue on to a card for the new spouse, her name typed.
::testing::AssertionResult link_new_spouse_name(Tmux& tmux) {
    ::testing::AssertionResult r = link_spouse_question(tmux);
    if (r) r = e2e_press(tmux, {"N", "Enter"}, "Enter Surname");
    if (r) r = e2e_type(tmux, "Sig,Mary", {"Enter"}, "Enter Middle Name");
    return r;
}

// Printing the index by surname, with a card changed on the desk: at the
// question where the file goes, and at its name.
::testing::AssertionResult print_destination(Tmux& tmux) {
    ::testing::AssertionResult r = new_card_form(tmux);
    if (r) r = e2e_press(tmux, {"Escape"}, "F2 - See cards on desk");
    if (r) r = e2e_press(tmux, {"Escape"}, "F5 - Utilities");
    if (r) r = e2e_press(tmux, {"F3"}, "F3-Print Index");
    if (r) r = e2e_press(tmux, {"F3"}, "F3 - Surname");
    if (r) r = e2e_press(tmux, {"F3"}, "Where should file be printed?");
    return r;
}

::testing::AssertionResult print_file_name(Tmux& tmux) {
    ::testing::AssertionResult r = print_destination(tmux);
    if (r) r = e2e_press(tmux, {"2", "Enter"}, "Starting page number:");
    if (r) r = e2e_press(tmux, {"Enter"}, "Enter desired file name:");
    if (r) r = e2e_type(tmux, "index.txt", {}, "index.txt");
    return r;
}

struct Screen {
    const char* name;
    Steps steps;
    const char* filed;     // a card that must be in the file afterwards ("" = none)
    const char* not_filed; // a card in creation never named, which must not be
};

TEST(SignalOnEveryScreen, LeavesAPairThatPassesTheCheck) {
    const Screen screens[] = {
        {"create: name typed", create_name_typed, "", "Sig,Half"},
        {"create: at sex", create_at_sex, "Sig,Half", ""},
        {"create: at birth date", create_at_birth_date, "Sig,Half", ""},
        {"name form of a filed card", name_form_of_a_filed_card, "", ""},
        {"card form", card_form_occupation_typed, "Sig,Half", ""},
        {"link: spouse question", link_spouse_question, "Sig,Half", ""},
        {"link: new spouse's name", link_new_spouse_name, "Sig,Half", "Sig,Mary"},
        {"print: destination", print_destination, "Sig,Half", ""},
        {"print: file name", print_file_name, "Sig,Half", ""},
    };
    for (const Screen& screen : screens) {
        for (const Way& way : WAYS) {
            SCOPED_TRACE(std::string(screen.name) + ", " + way.name);
            TempDir dir;
            copy_sample(dir);
            {
                Tmux tmux;
                ASSERT_TRUE(e2e_start(tmux, dir, "SAMPLE"));
                ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
                ASSERT_TRUE(screen.steps(tmux));
                pid_t pid = e2e_pid(tmux);
                ASSERT_GT(pid, 0);
                switch (way.way) {
                    case WayOut::TERMINATE: ASSERT_EQ(kill(pid, SIGTERM), 0); break;
                    case WayOut::HANGUP: ASSERT_EQ(kill(pid, SIGHUP), 0); break;
                    case WayOut::TERMINAL_CLOSED: tmux.run("kill-server"); break;
                }
                EXPECT_EQ(tmux.exit_code(10000), 0) << tmux.capture();
            }
            std::string report;
            EXPECT_EQ(check_pair(dir, "SAMPLE", &report), 0) << report;
            // The card in creation is in the file whole once it was named,
            // and not at all before.
            std::string gedcom = exported(dir, "SAMPLE");
            ASSERT_NE(gedcom, "");
            EXPECT_EQ(*screen.filed == '\0' || gedcom.find(name_line(screen.filed)) != std::string::npos,
                      true)
                << screen.filed << " was not filed";
            EXPECT_EQ(*screen.not_filed == '\0' ||
                          gedcom.find(name_line(screen.not_filed)) == std::string::npos,
                      true)
                << screen.not_filed << " was filed without its name";
        }
    }
}

} // namespace
