// The ground of the memory tests: a family file "FAM" of many cards, built with
// the full budget and closed, which a test then runs the program on with a
// small budget. The first cards form a pedigree: the n-th card's parents are
// the 2n-th and (2n + 1)-th cards, each couple married.
#pragma once

#include <string>
#include <vector>

#include "support/family_file.h"

using namespace kinfolio;

class MemoryTest : public FamilyFileTest {
protected:
    MemoryTest() { ground.place = FAMILY_IN_WORKING_DIR; }

    // Creates FAM with `count` cards named family_name(n) (n = 1..count);
    // every fifth card has a comment long enough for an expansion record, so
    // that the card numbers are not the running numbers. The first
    // pedigree_count cards are linked as a pedigree. The pair is closed.
    void build_family(int count, int pedigree_count);

    static std::string family_name(int n);

    // Card number of the n-th card made (1-based).
    int family_card(int n) const { return numbers[size_t(n - 1)]; }

    // Runs the program on FAM with these keys, keeping the screen before each
    // key read in *screens. The memory messages come wherever an allocation
    // meets the budget and each takes a key: such a box is answered with the
    // key it took, and that key is given again after it, so that the script
    // reads as if there were no boxes. Each box answered is kept in *boxes (its
    // text row).
    static FlowResult run_program(const std::vector<int>& keys, std::vector<std::string>* screens,
                                  std::vector<std::string>* boxes);

    // Opens FAM with the budget as it stands; fails the test when it does not open.
    static void open_family();

    std::vector<int> numbers; // card number of each card made, in order
};

// Keys that type a text.
inline std::vector<int> typed(const std::string& text) {
    return std::vector<int>(text.begin(), text.end());
}

// The text of the first screen of `screens` that shows `text`, or "".
std::string first_screen_showing(const std::vector<std::string>& screens, const std::string& text);
