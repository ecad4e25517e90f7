// The process layer: the exit path, the test hook in its place, and the quit
// flag raised by SIGHUP and SIGTERM while Ctrl+C's and Ctrl+\'s signals are
// ignored.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "platform/console_backend.h"

using namespace kinfolio;

static int hooked_code = -1;
static void returning_hook(int code) {
    hooked_code = code;
}

TEST(ProcessExitDeathTest, EndsTheProcessWithTheCode) {
    platform_set_exit_hook(nullptr);
    EXPECT_EXIT(platform_exit(3), ::testing::ExitedWithCode(3), "");
    EXPECT_EXIT(platform_exit(0), ::testing::ExitedWithCode(0), "");
}

TEST(ProcessExitDeathTest, AHookThatComesBackAbortsRatherThanRunOn) {
    EXPECT_EXIT(
        {
            platform_set_exit_hook(returning_hook);
            platform_exit(5);
        },
        ::testing::KilledBySignal(SIGABRT), "");
}

// Saves and restores the dispositions the test changes.
class QuitSignals : public ::testing::Test {
protected:
    static constexpr int SIGNALS[] = {SIGHUP, SIGTERM, SIGINT, SIGQUIT};
    struct sigaction saved[4];
    void SetUp() override {
        for (int i = 0; i < 4; i++) sigaction(SIGNALS[i], nullptr, &saved[i]);
        platform_request_quit(false);
        process_install_signal_handlers();
    }
    void TearDown() override {
        for (int i = 0; i < 4; i++) sigaction(SIGNALS[i], &saved[i], nullptr);
        platform_request_quit(false);
    }
};

TEST_F(QuitSignals, HangupAndTerminateRaiseTheFlag) {
    for (int signal_number : {SIGHUP, SIGTERM}) {
        platform_request_quit(false);
        EXPECT_FALSE(platform_quit_requested());
        raise(signal_number);
        EXPECT_TRUE(platform_quit_requested()) << strsignal(signal_number);
    }
}

TEST_F(QuitSignals, InterruptAndQuitAreIgnored) {
    raise(SIGINT);
    raise(SIGQUIT);
    EXPECT_FALSE(platform_quit_requested()); // and the process is still here
}
