// The report list: each number once, in the order added, at most 500.
#include <gtest/gtest.h>

#include <vector>

#include "cards/cards.h"
#include "screen/screen.h"
#include "support/harness.h"

using namespace kinfolio;

// The list belongs to the session's family, which is shared by the tests, so it is emptied both
// before and after each one.
class ReportListTest : public ::testing::Test {
protected:
    void SetUp() override {
        harness_reset();
        screen_init();
        report_list_clear(session().family.report_list);
    }
    void TearDown() override { report_list_clear(session().family.report_list); }

    // Copies only the first count entries, so whatever lies in the array beyond them is not
    // compared.
    static std::vector<int> numbers() {
        return std::vector<int>(session().family.report_list.numbers,
                                session().family.report_list.numbers + session().family.report_list.count);
    }
};

// Adding gives the number's place counted from 1, or 0 when it is refused; finding uses the same
// places, with 0 for a number not in the list.
TEST_F(ReportListTest, AddsInOrderAndRefusesRepeatsAndNonNumbers) {
    EXPECT_EQ(report_list_add(session().family, 7), 1);
    EXPECT_EQ(report_list_add(session().family, 3), 2);
    EXPECT_EQ(report_list_add(session().family, 7), 0);
    EXPECT_EQ(report_list_add(session().family, 0), 0);
    EXPECT_EQ(report_list_add(session().family, -4), 0);
    EXPECT_EQ(report_list_add(session().family, CARD_LIMIT + 1), 0);
    EXPECT_EQ(report_list_add(session().family, 12), 3);
    EXPECT_EQ(numbers(), (std::vector<int>{7, 3, 12}));
    EXPECT_EQ(report_list_find(session().family.report_list, 7), 1);
    EXPECT_EQ(report_list_find(session().family.report_list, 12), 3);
    EXPECT_EQ(report_list_find(session().family.report_list, 5), 0);
}

TEST_F(ReportListTest, RemovingMovesTheLastNumberIntoThePlace) {
    for (int n : {4, 5, 6, 8}) report_list_add(session().family, n);
    report_list_remove(session().family.report_list, 9); // not in the list: nothing changes
    EXPECT_EQ(numbers(), (std::vector<int>{4, 5, 6, 8}));
    // 5 stands in place 2, so the last number, 8, moves there and 6 becomes the last: a removal
    // does not keep the order of adding.
    report_list_remove(session().family.report_list, 5);
    EXPECT_EQ(numbers(), (std::vector<int>{4, 8, 6}));
    report_list_remove(session().family.report_list, 6); // the last one itself
    EXPECT_EQ(numbers(), (std::vector<int>{4, 8}));
    EXPECT_EQ(report_list_find(session().family.report_list, 5), 0);
    // A removed number may be added again; it goes to the end, here place 3 after 4 and 8.
    EXPECT_EQ(report_list_add(session().family, 5), 3);
    report_list_clear(session().family.report_list);
    EXPECT_EQ(session().family.report_list.count, 0);
    EXPECT_EQ(report_list_find(session().family.report_list, 4), 0);
}

TEST_F(ReportListTest, The501stCardIsRefusedWithTheMessage) {
    for (int n = 1; n <= REPORT_LIST_LIMIT; n++)
        ASSERT_EQ(report_list_add(session().family, n), n);
    int result = -1;
    // With no keys to read, the call is still waiting at the message when the flow ends.
    FlowResult r = run_flow([&] { result = report_list_add(session().family, 501); }, {});
    EXPECT_TRUE(r.keys_ran_out);
    EXPECT_NE(r.screen.find("Exceeded maximum number of cards for one report (500)"), std::string::npos)
        << r.screen;
    // The flow before was cut off inside the message, so the level is set back by hand before the
    // next one.
    message_box_level = 0;
    r = run_flow([&] { result = report_list_add(session().family, 501); }, {KEY_ENTER});
    EXPECT_FALSE(r.keys_ran_out);
    // A full list gives 500, not 0, the same value as a successful add to place 500; only the
    // count and the search show that 501 was left out.
    EXPECT_EQ(result, REPORT_LIST_LIMIT);
    EXPECT_EQ(session().family.report_list.count, REPORT_LIST_LIMIT);
    EXPECT_EQ(report_list_find(session().family.report_list, 501), 0);
    // A number already there is not a new card: no message, nothing changes.
    r = run_flow([&] { result = report_list_add(session().family, 250); }, {});
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_EQ(result, 0);
    // Room again after a removal.
    report_list_remove(session().family.report_list, 1);
    // Removing 1 moved 500 into index 0 and left 499 numbers, so 501 takes place 500, which is
    // index 499.
    EXPECT_EQ(report_list_add(session().family, 501), REPORT_LIST_LIMIT);
    EXPECT_EQ(session().family.report_list.numbers[0], 500);
    EXPECT_EQ(session().family.report_list.numbers[REPORT_LIST_LIMIT - 1], 501);
}
