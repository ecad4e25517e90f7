// The result of an operation of the core: ok, or an outcome code with the text
// a caller may show. One type for every layer from the platform up, in place of
// "1 or 0", "0 or -9xx", nullptr and a bool with a reason buffer: the caller
// tests the code and decides whether and how the message reaches a person.
//
// Codes: 0 is ok. Positive codes are outcomes that are not failures (the index
// engine's "not found", "duplicate", "no current key"); negative codes are
// errors (the engine's -1 .. -1000, and the codes of the layers above). A
// status made from a code alone carries no message; an ok status never does.
#pragma once

#include <string>
#include <utility>

namespace kinfolio {

class [[nodiscard]] Status {
public:
    // An ok status.
    Status() = default;

    // A status with a code and (optionally) the message a caller may show.
    explicit Status(int code, std::string message = std::string())
        : code_(code), message_(code == 0 ? std::string() : std::move(message)) {}

    static Status ok() { return Status(); }
    static Status error(int code, std::string message) { return Status(code, std::move(message)); }

    // True for code 0.
    bool is_ok() const { return code_ == 0; }
    // True for a negative code (a failure, not an outcome such as "not found").
    bool is_error() const { return code_ < 0; }
    int code() const { return code_; }
    // The text to show; "" when the status carries none.
    const std::string& message() const { return message_; }

    bool operator==(int code) const { return code_ == code; }
    bool operator!=(int code) const { return code_ != code; }

private:
    int code_ = 0;
    std::string message_;
};

} // namespace kinfolio
