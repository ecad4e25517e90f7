// Reading UTF-8 one byte at a time, as keys arrive from the terminal.
//
// Only well-formed sequences give a character (the table below: no overlong
// forms, no surrogates D800-DFFF, nothing above 10FFFF). Anything else gives
// U+FFFD, the replacement character, once for each broken piece: a byte that
// cannot begin a character, or the bytes of a sequence up to the byte that does
// not fit it. That byte is then read again as the start of the next character,
// so a broken sequence never swallows the key typed after it.
//
//   first byte   second byte   then
//   00..7F       -             -
//   C2..DF       80..BF        -
//   E0           A0..BF        1 x 80..BF
//   E1..EC       80..BF        1 x 80..BF
//   ED           80..9F        1 x 80..BF
//   EE..EF       80..BF        1 x 80..BF
//   F0           90..BF        2 x 80..BF
//   F1..F3       80..BF        2 x 80..BF
//   F4           80..8F        2 x 80..BF
//   80..C1, F5..FF: never a first byte
#include "platform/console_backend.h"

namespace kinfolio {

constexpr uint32_t REPLACEMENT_CHARACTER = 0xFFFD;

// Starts a sequence at its first byte: how many bytes follow, and the range of
// the second. False for a byte that cannot begin one.
static bool begin_sequence(Utf8Decoder* d, uint8_t byte) {
    d->low = 0x80;
    d->high = 0xBF;
    if (byte >= 0xC2 && byte <= 0xDF) {
        d->value = byte & 0x1Fu;
        d->pending = 1;
    } else if (byte >= 0xE0 && byte <= 0xEF) {
        d->value = byte & 0x0Fu;
        d->pending = 2;
        if (byte == 0xE0) d->low = 0xA0;
        if (byte == 0xED) d->high = 0x9F;
    } else if (byte >= 0xF0 && byte <= 0xF4) {
        d->value = byte & 0x07u;
        d->pending = 3;
        if (byte == 0xF0) d->low = 0x90;
        if (byte == 0xF4) d->high = 0x8F;
    } else {
        return false;
    }
    return true;
}

Utf8Step utf8_decode_byte(Utf8Decoder* d, uint8_t byte, uint32_t* out) {
    if (d->pending == 0) {
        if (byte < 0x80) {
            *out = byte;
            return UTF8_CHARACTER;
        }
        if (begin_sequence(d, byte)) return UTF8_MORE;
        *out = REPLACEMENT_CHARACTER;
        return UTF8_CHARACTER;
    }
    if (byte < d->low || byte > d->high) {
        // The sequence ends broken before this byte, which starts afresh.
        *d = Utf8Decoder{};
        *out = REPLACEMENT_CHARACTER;
        return UTF8_BROKEN_BEFORE;
    }
    d->value = (d->value << 6) | (byte & 0x3Fu);
    d->low = 0x80;
    d->high = 0xBF;
    if (--d->pending > 0) return UTF8_MORE;
    *out = d->value;
    *d = Utf8Decoder{};
    return UTF8_CHARACTER;
}

bool utf8_decoder_pending(const Utf8Decoder* d) {
    return d->pending > 0;
}

} // namespace kinfolio
