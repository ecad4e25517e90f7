// The installation as a new user gets it: `cmake --install` of this build
// into a fresh prefix, then the installed program in tmux, started from an
// empty folder with only the prefix's bin on PATH. Help is there on the main
// menu and in the Files menu, and the installed sample family opens, shows
// its charts, and prints an index and its sample report into files.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "firstuse_fixture.h"
#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

class InstalledProgram : public ::testing::Test {
protected:
    void SetUp() override {
        CommandResult r = run_command("cmake --install " + shell_quote(build_dir()) + " --prefix " +
                                      shell_quote(prefix.path()));
        ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
    }

    // Starts the installed kinfolio in `folder` with args, PATH holding only
    // the prefix's bin.
    ::testing::AssertionResult start(Tmux& tmux, const TempDir& folder, const std::string& args) {
        TmuxOptions options;
        options.cwd = folder.path();
        options.env.push_back({"LANG", "C.UTF-8"});
        std::string inner = "PATH=" + shell_quote(prefix.file("bin")) + "; export PATH; exec kinfolio" +
                            (args.empty() ? "" : " " + args);
        if (!tmux.start("sh -c " + shell_quote(inner), options))
            return ::testing::AssertionFailure() << "no tmux";
        return e2e_wait(tmux, "F5 - Utilities");
    }

    std::vector<std::string> files_in(const std::string& dir) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir prefix;
};

TEST_F(InstalledProgram, PutsTheProgramsHelpSampleAndPagesInPlace) {
    std::vector<std::string> programs = files_in(prefix.file("bin"));
    // The companion for GEDCOM joins them where it is built, with its page;
    // tests, benchmarks and the sample writer never do.
    auto kinged = std::remove(programs.begin(), programs.end(), "kinged");
    bool has_kinged = kinged != programs.end();
    programs.erase(kinged, programs.end());
    EXPECT_EQ(programs, (std::vector<std::string>{"askchar", "kinfolio", "kinsetup"}));
    EXPECT_EQ(files_in(prefix.file("share/kinfolio")),
              (std::vector<std::string>{"SAMPLE.CRD", "SAMPLE.KEY", "SAMPLE.RPD", "kinfolio.hlp"}));
    EXPECT_EQ(read_whole_file(prefix.file("share/kinfolio/kinfolio.hlp")),
              read_whole_file(source_dir() + "/doc/kinfolio.hlp"));
    std::vector<std::string> pages = files_in(prefix.file("share/man/man1"));
    for (const char* page : {"askchar.1", "kinfolio.1", "kinsetup.1"})
        EXPECT_NE(std::find(pages.begin(), pages.end(), page), pages.end()) << page;
    EXPECT_EQ(std::find(pages.begin(), pages.end(), "kinged.1") != pages.end(), has_kinged);

    CommandResult version = run_command(shell_quote(prefix.file("bin/kinfolio")) + " --version");
    EXPECT_EQ(version.out, "kinfolio 1.07 (family file versions 1.1 and 1.2)\n");
}

TEST_F(InstalledProgram, FindsItsHelpFromAnEmptyFolder) {
    TempDir folder;
    Tmux tmux;
    ASSERT_TRUE(start(tmux, folder, ""));
    tmux.send_keys({"F1"});
    ASSERT_TRUE(e2e_wait(tmux, "THE MAIN MENU"));
    EXPECT_TRUE(e2e_wait(tmux, "F2  Get Card: find a card by number or name"));
    EXPECT_EQ(tmux.capture().find("Help file not available"), std::string::npos);
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
    ASSERT_TRUE(e2e_wait_gone(tmux, "THE MAIN MENU"));

    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "F5-Get New File"));
    ASSERT_TRUE(e2e_press(tmux, {"F1"}, "THE FILES MENU"));
    EXPECT_TRUE(e2e_wait(tmux, "Save Changes: writes every new or changed card"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5-Get New File"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
    EXPECT_TRUE(files_in(folder.path()).empty());
}

// In the print dialogue: a text file of that name, its first page 1, the
// program's own characters; ends when the printing is done.
::testing::AssertionResult print_into_file(Tmux& tmux, const std::string& name) {
    for (auto step : {e2e_press(tmux, {"2", "Enter"}, "Starting page number:"),
                      e2e_press(tmux, {"Enter"}, "Enter desired file name:"),
                      e2e_type(tmux, name, {"Enter"}, "Character Translation:")})
        if (!step) return step;
    tmux.send_keys({"1", "Enter"});
    return e2e_wait_gone(tmux, "Character Translation:");
}

TEST_F(InstalledProgram, TheSampleFamilyOpensShowsItsChartsAndPrintsAnIndexAndAReport) {
    TempDir folder;
    for (const char* name : {"SAMPLE.CRD", "SAMPLE.KEY", "SAMPLE.RPD"})
        folder.write(name, read_whole_file(prefix.file(std::string("share/kinfolio/") + name)));
    Tmux tmux;
    ASSERT_TRUE(start(tmux, folder, "SAMPLE"));

    // A card found by name, with its family on it.
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_press(tmux, {"F5"}, "Name to look for:"));
    ASSERT_TRUE(e2e_type(tmux, "Hollenbeck,Susan", {"Enter"}, "Hollenbeck,Susan Karin"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Is this entry OK?"));
    EXPECT_TRUE(e2e_wait(tmux, "Father Card"));
    EXPECT_TRUE(e2e_wait(tmux, "Hollenbeck,Robert Arthur"));
    EXPECT_TRUE(e2e_wait(tmux, "Keeps the family papers."));

    // Her ancestors, then the descendants of her father.
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
    ASSERT_TRUE(e2e_press(tmux, {"F7"}, "Ancestors of Hollenbeck,Susan Karin"));
    EXPECT_TRUE(e2e_wait(tmux, "Hollenbeck,Samuel Josiah"));
    EXPECT_TRUE(e2e_wait(tmux, "Lindqvist,Nils Erik"));
    ASSERT_TRUE(e2e_press(tmux, {"F8"}, "Descendants of Hollenbeck,Robert Arthur"));
    EXPECT_TRUE(e2e_wait(tmux, "Hollenbeck,Mark Robert"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F7 - Search by ancestors"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));

    // The index by surname, into a text file.
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "F3-Print Index"));
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "F3 - Surname"));
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "Where should file be printed?"));
    ASSERT_TRUE(print_into_file(tmux, "index.txt"));
    ASSERT_TRUE(e2e_wait(tmux, "Alphabetical by Surname"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F3-Print Index"));

    // The sample report: its ancestor chart for Susan, its descendant chart
    // for Josiah, the cards of the ancestors attached.
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "F2 - Load Report Configuration"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "SAMPLE"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Data Loaded"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "F4 - Print"));
    ASSERT_TRUE(e2e_wait_gone(tmux, "Data Loaded"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "chart 1 of 2.  Choose one now?"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_press(tmux, {"F5"}, "Name to look for:"));
    ASSERT_TRUE(e2e_type(tmux, "Hollenbeck,Susan", {"Enter"}, "Hollenbeck,Susan Karin"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "chart 2 of 2.  Choose one now?"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "F5 - Search by full name"));
    ASSERT_TRUE(e2e_press(tmux, {"F5"}, "Name to look for:"));
    ASSERT_TRUE(e2e_type(tmux, "Hollenbeck,Josiah", {"Enter"}, "Hollenbeck,Josiah Amos"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "How many cards on each page?"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Add blank worksheet entries"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Where should file be printed?"));
    ASSERT_TRUE(print_into_file(tmux, "report.txt"));
    ASSERT_TRUE(e2e_wait(tmux, "Done Processing Reports"));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "F2 - Load Report Configuration"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F3-Print Index"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "F5 - Utilities"));
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();

    std::string index = folder.read("index.txt");
    EXPECT_NE(index.find(" Index by Surname "), std::string::npos) << index;
    EXPECT_NE(index.find("Hollenbeck,Susan Karin(1960 - )"), std::string::npos) << index;
    EXPECT_NE(index.find("Marsh,Susan Karin"), std::string::npos) << "aka names are indexed";
    EXPECT_NE(index.find("\r\n"), std::string::npos);

    std::string report = folder.read("report.txt");
    EXPECT_NE(report.find("Family file SAMPLE"), std::string::npos) << "the page header of the sample report";
    EXPECT_NE(report.find("page 2"), std::string::npos);
    for (const char* name : {"Hollenbeck,Susan Karin", "Lindqvist,Nils Erik", "Hollenbeck,Josiah Amos",
                             "Okafor,Grace Helen", "Keeps the family papers."})
        EXPECT_NE(report.find(name), std::string::npos) << name;
    EXPECT_EQ(files_in(folder.path()), (std::vector<std::string>{"SAMPLE.CRD", "SAMPLE.KEY", "SAMPLE.RPD",
                                                                 "index.txt", "report.txt"}));
}

} // namespace
