// kinged is a client of the core alone: it carries no screen, menu or virtual
// console; its export reads a pair whose index is missing without asking.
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

// The state the tool's layers keep for the whole process is a few records,
// each for one concern; everything else lives in the objects it is given
// (the family file) or is read-only data.
TEST(KingedBinary, KeepsAtMostThirtyWritableRecordsOfItsOwn) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer puts constants with their red zones into writable data";
#endif
    std::string symbols = symbols_of(KINGED_BINARY);
    ASSERT_NE(symbols.find("kinfolio::gedcom_import("), std::string::npos) << symbols.substr(0, 400);
    std::string writable;
    int count = 0;
    size_t at = 0;
    while (at < symbols.size()) {
        size_t end = symbols.find('\n', at);
        if (end == std::string::npos) end = symbols.size();
        std::string line = symbols.substr(at, end - at);
        at = end + 1;
        // "ADDRESS TYPE NAME": B, b (zeroed) and D, d (initialised) are writable data.
        size_t type = line.find(' ');
        if (type == std::string::npos || type + 3 > line.size() || line[type + 2] != ' ') continue;
        if (std::string("BbDd").find(line[type + 1]) == std::string::npos) continue;
        if (line.compare(type + 3, 10, "kinfolio::") != 0) continue;
        count++;
        writable += line.substr(type + 3) + "\n";
    }
    EXPECT_LE(count, 30) << writable;
}

class KingedExportTest : public GedcomTest {};

// Without its key file the pair is still read whole: the export reads the
// cards, names the missing index and makes none.
TEST_F(KingedExportTest, AMissingIndexIsNamedAndTheCardsAreReadWithoutIt) {
    import_sample("family.ged", "FAM");
    ASSERT_EQ(kinged("export FAM with.ged").code, 0);
    ASSERT_TRUE(std::remove(tmp.file("FAM.KEY").c_str()) == 0);
    std::string card_file = tmp.read("FAM.CRD");
    KingedRun run = kinged("export FAM out.ged");
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err,
              "FAM.KEY: the key file FAM.KEY is missing (the cards are read without it; kinfolio rebuilds "
              "it when it opens the family file)\n");
    EXPECT_EQ(without_head_date(tmp.read("out.ged")), without_head_date(tmp.read("with.ged")));
    EXPECT_EQ(tmp.read("FAM.CRD"), card_file);
    for (const char* left : {"out.ged.kinged-tmp", "FAM.KEY", "00000000.tmp", "00000001.tmp"})
        EXPECT_FALSE(tmp.exists(left)) << left;
}

} // namespace
