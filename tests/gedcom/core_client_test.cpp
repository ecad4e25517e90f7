// kinged is a client of the core alone: it carries no screen, menu or virtual
// console, and where the core would ask the user it stops with the question.
#include <cstdio>

#include "gedcom_fixture.h"

namespace {

// The names of the symbols of a binary, demangled.
std::string symbols_of(const std::string& binary) {
    std::string text;
    FILE* pipe = popen(("nm -C " + shell_quote(binary) + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return text;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

TEST(KingedBinary, HoldsNoScreenMenuOrVirtualConsole) {
    std::string symbols = symbols_of(KINGED_BINARY);
    // A binary without symbols would pass for the wrong reason.
    ASSERT_NE(symbols.find("kinfolio::gedcom_import("), std::string::npos) << symbols.substr(0, 400);
    for (const char* name : {"kinfolio::message_box(", "kinfolio::get_key(", "kinfolio::open_window(",
                             "kinfolio::ask_yes_no(", "kinfolio::pick_list(", "kinfolio::files_menu(",
                             "kinfolio::search_menu(", "kinfolio::vconsole_", "kinfolio::screen_init("})
        EXPECT_EQ(symbols.find(name), std::string::npos) << name;
}

class KingedQuestionTest : public GedcomTest {};

TEST_F(KingedQuestionTest, AQuestionOfTheCoreStopsTheRunWithItsTextAndWritesNothing) {
    import_sample("family.ged", "FAM");
    // Without its key file the pair's opening asks where the index is.
    ASSERT_TRUE(std::remove(tmp.file("FAM.KEY").c_str()) == 0);
    std::string card_file = tmp.read("FAM.CRD");
    KingedRun run = kinged("export FAM out.ged");
    EXPECT_EQ(run.code, 2);
    EXPECT_EQ(run.err, "kinged: stopped where the program would ask a question:\n"
                       "  Can't find FAM.KEY try a different path?\n");
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(tmp.read("FAM.CRD"), card_file);
    for (const char* left : {"out.ged", "out.ged.kinged-tmp", "FAM.KEY", "00000000.tmp", "00000001.tmp"})
        EXPECT_FALSE(tmp.exists(left)) << left;
}

} // namespace
