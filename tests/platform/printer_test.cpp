// The printer ports: a spool file named by KINFOLIO_LPTn, a port that cannot be
// opened, and one whose writes fail, as the PC's printer status byte shows them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform.h"
#include "scratch_dir.h"

using namespace kinfolio;

namespace {

constexpr int READY = 0x90;        // selected, not busy
constexpr int CANNOT_OPEN = 0x09;  // time-out, I/O error
constexpr int WRITE_FAILED = 0x08; // I/O error

class PrinterPorts : public ::testing::Test {
protected:
    void TearDown() override {
        lpt_close_all();
        for (const char* name : {"KINFOLIO_LPT1", "KINFOLIO_LPT2", "KINFOLIO_LPT3"}) unsetenv(name);
    }
    ScratchDir dir;
};

TEST_F(PrinterPorts, SpoolFileIsAppendedTo) {
    dir.put("spool.prn", "before|");
    setenv("KINFOLIO_LPT1", dir.file("spool.prn").c_str(), 1);
    EXPECT_EQ(lpt_init(0), READY);
    EXPECT_EQ(lpt_status(0), READY);
    for (uint8_t b : {uint8_t('A'), uint8_t(0x1B), uint8_t(0), uint8_t('\n')})
        EXPECT_EQ(lpt_write(0, b), READY);
    lpt_close_all();
    EXPECT_EQ(dir.get("spool.prn"), std::string("before|A\x1B\0\n", 11));

    // A spool file that is not there yet is made; a second init appends.
    setenv("KINFOLIO_LPT2", dir.file("new.prn").c_str(), 1);
    EXPECT_EQ(lpt_write(1, 'x'), READY);
    EXPECT_EQ(lpt_init(1), READY);
    EXPECT_EQ(lpt_write(1, 'y'), READY);
    lpt_close_all();
    EXPECT_EQ(dir.get("new.prn"), "xy");
}

TEST_F(PrinterPorts, FailuresShowInTheStatusByte) {
    setenv("KINFOLIO_LPT1", dir.file("no/such/dir/spool.prn").c_str(), 1);
    EXPECT_EQ(lpt_init(0), CANNOT_OPEN);
    EXPECT_EQ(lpt_status(0), CANNOT_OPEN);
    EXPECT_EQ(lpt_write(0, 'x'), CANNOT_OPEN);

    // A device that takes no bytes: the write fails and the status says so
    // until the port is set up again.
    setenv("KINFOLIO_LPT3", "/dev/full", 1);
    EXPECT_EQ(lpt_init(2), READY);
    EXPECT_EQ(lpt_write(2, 'x'), WRITE_FAILED);
    EXPECT_EQ(lpt_status(2), WRITE_FAILED);
    EXPECT_EQ(lpt_init(2), READY);

    for (int port : {-1, 3}) EXPECT_EQ(lpt_status(port), CANNOT_OPEN);
}

} // namespace
