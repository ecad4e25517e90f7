// A disk too full for the key file: the index rebuilt on opening cannot grow.
// The failure is told once, the pair opens, and the next opening with room
// rebuilds the whole index.

#include <csignal>
#include <sys/resource.h>

#include "files/pair/pair_fixture.h"
#include "form/form.h"
#include "support/status_checks.h"

using namespace kinfolio;

namespace {

class FullDisk : public PairTest {
protected:
    // Files beyond `bytes` cannot grow (as on a full disk: the write comes back short).
    void limit_file_size(rlim_t bytes) {
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &kept), 0);
        previous_signal = signal(SIGXFSZ, SIG_IGN);
        struct rlimit limit = kept;
        limit.rlim_cur = bytes;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        limited = true;
    }
    void lift_limit() {
        if (!limited) return;
        setrlimit(RLIMIT_FSIZE, &kept);
        signal(SIGXFSZ, previous_signal);
        limited = false;
    }
    void TearDown() override {
        lift_limit();
        PairTest::TearDown();
    }

    struct rlimit kept {};
    void (*previous_signal)(int) = SIG_DFL;
    bool limited = false;
};

TEST_F(FullDisk, IndexThatCannotGrowIsReportedOnceAndRebuiltLater) {
    constexpr int CARDS = 150;
    create_pair("FAM");
    for (int i = 1; i <= CARDS; i++) {
        add_card({"SURNAME" + std::to_string(i) + ",Given", "OTHER" + std::to_string(i) + ",Name"});
        if (i % 50 == 0) {
            ASSERT_TRUE(status_ok(file_quietly()));
            desk_clear(session().family);
        }
    }
    close_pair();
    const std::string cards = tmp.read("FAM.CRD");
    patch("FAM.KEY", 16, std::string(4, '\x7F')); // another stamp: the index is rebuilt

    limit_file_size(8 * 1024); // the card file is larger, but is not written on opening
    int opened = 0;
    const std::vector<int> keys(400, KEY_ENTER);
    FlowResult r = open_pair("FAM", keys, &opened);
    lift_limit();
    EXPECT_EQ(opened, 1) << r.screen;
    EXPECT_FALSE(r.keys_ran_out) << r.screen;
    // One "Data base error" box and one " INDEX FULL" box, not two for every
    // insert that needed a new page.
    EXPECT_EQ(keys.size() - r.keys_left, 2u) << r.screen;
    close_pair();
    EXPECT_EQ(tmp.read("FAM.CRD").substr(610), cards.substr(610)); // no card touched

    r = open_pair("FAM", {KEY_ENTER, KEY_ENTER}, &opened);
    ASSERT_EQ(opened, 1) << r.screen;
    EXPECT_EQ(index_walk(NAME_KEY).size(), size_t(2 * CARDS));
    EXPECT_EQ(index_walk(FIRST_NAME_KEY).size(), size_t(2 * CARDS));
}

} // namespace
