// The hooks without an application to install them: what a tool or a fuzz
// target that installs none gets from the lower layers.
#include <gtest/gtest.h>

#include "platform/hooks.h"
#include "platform/platform.h"
#include "screen/screen.h"
#include "shell/shell.h"
#include "support/harness.h"

using namespace kinfolio;

namespace {

TEST(Hooks, WithoutAnApplicationANoticeIsDroppedAndAFatalErrorEndsWithCodeOne) {
    harness_reset();
    set_fatal_error_hook(nullptr);
    set_notice_hook(nullptr);
    FlowResult r = run_flow(
        [] {
            notice("nobody reads %d", 1);
            fatal_error("the end");
        },
        {});
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.screen.find("nobody reads"), std::string::npos) << r.screen;
    install_program_hooks(session());
}

TEST(Hooks, TheProgramsNoticeIsItsMessageBox) {
    harness_reset();
    screen_init();
    std::vector<std::string> screens;
    FlowResult r =
        run_flow_watching([] { notice("Data base error - %s", "page fault"); }, {KEY_ESC}, &screens);
    EXPECT_FALSE(r.keys_ran_out);
    EXPECT_TRUE(any_screen_shows(screens, "Data base error - page fault")) << r.screen;
    EXPECT_TRUE(any_screen_shows(screens, "--Press any key to continue--")) << r.screen;
}

} // namespace
