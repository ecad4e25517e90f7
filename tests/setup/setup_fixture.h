// The common ground of the setup tests: the family file ground with the
// screen framed as at the main menu, no pair open, a working directory of its
// own (where kinfolio.cfg is written) and a data directory for family files
// made through the program's own functions.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "print/print.h"
#include "reports/reports.h"
#include "setup/setup.h"
#include "support/family_file.h"
#include "form/form.h"

using namespace kinfolio;

class SetupTest : public FamilyFileTest {
public:
    SetupTest() { ground.place = FAMILY_IN_DATA_DIR; }

    void SetUp() override {
        FamilyFileTest::SetUp();
        show_title_screen();
        print_channel_reset();
        session().in_printer_setup = false;
    }

    void TearDown() override {
        FamilyFileTest::TearDown();
        event_table_default(&session().family.event_table);
        compute_event_layout(session().family);
    }

    // Creates the pair `stem` with the table in memory (the "File is Empty"
    // notice takes one key), marks it open as data_file_ensure_open does and
    // frames the screen again.
    static void create_pair(const char* stem) {
        FamilyFileTest::create_pair(stem);
        if (HasFatalFailure()) return;
        snprintf(session().family.data_file_name, sizeof session().family.data_file_name, "%s", stem);
        screen_init();
        show_title_screen();
    }

    // The event table stored in the header of the card file `stem`.CRD.
    EventTable table_on_disk(const std::string& stem) const {
        std::string bytes = data.read(stem + ".CRD");
        EventTable table = {};
        EXPECT_GE(bytes.size(), size_t(CRD_EVENT_TABLE_AT + EVENT_TABLE_SIZE));
        if (bytes.size() >= size_t(CRD_EVENT_TABLE_AT + EVENT_TABLE_SIZE))
            event_table_decode(reinterpret_cast<const uint8_t*>(bytes.data()) + CRD_EVENT_TABLE_AT, &table);
        return table;
    }

    // A flow that must run to its end with the window stack as it began.
    static FlowResult run_whole(const std::function<void()>& fn, const std::vector<int>& keys) {
        int top = window_top;
        FlowResult r = run_flow(fn, keys);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        EXPECT_EQ(window_top, top);
        return r;
    }

    // Keys that type a text.
    static std::vector<int> typed(const std::string& text) {
        std::vector<int> keys;
        for (char c : text) keys.push_back(static_cast<unsigned char>(c));
        return keys;
    }

    TempDir& data = tmp; // the data and index directory
};
