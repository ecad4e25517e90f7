// The guarded file calls: markers beside the files they guard, the disk prompts
// when a marker is gone or changed, the verification interval, the limits on
// tracked files and path lengths, and the way a failed disk ends the program.

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "files/files_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

#include <filesystem>

using namespace kinfolio;

namespace {

using GuardedFiles = FilesTest;

// Gives a file a time stamp of its own, as another disk's file would have.
void restamp(const std::string& path, long seconds) {
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(GuardedFiles, MarkerLivesBesideTheFileAndGoesOnClose) {
    tmp.mkdir("data");
    tmp.write("data/a.bin", "hello");
    std::string path = at("data/a.bin");

    int handle = guarded_open(path.c_str());
    ASSERT_GE(handle, 0);
    ASSERT_EQ(guarded_tracked_count(), 1);
    EXPECT_EQ(std::string(guarded_tracked_file(0)->marker).rfind(at("data/"), 0), 0u)
        << guarded_tracked_file(0)->marker;
    EXPECT_EQ(strlen(guarded_tracked_file(0)->marker), at("data/").size() + 12); // "%08d.tmp"
    EXPECT_TRUE(fs_exists(guarded_tracked_file(0)->marker));
    EXPECT_EQ(guarded_tracked_file(0)->drive, 'C');
    EXPECT_EQ(markers_in(at("data")), 1);

    // The disk-space dialogue asks with the bare name, possibly in another letter case.
    std::string base = std::string(guarded_tracked_file(0)->marker).substr(at("data/").size());
    for (char& c : base) c = (char)toupper((unsigned char)c);
    EXPECT_TRUE(is_marker_file(base.c_str()));
    EXPECT_TRUE(is_marker_file(guarded_tracked_file(0)->marker));
    EXPECT_FALSE(is_marker_file("99999999.tmp"));

    char buffer[8] = {};
    EXPECT_EQ(guarded_read(handle, buffer, 5), 5);
    EXPECT_STREQ(buffer, "hello");
    EXPECT_EQ(guarded_close(handle), 0);
    EXPECT_EQ(guarded_tracked_count(), 0);
    EXPECT_EQ(markers_in(at("data")), 0);
    EXPECT_FALSE(is_marker_file(base.c_str()));
}

TEST_F(GuardedFiles, StreamsAndCreatedFilesLeaveNoMarkers) {
    FsStream* text = guarded_stream_open(at("out.txt").c_str(), "w");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(guarded_stream_write("ab\n", 1, 3, text), 3u);
    EXPECT_EQ(guarded_fill(text, '-', 4), 4);
    FsStream* binary = guarded_stream_open_binary(at("out.bin").c_str(), "w");
    ASSERT_NE(binary, nullptr);
    int created = guarded_create(at("new.bin").c_str(), FILE_READ_WRITE);
    ASSERT_GE(created, 0);
    EXPECT_EQ(guarded_write(created, "xyz", 3), 3);
    EXPECT_EQ(guarded_seek(created, 1, 0), 1);
    EXPECT_EQ(guarded_tracked_count(), 3);
    EXPECT_EQ(markers_in(tmp.path()), 3);

    // Two markers made within the same second still differ.
    EXPECT_TRUE(guarded_tracked_file(0)->marker_time != guarded_tracked_file(1)->marker_time ||
                guarded_tracked_file(0)->marker_time_ns != guarded_tracked_file(1)->marker_time_ns ||
                strcmp(guarded_tracked_file(0)->marker, guarded_tracked_file(1)->marker) != 0);

    EXPECT_EQ(guarded_stream_close(text), 0);
    EXPECT_EQ(guarded_stream_close(binary), 0);
    EXPECT_EQ(guarded_close(created), 0);
    EXPECT_EQ(guarded_tracked_count(), 0);
    EXPECT_EQ(markers_in(tmp.path()), 0);
    EXPECT_EQ(tmp.read("out.txt"), "ab\r\n----");
    EXPECT_EQ(tmp.read("new.bin"), "xyz");
}

TEST_F(GuardedFiles, MarkerNamesSkipExistingFilesAndNeverRepeat) {
    tmp.write("a.bin", "a");
    int first = guarded_open(at("a.bin").c_str());
    ASSERT_GE(first, 0);
    std::string first_marker = guarded_tracked_file(0)->marker;
    ASSERT_EQ(guarded_close(first), 0);

    // The next number is taken by a file of the user's: it is skipped.
    int next = atoi(first_marker.substr(first_marker.size() - 12, 8).c_str()) + 1;
    char taken[16];
    snprintf(taken, sizeof taken, "%08d.tmp", next);
    tmp.write(taken, "mine");
    int second = guarded_open(at("a.bin").c_str());
    ASSERT_GE(second, 0);
    EXPECT_NE(guarded_tracked_file(0)->marker, first_marker);
    EXPECT_NE(guarded_tracked_file(0)->marker, at(taken));
    ASSERT_EQ(guarded_close(second), 0);
    EXPECT_EQ(tmp.read(taken), "mine");
}

// A swapped disk (the marker there with another time stamp) and a disk without
// the file give the two prompts, and the prompts repeat until the disk is back.
TEST_F(GuardedFiles, WrongDiskPrompts) {
    struct Case {
        const char* what;
        bool remove_file;
        const char* prompt;
    };
    const Case cases[] = {
        {"swapped", false, "Put the SAME DISK as before with "},
        {"missing", true, "Put a disk containing "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        guarded_files_reset();
        // A short path, so that the whole prompt fits in the box.
        tmp.write("card.CRD", "data");
        int handle = guarded_open("card.CRD");
        ASSERT_GE(handle, 0);
        std::string marker = guarded_tracked_file(0)->marker;
        EXPECT_EQ(marker.size(), 12u); // "%08d.tmp" in the current directory
        if (c.remove_file) {
            fs_remove("card.CRD");
            fs_remove(marker.c_str());
        } else {
            restamp(marker, 1000000000);
        }
        char buffer[4];
        std::string prompt = std::string(c.prompt) + "card.CRD in Drive C:";
        // Asked again after each key while the disk is wrong ...
        EXPECT_TRUE(stops_showing([&] { guarded_read(handle, buffer, 4); }, {' ', ' '}, prompt));
        EXPECT_EQ(vconsole_keys_left(), 0u);
        // ... and the read goes on once the right disk is back.
        tmp.write("card.CRD", "data");
        if (!tmp.exists(marker)) tmp.write(marker, "");
        struct timespec times[2] = {
            {guarded_tracked_file(0)->marker_time, guarded_tracked_file(0)->marker_time_ns},
            {guarded_tracked_file(0)->marker_time, guarded_tracked_file(0)->marker_time_ns}};
        ASSERT_EQ(utimensat(AT_FDCWD, marker.c_str(), times, 0), 0);
        FlowResult r = run_flow([&] { EXPECT_EQ(guarded_read(handle, buffer, 4), 4); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        fs_close(handle);
    }
}

// A marker deleted from under the program while its file stays where it was
// (someone cleaned up *.tmp) cannot come back with any disk: it is made again
// and the access goes on without a prompt. A file put in the place of the one
// opened still gets the prompt.
TEST_F(GuardedFiles, DeletedMarkerOfTheSameFileIsMadeAgain) {
    guarded_files_reset();
    tmp.write("card.CRD", "data");
    int handle = guarded_open("card.CRD");
    ASSERT_GE(handle, 0);
    std::string marker = guarded_tracked_file(0)->marker;
    ASSERT_EQ(fs_remove(marker.c_str()), 0);
    char buffer[4];
    FlowResult r = run_flow([&] { EXPECT_EQ(guarded_read(handle, buffer, 4), 4); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_TRUE(tmp.exists(marker));

    // Another file under the same name: the disk was swapped after all.
    ASSERT_EQ(fs_remove(marker.c_str()), 0);
    ASSERT_EQ(fs_rename("card.CRD", "old.CRD"), 0);
    tmp.write("card.CRD", "data");
    clock_advance_ticks(VERIFY_TICKS + 1);
    EXPECT_TRUE(stops_showing([&] { guarded_read(handle, buffer, 4); }, {' '},
                              "Put the SAME DISK as before with card.CRD in Drive C:"));
    fs_close(handle);
    guarded_files_reset();
}

// With the terminal gone (a quit request pending) a wrong disk can never be
// put right: the access ends the program instead of asking for ever, and
// nothing is written.
TEST_F(GuardedFiles, WrongDiskAfterTheTerminalWentEndsTheProgram) {
    guarded_files_reset();
    tmp.write("card.CRD", "data");
    int handle = guarded_open("card.CRD");
    ASSERT_GE(handle, 0);
    ASSERT_EQ(fs_remove(guarded_tracked_file(0)->marker), 0);
    ASSERT_EQ(fs_rename("card.CRD", "old.CRD"), 0);
    tmp.write("card.CRD", "new!");
    platform_request_quit(true);
    alarm(20); // a prompt loop that never ends kills the test program
    FlowResult r = run_flow([&] { guarded_write(handle, "XXXX", 4); }, {});
    alarm(0);
    platform_request_quit(false);
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(guarded_disk_failed());
    EXPECT_EQ(tmp.read("card.CRD"), "new!");
    EXPECT_EQ(tmp.read("old.CRD"), "data");
    guarded_set_disk_failed(false);
    fs_close(handle);
    guarded_files_reset();
}

TEST_F(GuardedFiles, AccessesWithinThreeSecondsVerifyOnce) {
    tmp.write("card.CRD", "0123456789");
    clock_set_ticks(1000);
    int handle = guarded_open(at("card.CRD").c_str());
    ASSERT_GE(handle, 0);
    char buffer[4];
    ASSERT_EQ(guarded_read(handle, buffer, 2), 2); // verified here
    restamp(guarded_tracked_file(0)->marker, 1000000000);

    // Each access inside the interval moves the deadline on.
    for (int i = 0; i < 3; i++) {
        clock_advance_ticks(VERIFY_TICKS - 1);
        FlowResult r = run_flow([&] { EXPECT_EQ(guarded_read(handle, buffer, 2), 2); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
    }
    clock_advance_ticks(VERIFY_TICKS);
    FlowResult r = run_flow([&] { guarded_read(handle, buffer, 2); }, {});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Put the SAME DISK as before with")) << r.screen;
    fs_close(handle);
}

TEST_F(GuardedFiles, AnotherFileIsVerifiedAtOnce) {
    tmp.write("a.bin", "aaaa");
    tmp.write("b.bin", "bbbb");
    clock_set_ticks(50);
    int a = guarded_open(at("a.bin").c_str());
    int b = guarded_open(at("b.bin").c_str());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    char buffer[4];
    ASSERT_EQ(guarded_read(a, buffer, 1), 1);
    ASSERT_EQ(guarded_tracked_file(1)->handle, b);
    restamp(guarded_tracked_file(1)->marker, 1000000000);
    FlowResult r = run_flow([&] { guarded_read(b, buffer, 1); }, {});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Put the SAME DISK as before with " + at("b.bin"))) << r.screen;
    fs_close(a);
    fs_close(b);
}

TEST_F(GuardedFiles, SwitchingBetweenTwoFilesOfOneDiskLooksAtNoMarker) {
    // The card file and its index take turns: the disk was seen a moment ago
    // with the other file's marker, so a switch within the interval is not a
    // reason to look again. Once the file's own interval is over it is.
    tmp.write("a.bin", "aaaaaaaa");
    tmp.write("b.bin", "bbbbbbbb");
    clock_set_ticks(50);
    int a = guarded_open(at("a.bin").c_str());
    int b = guarded_open(at("b.bin").c_str());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    char buffer[4];
    ASSERT_EQ(guarded_read(b, buffer, 1), 1);
    ASSERT_EQ(guarded_read(a, buffer, 1), 1);
    ASSERT_EQ(guarded_tracked_file(1)->handle, b);
    restamp(guarded_tracked_file(1)->marker, 1000000000); // noticed only if looked at
    for (int i = 0; i < 6; i++) {                 // each file again within its interval
        clock_advance_ticks(VERIFY_TICKS / 2 - 1);
        FlowResult r = run_flow([&] { EXPECT_EQ(guarded_read(i % 2 == 0 ? b : a, buffer, 1), 1); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
    }
    clock_advance_ticks(VERIFY_TICKS);
    ASSERT_EQ(guarded_read(a, buffer, 1), 1); // a is verified afresh: its marker is sound
    FlowResult r = run_flow([&] { guarded_read(b, buffer, 1); }, {});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Put the SAME DISK as before with " + at("b.bin"))) << r.screen;
    fs_close(a);
    fs_close(b);
}

TEST_F(GuardedFiles, AFileOnAnotherFileSystemIsLookedAtOnEverySwitch) {
    FsStat shm;
    if (!fs_stat("/dev/shm", &shm)) GTEST_SKIP() << "no /dev/shm";
    FsStat here;
    ASSERT_TRUE(fs_stat(tmp.path().c_str(), &here));
    if (here.device == shm.device) GTEST_SKIP() << "/dev/shm is on the same file system";
    char other[] = "/dev/shm/kinfolio-test-XXXXXX";
    ASSERT_NE(mkdtemp(other), nullptr);
    const std::string c_path = std::string(other) + "/c.bin";
    tmp.write("a.bin", "aaaa");
    int made = fs_create(c_path.c_str());
    ASSERT_GE(made, 0);
    ASSERT_EQ(fs_write(made, "cccc", 4), 4);
    fs_close(made);
    clock_set_ticks(50);
    int a = guarded_open(at("a.bin").c_str());
    int c = guarded_open(c_path.c_str());
    ASSERT_GE(a, 0);
    ASSERT_GE(c, 0);
    char buffer[4];
    ASSERT_EQ(guarded_read(c, buffer, 1), 1);
    ASSERT_EQ(guarded_read(a, buffer, 1), 1);
    restamp(guarded_tracked_file(1)->marker, 1000000000);
    FlowResult r = run_flow([&] { guarded_read(c, buffer, 1); }, {});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Put the SAME DISK as before with")) << r.screen;
    close_windows_left_open();
    guarded_files_reset();
    fs_close(a);
    fs_close(c);
    std::error_code ignored;
    std::filesystem::remove_all(other, ignored);
}

TEST_F(GuardedFiles, PathsLongerThanAnEntryHoldsAreRefused) {
    std::string dir = "d" + std::string(40, 'x');
    tmp.mkdir(dir);
    std::string name = dir + "/" + std::string(30, 'y') + ".bin";
    tmp.write(name, "z");
    ASSERT_GT(at(name).size(), 64u);

    struct Opener {
        const char* what;
        bool (*open)(const char* path);
    };
    const Opener openers[] = {
        {"open", [](const char* p) { return guarded_open(p) >= 0; }},
        {"create", [](const char* p) { return guarded_create(p, FILE_READ_WRITE) >= 0; }},
        {"stream", [](const char* p) { return guarded_stream_open(p, "r") != nullptr; }},
    };
    for (const Opener& o : openers) {
        SCOPED_TRACE(o.what);
        bool opened = true;
        FlowResult r = run_flow([&] { opened = o.open(at(name).c_str()); }, {' '});
        EXPECT_FALSE(opened);
        EXPECT_FALSE(r.keys_ran_out);
        EXPECT_EQ(r.keys_left, 0u); // the message waited for its key
        EXPECT_EQ(guarded_tracked_count(), 0);
        EXPECT_EQ(markers_in(at(dir)), 0);
        EXPECT_EQ(tmp.read(name), "z"); // not truncated by the refused create
    }
    // A path of exactly 64 characters still fits.
    std::string fits = at("") + std::string(64 - at("").size() - 4, 'f') + ".bin";
    ASSERT_EQ(fits.size(), 64u);
    int handle = guarded_create(fits.c_str(), FILE_READ_WRITE);
    ASSERT_GE(handle, 0);
    EXPECT_EQ(guarded_tracked_count(), 1);
    guarded_close(handle);
}

TEST_F(GuardedFiles, SeventhFileWorksUntracked) {
    int handles[MAX_TRACKED_FILES + 1];
    for (int i = 0; i < MAX_TRACKED_FILES; i++) {
        std::string name = "f" + std::to_string(i);
        tmp.write(name, "six");
        handles[i] = guarded_open(at(name).c_str());
        ASSERT_GE(handles[i], 0);
    }
    tmp.write("seventh", "seven");
    // Cut at the message, the open has happened: the handle is the lowest free
    // descriptor, which a probe finds beforehand, and is closed here by hand.
    int probe = fs_open(at("seventh").c_str(), FS_READ_ONLY);
    ASSERT_GE(probe, 0);
    fs_close(probe);
    EXPECT_TRUE(stops_showing([&] { guarded_open(at("seventh").c_str()); }, {},
                              "Internal Error - too many files open"));
    EXPECT_EQ(fs_close(probe), 0);

    FlowResult r = run_flow([&] { handles[MAX_TRACKED_FILES] = guarded_open(at("seventh").c_str()); }, {' '});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_EQ(r.keys_left, 0u);
    int extra = handles[MAX_TRACKED_FILES];
    ASSERT_GE(extra, 0);
    EXPECT_EQ(guarded_tracked_count(), MAX_TRACKED_FILES);
    EXPECT_EQ(markers_in(tmp.path()), MAX_TRACKED_FILES);

    char buffer[8] = {};
    EXPECT_EQ(guarded_read(extra, buffer, 5), 5);
    EXPECT_STREQ(buffer, "seven");
    // Closing one from the middle keeps the others tracked and verifiable.
    EXPECT_EQ(guarded_close(handles[2]), 0);
    EXPECT_EQ(guarded_close(extra), 0);
    EXPECT_EQ(guarded_tracked_count(), MAX_TRACKED_FILES - 1);
    for (int i = 0; i < MAX_TRACKED_FILES; i++) {
        if (i != 2) {
            EXPECT_EQ(guarded_read(handles[i], buffer, 3), 3);
            EXPECT_EQ(guarded_close(handles[i]), 0);
        }
    }
    EXPECT_EQ(guarded_tracked_count(), 0);
    EXPECT_EQ(markers_in(tmp.path()), 0);
}

TEST_F(GuardedFiles, UntrackableFileStillOpens) {
    // No marker can be made beside the file (a directory the program may read
    // but not write): the file works untracked instead of asking for a disk
    // forever.
    tmp.write("a.bin", "abc");
    fs_inject_fault(FS_OP_CREATE, 1, EACCES, false);
    FlowResult r;
    int handle = -1;
    r = run_flow([&] { handle = guarded_open_read_only(at("a.bin").c_str()); }, {});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    ASSERT_GE(handle, 0);
    EXPECT_EQ(guarded_tracked_count(), 0);
    EXPECT_EQ(markers_in(tmp.path()), 0);
    char buffer[4] = {};
    EXPECT_EQ(guarded_read(handle, buffer, 3), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(guarded_close(handle), 0);
}

// Critical errors: the handler of the operating-system services asks at the
// point of failure; Y retries; N then Y gives up, and the program ends.
class GuardedCriticalErrors : public FilesTest {
protected:
    void SetUp() override {
        FilesTest::SetUp();
        install_break_handlers();
        tmp.write("card.CRD", "abcdef");
        handle = guarded_open(at("card.CRD").c_str());
        ASSERT_GE(handle, 0);
    }
    void TearDown() override {
        fs_close(handle);
        FilesTest::TearDown();
    }
    int handle = -1;
};

TEST_F(GuardedCriticalErrors, ReadFaultAsksToRetry) {
    fs_inject_fault(FS_OP_READ, 1, EIO, false);
    char buffer[8] = {};
    FlowResult r = run_flow([&] { guarded_read(handle, buffer, 6); }, {});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_TRUE(screen_contains("Error Reading: Drive C: read fault")) << r.screen;
    EXPECT_TRUE(screen_contains(" Do you want to retry (y/n)? ")) << r.screen;
}

TEST_F(GuardedCriticalErrors, YesRetriesTheRead) {
    fs_inject_fault(FS_OP_READ, 1, EIO, false);
    char buffer[8] = {};
    long got = -2;
    FlowResult r = run_flow([&] { got = guarded_read(handle, buffer, 6); }, {'y'});
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(got, 6);
    EXPECT_STREQ(buffer, "abcdef");
    EXPECT_FALSE(guarded_disk_failed());
}

TEST_F(GuardedCriticalErrors, GivingUpEndsTheProgram) {
    fs_inject_fault(FS_OP_READ, 1, EIO, false);
    char buffer[8] = {};
    FlowResult r = run_flow([&] { guarded_read(handle, buffer, 6); }, {'N', 'Y', ' '});
    EXPECT_TRUE(guarded_disk_failed());
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 1);

    // The program ends with the system's text for the error.
    guarded_set_disk_failed(false);
    fs_inject_fault(FS_OP_READ, 1, EIO, false);
    EXPECT_TRUE(stops_showing([&] { guarded_read(handle, buffer, 6); }, {'N', 'Y'},
                              std::string("Program aborted   ") + fs_error_text(EIO)));
}

TEST_F(GuardedCriticalErrors, NoGuardedCallRunsAfterTheDiskFailed) {
    // The last failing call of the machine names the error shown.
    ASSERT_LT(fs_open(at("missing.CRD").c_str(), FS_READ_ONLY), 0);
    ASSERT_EQ(fs_last_error(), ENOENT);
    guarded_set_disk_failed(true);
    char buffer[8] = {};
    EXPECT_TRUE(stops_showing([&] { guarded_write(handle, "xx", 2); }, {},
                              std::string("Program aborted   ") + fs_error_text(ENOENT)));
    FlowResult r = run_flow([&] { guarded_write(handle, "xx", 2); }, {' '});
    ASSERT_TRUE(r.exited) << r.screen;
    EXPECT_EQ(r.exit_code, 1);
    guarded_set_disk_failed(false);
    EXPECT_EQ(guarded_read(handle, buffer, 6), 6);
    EXPECT_STREQ(buffer, "abcdef"); // nothing was written
}

TEST(FreeMemory, IsWhatIsLeftOfTheBudget) {
    harness_reset();
    mem_set_budget(100000);
    void* block = mem_alloc(30000);
    ASSERT_NE(block, nullptr);
    long with_block = free_memory();
    EXPECT_EQ(with_block, (long)mem_available());
    EXPECT_LE(with_block, 70000);
    mem_free(block);
    EXPECT_GE(free_memory(), with_block + 30000);
}

TEST(DiskFreeSpace, ReportsTheCurrentDirectory) {
    harness_reset();
    fs_set_free_space_override(123456);
    long free_bytes = 0;
    EXPECT_TRUE(status_ok(disk_free_space(session().family, &free_bytes)));
    EXPECT_EQ(free_bytes, 123456);
    fs_set_free_space_override(-1);
}

// With a card file open the figure is that of the data directory, which here
// names nothing the machine can ask about.
TEST_F(GuardedFiles, DiskFreeSpaceAsksTheCardFileDirectory) {
    snprintf(session().family.data_directory, sizeof session().family.data_directory, "%s",
             at("gone/").c_str());
    long free_bytes = -7;
    EXPECT_TRUE(
        status_ok(disk_free_space(session().family, &free_bytes))); // no card file: the current directory
    EXPECT_GT(free_bytes, 0);
    tmp.write("card.CRD", "");
    session().family.card_file_handle = guarded_open(at("card.CRD").c_str());
    ASSERT_GE(session().family.card_file_handle, 0);
    EXPECT_EQ(disk_free_space(session().family, &free_bytes), NOT_DONE);
    tmp.mkdir("gone");
    EXPECT_TRUE(status_ok(disk_free_space(session().family, &free_bytes)));
    guarded_close(session().family.card_file_handle);
    session().family.card_file_handle = -1;
}

} // namespace
