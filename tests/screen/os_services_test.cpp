// The operating-system services: the directory search of the file picker,
// free disk space by drive, the printer ports and the bell.
#include "screen_fixture.h"

#include <cstdlib>
#include <set>
#include <string>
#include <vector>

using namespace kinfolio;

namespace {

using OsServicesTest = ScreenTest;

// Every name find_first / find_next give for the pattern.
std::vector<std::string> find_all(const std::string& pattern, size_t out_size = 256) {
    std::vector<std::string> found;
    std::vector<char> out(out_size);
    if (!find_first(pattern.c_str(), out.data(), out.size())) return found;
    do found.push_back(out.data());
    while (find_next(pattern.c_str(), out.data(), out.size()));
    return found;
}

TEST_F(OsServicesTest, FindGivesMatchingFilesAfterThePatternsDirectory) {
    TempDir tmp;
    for (const char* name : {"SMITH.CRD", "jones.crd", "SMITH.KEY", "A.CRD.bak", "ab.set", "abc.set"})
        tmp.write(name, "x");
    tmp.mkdir("DIR.CRD"); // not an ordinary file
    const std::string dir = tmp.path() + "/";

    struct Case {
        std::string pattern;
        std::set<std::string> want; // names without the directory
    };
    const Case cases[] = {
        {"*.CRD", {"SMITH.CRD", "jones.crd"}},   {"*.crd", {"SMITH.CRD", "jones.crd"}},
        {"SMITH.*", {"SMITH.CRD", "SMITH.KEY"}}, {"??.SET", {"ab.set"}},
        {"*b*.set", {"ab.set", "abc.set"}},      {"*.RPD", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pattern);
        std::set<std::string> got;
        for (const std::string& path : find_all(dir + c.pattern)) {
            ASSERT_EQ(path.compare(0, dir.size(), dir), 0) << path;
            got.insert(path.substr(dir.size()));
        }
        EXPECT_EQ(got, c.want);
    }

    // A backslash ends the directory part as well; the pattern's own spelling
    // of the directory is what the result starts with.
    std::vector<std::string> with_backslash = find_all(tmp.path() + "\\*.KEY");
    EXPECT_EQ(with_backslash, std::vector<std::string>{tmp.path() + "\\SMITH.KEY"});

    // A name that does not fit in the caller's buffer is passed over.
    EXPECT_EQ(find_all(dir + "SMITH.*", dir.size() + 10).size(), 2u);
    EXPECT_EQ(find_all(dir + "SMITH.*", dir.size() + 9).size(), 0u);

    // A pattern with many stars still ends at once.
    EXPECT_TRUE(find_all(dir + std::string(40, '*') + "x").empty());
}

TEST_F(OsServicesTest, DiskSpaceOfADrive) {
    TempDir tmp;
    setenv("KINFOLIO_DRIVE_D", tmp.path().c_str(), 1);
    fs_set_free_space_override(5000);
    DiskSpace space = {};
    disk_space(3, &space);
    EXPECT_EQ(space.free_bytes, 5000u);
    EXPECT_GE(space.total_bytes, space.free_bytes);
    EXPECT_EQ(space.used_bytes, space.total_bytes - space.free_bytes);
    EXPECT_GT(space.cluster_bytes, 0u);
    unsetenv("KINFOLIO_DRIVE_D");

    // Drive C without a directory named for it is the current directory.
    unsetenv("KINFOLIO_DRIVE_C");
    space = {};
    disk_space(2, &space);
    EXPECT_EQ(space.free_bytes, 5000u);
}

TEST_F(OsServicesTest, DiskSpaceOfADriveThatNamesNothingEndsTheProgram) {
    unsetenv("KINFOLIO_DRIVE_A");
    for (int drive : {0, 26, -1}) {
        SCOPED_TRACE(drive);
        harness_reset();
        screen_init();
        DiskSpace space = {};
        FlowResult r = run_flow([&] { disk_space(drive, &space); }, {KEY_ENTER});
        EXPECT_TRUE(r.exited);
        EXPECT_EQ(r.exit_code, 1);
        harness_reset();
        screen_init();
        r = run_flow([&] { disk_space(drive, &space); }, {});
        EXPECT_TRUE(screen_contains("Program aborted   dos error on get free space")) << r.screen;
    }
}

TEST_F(OsServicesTest, PrinterPortsGiveTheStatusByteAndTakeBytes) {
    TempDir tmp;
    setenv("KINFOLIO_LPT2", tmp.file("spool.prn").c_str(), 1);
    setenv("KINFOLIO_LPT3", tmp.file("no/such/dir/lpt3").c_str(), 1);
    EXPECT_EQ(printer_init(1), 0x90); // selected, not busy
    EXPECT_EQ(printer_write('A', 1), 0x90);
    EXPECT_EQ(printer_write(0xC4, 1), 0x90);
    EXPECT_EQ(printer_status(1), 0x90);
    lpt_close_all();
    EXPECT_EQ(tmp.read("spool.prn"), "A\xC4");

    EXPECT_EQ(printer_init(2), 0x09); // time-out and I/O error: no printer there
    EXPECT_EQ(printer_status(2), 0x09);
    EXPECT_EQ(printer_write('x', 2), 0x09);
    lpt_close_all();
    unsetenv("KINFOLIO_LPT2");
    unsetenv("KINFOLIO_LPT3");
}

TEST_F(OsServicesTest, BellSoundsATone) {
    sound_bell();
    EXPECT_EQ(vconsole_tones().size(), 1u);
}

} // namespace
