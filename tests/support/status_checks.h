// Assertions on a Status: a failure shows the status' code and message.
#pragma once

#include <gtest/gtest.h>

#include <ostream>

#include "platform/status.h"

namespace kinfolio {

// How gtest shows a status in a failed comparison.
inline void PrintTo(const Status& status, std::ostream* out) {
    *out << "status " << status.code();
    if (!status.message().empty()) *out << " (" << status.message() << ")";
}

// Success when the status is ok; otherwise a failure naming its code and message.
inline ::testing::AssertionResult status_ok(const Status& status) {
    if (status.is_ok()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "status " << status.code() << ": " << status.message();
}

} // namespace kinfolio
