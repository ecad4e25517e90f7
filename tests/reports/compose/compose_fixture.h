// The ground of the report composition tests: the family file "FAM" open in
// the temporary working directory (filed quietly), no report in memory, the
// report date not yet asked, a fixed report date, and lpt1: spooled into a
// file of that directory.
#pragma once

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "charts/charts.h"
#include "form/form.h"
#include "reports/reports.h"
#include "support/family_file.h"

using namespace kinfolio;

class ComposeTest : public FamilyFileTest {
protected:
    ComposeTest() { ground = quiet_pair_ground(FAMILY_IN_WORKING_DIR); }

    void SetUp() override {
        FamilyFileTest::SetUp();
        report_free(session());
        std::strcpy(today_text, "15 Mar 2024");
        std::strcpy(session().family.data_file_name, "FAM");
        print_channel_reset();
        lpt_close_all();
        setenv("KINFOLIO_LPT1", tmp.file("lpt1.prn").c_str(), 1);
    }

    void TearDown() override {
        report_free(session());
        chart_list_free(&session().chart.continuation_list);
        chart_list_free(&session().chart.printed_list);
        report_list_clear(session().family.report_list);
        lpt_close_all();
        unsetenv("KINFOLIO_LPT1");
        print_channel_reset();
        FamilyFileTest::TearDown();
    }

    // Reads the text as a report file into a new report, as loading does
    // after the file is open; the reader is left for inspection.
    ReportFileReader read_text(const std::string& text) {
        report_free(session());
        EXPECT_TRUE(report_ensure(session()));
        tmp.write("read.rpd", text);
        FsStream* stream = fs_stream_open(tmp.file("read.rpd").c_str(), "r");
        EXPECT_NE(stream, nullptr);
        ReportFileReader reader;
        report_file_start(&reader);
        if (stream != nullptr) {
            report_file_read(session(), &reader, stream);
            fs_stream_close(stream);
        }
        return reader;
    }

    // Runs fn with the keys, keeping the screen before each key; expects every
    // key read and fn ended by itself.
    FlowResult run_watching(const std::function<void()>& fn, const std::vector<int>& keys) {
        screens.clear();
        vconsole_clear_keys();
        FlowResult r = run_flow_watching(fn, keys, &screens);
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        EXPECT_EQ(r.keys_left, 0u) << r.screen;
        return r;
    }

    // Both halves of a parent and child link.
    static void parent_of(DeskEntry* child, DeskEntry* parent) {
        append_link(child, PARENTS, card_number(&parent->card));
        append_link(parent, CHILDREN, card_number(&child->card));
    }
    // The summary of a card as the report keeps its subject.
    static CardSummary subject_of(const DeskEntry* entry) {
        CardSummary summary = {};
        FlowResult r = run_flow(
            [&] { EXPECT_EQ(card_summary(session().family, card_number(&entry->card), &summary), 1); }, {});
        EXPECT_FALSE(r.keys_ran_out) << r.screen;
        return summary;
    }

    // What reached the printer so far.
    std::string spooled() {
        lpt_close_all();
        return tmp.read("lpt1.prn");
    }

    static size_t count_of(const std::string& text, const std::string& part) {
        size_t n = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
        return n;
    }

    bool seen(const std::string& text) const { return any_screen_shows(screens, text); }

    // A text of the program's characters as the screen dump shows it (UTF-8).
    static std::string shown(const char* text) {
        std::string out;
        for (const char* p = text; *p; p++) cp437_append_utf8(uint8_t(*p), &out);
        return out;
    }
    // The bottom row and the top row of a screen dump.
    static std::string bottom_row(const std::string& screen) { return screen.substr(screen.rfind('\n') + 1); }
    static std::string top_row(const std::string& screen) { return screen.substr(0, screen.find('\n')); }

    std::vector<std::string> screens;
};
