// The ground of the check tests: a small family filed in a real pair in the
// test's temporary directory, spoiled in one way or another, then checked in
// this process (the report's lines) or by the built program (its output, exit
// code and the files it leaves).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "check/check.h"
#include "links/links.h"
#include "support/family_file.h"

using namespace kinfolio;

// The card numbers of the family build_family files.
struct Family {
    int john = 0, mary = 0, anne = 0, paul = 0, gone = 0;
    std::vector<int> anne_expansions; // Anne's long comment needs two expansion records
    DeskEntry* john_entry = nullptr;  // the cards while they are being built (for `extra`)
    DeskEntry* mary_entry = nullptr;
    DeskEntry* anne_entry = nullptr;
    DeskEntry* paul_entry = nullptr;
    DeskEntry* gone_entry = nullptr;
};

// What the program printed and how it ended.
struct ProgramRun {
    std::string out; // standard output and standard error
    int code = -1;
};

class CheckTest : public FamilyFileTest {
protected:
    CheckTest() { ground.place = FAMILY_IN_WORKING_DIR; }

    // Files the family FAM: John and Mary married, their children Anne (with
    // expansion records) and Paul, and Gary, whose card is deleted (so that the
    // free list holds his record). `extra` may change the cards before they are
    // filed. Leaves the pair closed.
    Family build_family(const std::function<void(Family&)>& extra = nullptr);

    // Checks the pair `name` in this process; a message box on the way fails
    // the test. for_repair leaves the card file open and locked for the repair.
    PairCheck check_in_process(const std::string& name = "FAM", bool for_repair = false);
    // Checks, repairs and checks again in this process: the second check.
    PairCheck repair_in_process(const std::string& name = "FAM");

    // Runs the built program with `args` in directory `dir` (the test's
    // directory when empty), standard input not a terminal, with the
    // environment settings `env` ("NAME=value ...") in front.
    ProgramRun run_program(const std::string& args, const std::string& dir = "", const std::string& env = "");

    // Every problem of a check, one per line.
    static std::string lines_of(const PairCheck& check);
    // The problems holding `text`.
    static int count_holding(const PairCheck& check, const std::string& text);
};
