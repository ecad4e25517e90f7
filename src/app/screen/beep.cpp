// Tones: the attention and refusal sounds.
#include "screen/screen.h"

namespace kinfolio {

// Sounds a tone of `frequency` Hz for about three clock ticks. The machine
// plays it without holding the program up.
void beep(int frequency) {
    console_tone(frequency, TONE_MS);
}

// Rings the bell.
void sound_bell() {
    console_tone(BELL_TONE, BELL_MS);
}

} // namespace kinfolio
