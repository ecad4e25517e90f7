// A family file in a folder that cannot be written: the sample family is put
// behind a read-only bind mount (as a CD or a read-only share would hold it),
// looked at, its changes refused, and left byte for byte as it was. Without
// root (no mount) the folder's write permission is taken away instead.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/e2e_keys.h"
#include "support/harness.h"

namespace {

std::string sample_bytes(const std::string& ext) {
    std::ifstream in(build_dir() + "/sample/SAMPLE" + ext, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// `view` shows the files of `source` read-only for as long as it lives.
struct ReadOnlyFolder {
    TempDir source;
    TempDir view;
    bool mounted = false;
    bool ready = false;

    // Call once the source holds its files.
    void seal() {
        if (geteuid() == 0) {
            std::string s = shell_quote(source.path());
            std::string v = shell_quote(view.path());
            mounted = std::system(("mount --bind " + s + " " + v + " 2>/dev/null").c_str()) == 0;
            if (mounted && std::system(("mount -o remount,bind,ro " + v + " 2>/dev/null").c_str()) != 0) {
                unseal();
                return;
            }
            ready = mounted && access(view.path().c_str(), W_OK) != 0;
        } else {
            chmod(source.path().c_str(), 0555);
            ready = access(source.path().c_str(), W_OK) != 0;
        }
    }
    const TempDir& folder() const { return mounted ? view : source; }
    void unseal() {
        if (mounted) std::system(("umount -l " + shell_quote(view.path())).c_str());
        mounted = false;
        chmod(source.path().c_str(), 0755);
    }
    ~ReadOnlyFolder() { unseal(); }
};

// Everything in the folder, by name: what must be left exactly as it was.
std::string folder_listing(const TempDir& dir) {
    std::string out;
    for (const char* name : {"SAMPLE.CRD", "SAMPLE.KEY", "SAMPLE.CRJ"})
        out += std::string(name) + (dir.exists(name) ? ":" + dir.read(name) : ":none") + "\n";
    return out;
}

TEST(ReadOnlyFamilyFile, IsShownAndSearchedAndEveryChangeIsRefused) {
    ReadOnlyFolder ro;
    ro.source.write("SAMPLE.CRD", sample_bytes(".CRD"));
    ro.source.write("SAMPLE.KEY", sample_bytes(".KEY"));
    const std::string before = folder_listing(ro.source);
    ro.seal();
    if (!ro.ready) GTEST_SKIP() << "no way to make a folder read-only here";

    Tmux tmux;
    ASSERT_TRUE(e2e_start(tmux, ro.folder(), "SAMPLE"));
    ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "SAMPLE is read-only - changes cannot be saved"));
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "F10 - Search by place and date"));
    EXPECT_EQ(tmux.capture().find("write protected"), std::string::npos) << tmux.capture();

    // A card is found by name and shown; its form refuses to change it.
    ASSERT_TRUE(e2e_press(tmux, {"F5"}, "Name to look for:"));
    ASSERT_TRUE(e2e_type(tmux, "Hollenbeck", {"Enter"}, "Card by full name"));
    ASSERT_TRUE(e2e_wait(tmux, e2e_list_entry("Hollenbeck,Ada Mae", 7, "In File")));
    ASSERT_TRUE(e2e_press(tmux, {"Enter"}, "Card 0007 Sex:F  Occup: Milliner"));
    ASSERT_TRUE(e2e_wait(tmux, "SAMPLE is read-only - changes cannot be saved"));
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "F3 - Create a new card"));

    // A new card is refused before anything is asked.
    ASSERT_TRUE(e2e_press(tmux, {"F3"}, "SAMPLE is read-only - changes cannot be saved"));
    EXPECT_EQ(tmux.capture().find("Enter Surname"), std::string::npos) << tmux.capture();
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "F3 - Create a new card"));

    // Save Changes and Delete a Card say the same.
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "ESC - Exit Program"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "F2-Save Changes"));
    ASSERT_TRUE(e2e_press(tmux, {"F2"}, "SAMPLE is read-only - changes cannot be saved"));
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "F4-Delete a Card"));
    ASSERT_TRUE(e2e_press(tmux, {"F4"}, "SAMPLE is read-only - changes cannot be saved"));
    ASSERT_TRUE(e2e_press(tmux, {"Space"}, "F4-Delete a Card"));
    ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "ESC - Exit Program"));
    tmux.send_keys({"Escape"});
    EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();

    ro.unseal();
    EXPECT_EQ(folder_listing(ro.source), before);
    EXPECT_FALSE(ro.source.exists("00000000.tmp"));
}

// A pair that could only be opened by writing to it is not opened, and the
// message names the reason.
TEST(ReadOnlyFamilyFile, ThatNeedsRepairIsNotOpenedAndSaysWhy) {
    struct Case {
        const char* what;
        bool journal;        // an unfinished save lies beside the pair
        size_t key_length;   // the key file cut to this many bytes (0 = whole)
        const char* message;
    };
    const Case cases[] = {
        {"unfinished save", true, 0, "SAMPLE has an unfinished save to put back but is read-only - not opened"},
        {"damaged index", false, 1024, "Index of SAMPLE must be rebuilt but SAMPLE is read-only - not opened"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReadOnlyFolder ro;
        std::string key = sample_bytes(".KEY");
        if (c.key_length != 0) key.resize(c.key_length);
        ro.source.write("SAMPLE.CRD", sample_bytes(".CRD"));
        ro.source.write("SAMPLE.KEY", key);
        if (c.journal) ro.source.write("SAMPLE.CRJ", "an unfinished save");
        const std::string before = folder_listing(ro.source);
        ro.seal();
        if (!ro.ready) GTEST_SKIP() << "no way to make a folder read-only here";

        Tmux tmux;
        ASSERT_TRUE(e2e_start(tmux, ro.folder(), "SAMPLE"));
        ASSERT_TRUE(e2e_wait(tmux, "F5 - Utilities"));
        ASSERT_TRUE(e2e_press(tmux, {"F2"}, c.message));
        ASSERT_TRUE(e2e_press(tmux, {"Space"}, "KINFOLIO Data Files"));
        ASSERT_TRUE(e2e_press(tmux, {"Escape"}, "ESC - Exit Program"));
        tmux.send_keys({"Escape"});
        EXPECT_EQ(tmux.exit_code(), 0) << tmux.capture();
        ro.unseal();
        EXPECT_EQ(folder_listing(ro.source), before);
    }
}

} // namespace
