// Feeds arbitrary bytes to the UTF-8 reader of typed text, byte by byte as the
// terminal gives them, and checks every character it reports: a character is
// exactly the UTF-8 encoding of the bytes it took (never a surrogate, never
// above 10FFFF, never an overlong form), a broken piece is reported as U+FFFD
// and is no whole encoding, a byte given again starts afresh and is taken the
// second time, and no byte is left over. Each character then maps to a key
// code (its code page byte, or the refusal code).

#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/console_backend.h"

using namespace kinfolio;

namespace {

// The UTF-8 encoding of a Unicode scalar value.
std::vector<uint8_t> encode(uint32_t c) {
    std::vector<uint8_t> out;
    if (c < 0x80) {
        out.push_back(static_cast<uint8_t>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<uint8_t>(0xC0 | (c >> 6)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<uint8_t>(0xE0 | (c >> 12)));
        out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<uint8_t>(0xF0 | (c >> 18)));
        out.push_back(static_cast<uint8_t>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<uint8_t>(0x80 | (c & 0x3F)));
    }
    return out;
}

// True when the bytes are one whole, well-formed encoding of a character.
bool whole_encoding(const uint8_t* bytes, size_t n) {
    if (n == 0 || n > 4) return false;
    uint32_t c = 0;
    if (n == 1) return bytes[0] < 0x80;
    int lead_bits = n == 2 ? 0x1F : n == 3 ? 0x0F : 0x07;
    c = bytes[0] & static_cast<uint32_t>(lead_bits);
    for (size_t i = 1; i < n; i++) {
        if ((bytes[i] & 0xC0) != 0x80) return false;
        c = (c << 6) | (bytes[i] & 0x3Fu);
    }
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    return encode(c) == std::vector<uint8_t>(bytes, bytes + n);
}

void check(bool fact) {
    if (!fact) __builtin_trap();
}

} // namespace

// The length of the whole encoding that begins at data[start], or 0.
size_t whole_at(const uint8_t* data, size_t size, size_t start) {
    for (size_t n = 1; n <= 4 && start + n <= size; n++)
        if (whole_encoding(data + start, n)) return n;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Utf8Decoder decoder = {};
    size_t start = 0; // the first byte of the character being read
    size_t i = 0;
    bool again = false; // data[i] is given a second time
    while (i < size) {
        uint32_t ch = 0;
        Utf8Step step = utf8_decode_byte(&decoder, data[i], &ch);
        if (step == UTF8_MORE) {
            check(utf8_decoder_pending(&decoder) && i - start < 3);
            i++;
            again = false;
            continue;
        }
        check(!utf8_decoder_pending(&decoder));
        check(ch <= 0x10FFFF && !(ch >= 0xD800 && ch <= 0xDFFF));
        // A whole encoding at the start is read as its character, nothing else.
        size_t whole = whole_at(data, size, start);
        size_t end = step == UTF8_BROKEN_BEFORE ? i : i + 1; // the bytes this character took
        check(end > start);
        if (whole > 0) {
            check(end - start == whole && encode(ch) == std::vector<uint8_t>(data + start, data + end));
        } else {
            check(ch == 0xFFFD);
        }
        if (step == UTF8_BROKEN_BEFORE) {
            check(!again); // a byte given again is taken by the fresh start
            again = true;
        } else {
            again = false;
            i++;
        }
        int code = terminal_key_code(false, ch, 127);
        check(code >= 0 && code <= CONSOLE_KEY_NO_CHARACTER);
        start = end;
    }
    // What is left is the begun character the next byte would complete or break.
    check(utf8_decoder_pending(&decoder) == (start < size));
    return 0;
}
