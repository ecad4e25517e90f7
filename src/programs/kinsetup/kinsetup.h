// kinsetup: the configuration setup utility, run once after installation. It
// asks three questions on the console (colour monitor, printer, disk drives),
// writes kinfolio.cfg in the current directory and ends with an exit code that
// tells an installation batch file which disk configuration was chosen.
#pragma once

#include <cstdint>

#include "files/configuration.h"

namespace kinfolio {

// ---------------------------------------------------------------------------
// kinsetup.cpp

// Exit codes.
constexpr int KINSETUP_DECLINED = 0; // the user would not proceed; nothing written
constexpr int KINSETUP_ONE_FLOPPY = 1;
constexpr int KINSETUP_TWO_FLOPPIES = 2;
constexpr int KINSETUP_HARD_DISK = 3;

// Runs the whole dialogue on the open console and returns the exit code.
int kinsetup_run();

// Writes `config` and the colours now in use to kinfolio.cfg in the current directory,
// field by field in file order, stopping at the first short write. Failures are
// told on the console; there is no retry.
void kinsetup_write_config(const Configuration& config);

} // namespace kinfolio
