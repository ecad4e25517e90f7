// A pair that cannot be opened far enough to work with ends the program with
// a message: its card file is closed on the way out, so that no disk marker
// is left beside it.

#include <dirent.h>

#include "files/pair/pair_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

class OpenAbort : public PairTest {
protected:
    // The disk markers ("*.tmp") in the temporary directory.
    std::vector<std::string> markers() const {
        std::vector<std::string> found;
        DIR* dir = opendir(tmp.path().c_str());
        if (dir == nullptr) return found;
        while (dirent* e = readdir(dir)) {
            std::string name = e->d_name;
            if (name.size() > 4 && name.substr(name.size() - 4) == ".tmp") found.push_back(name);
        }
        closedir(dir);
        return found;
    }
};

TEST_F(OpenAbort, AnAbortWhileOpeningLeavesNoMarker) {
    struct Case {
        const char* what;
        std::function<void(OpenAbort*)> damage;
        std::vector<int> keys; // the answers before the abort
        const char* message;
    };
    const Case cases[] = {
        {"key file is a directory",
         [](OpenAbort* t) {
             ASSERT_EQ(fs_remove(t->tmp.file("FAM.KEY").c_str()), 0);
             t->tmp.mkdir("FAM.KEY");
         },
         {KEY_ENTER, KEY_ENTER},
         "Program aborted"},
        {"dictionary of another page size",
         [](OpenAbort* t) { t->patch("FAM.CRD", CRD_HEADER_SIZE, PairTest::le16(512)); },
         {KEY_ENTER},
         "Program aborted   Init Index File - Premature End of file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        create_pair("FAM");
        add_card({"SMITH,John"});
        ASSERT_TRUE(status_ok(file_quietly()));
        close_pair();
        ASSERT_TRUE(markers().empty());
        c.damage(this);

        // The flow stops where the program waits for the last key before it ends.
        int result = -1;
        FlowResult r = open_pair("FAM", c.keys, &result);
        EXPECT_TRUE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(result, -1);
        EXPECT_NE(r.screen.find(c.message), std::string::npos) << r.screen;
        EXPECT_TRUE(markers().empty()) << markers().front();
        EXPECT_LT(session().family.card_file_handle, 0);
        EXPECT_EQ(session().family.key_index.db_mode,
                  0); // an engine half opened would be closed on the way out

        forget_pair();
        fs_remove(tmp.file("FAM.CRD").c_str());
        rmdir(tmp.file("FAM.KEY").c_str());
        fs_remove(tmp.file("FAM.KEY").c_str());
    }
}

} // namespace
