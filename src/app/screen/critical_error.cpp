// The critical-error questions: when a disk or device call fails, ask whether
// to retry, and let the call fail only after a second confirmation, after which
// the program writes nothing more (the program's handler sets disk_failed).
//
// The handler runs in the middle of a file call, so it draws straight into
// the cells with its own save buffers (also while a message box is up), reads
// keys without the hot keys, and leaves cell_pos and the window stack as it
// found them.
#include "screen/screen.h"

#include <cstring>

namespace kinfolio {

const char DEVICE_ERROR_TEXTS[DEVICE_ERROR_COUNT][21] = {
    "write protected", "unknown unit", "drive not ready",    "unknown command",  "data error (crc)",
    "bad request",     "seek error",   "unknown media type", "sector not found", "printer out of paper",
    "write fault",     "read fault",   "General failure",
};

static const int CONFIRM_LEFT = 21;
static const int CONFIRM_WIDTH = 38;

// Rings the bell and reads keys until Y or N (either case). Returns 0 when the
// program was asked to end meanwhile: nobody is there to answer.
static int read_yes_no() {
    for (;;) {
        sound_bell();
        int key = 0;
        while (key == 0) {
            if (platform_quit_requested()) return 0;
            key = console_poll_key();
            if (key == 0) console_wait_key();
        }
        key = to_upper(key);
        if (key == 'Y' || key == 'N') return key;
    }
}

// Builds the error message: "Error Non-Disk " for a device, else
// "Error Reading: Drive A: " or "Error Writing: ..." and the error's text.
static void build_message(const CriticalErrorInfo* info, char* out, size_t n) {
    if (info->device_error) {
        snprintf(out, n, "Error Non-Disk ");
        return;
    }
    char letter = info->drive >= 0 && info->drive < 26 ? static_cast<char>('A' + info->drive) : '?';
    const char* text = "";
    if (info->error_code >= 0 && info->error_code < DEVICE_ERROR_COUNT)
        text = DEVICE_ERROR_TEXTS[info->error_code];
    snprintf(out, n, "Error %s Drive %c: %s", info->writing ? "Writing:" : "Reading:", letter, text);
}

// Asks the user about a failed disk or device call. Y retries; N asks again
// whether all unsaved changes may be lost: Y there gives the disk up, N retries.
int ask_critical_error(const CriticalErrorInfo* info) {
    uint16_t kept_pos = cell_pos;
    uint8_t* kept_save = save_cursor;
    static uint8_t under[78 * MESSAGE_BOX_HEIGHT * 2];

    char message[100];
    build_message(info, message, sizeof message);
    int width = static_cast<int>(std::strlen(message)) + 2;
    if (width > 78) {
        width = 78;
        message[MESSAGE_BOX_MAX_TEXT] = '\0';
    }
    if (width < 31) width = 31;
    int left = (80 - width) / 2;

    save_rect(left, MESSAGE_BOX_TOP, width, MESSAGE_BOX_HEIGHT, under);
    draw_message_frame(left, MESSAGE_BOX_TOP, width, MESSAGE_BOX_HEIGHT);
    set_cell_pos(left + 1, MESSAGE_BOX_TOP + 1);
    write_text_at(message);
    set_cell_pos((width - 31) / 2 + left + 1, MESSAGE_BOX_TOP + 2);
    write_text_at(" Do you want to retry (y/n)? ");
    int answer = read_yes_no();
    restore_rect(left, MESSAGE_BOX_TOP, width, MESSAGE_BOX_HEIGHT, under);

    // With nobody to answer (the program was asked to end meanwhile) the call
    // fails, so that the program can go on to its orderly exit; the disk is
    // not given up, as only the user gives it up.
    int result = answer == 0 ? FAIL : RETRY;
    if (answer == 'N') {
        save_rect(CONFIRM_LEFT, MESSAGE_BOX_TOP, CONFIRM_WIDTH, MESSAGE_BOX_HEIGHT, under);
        draw_message_frame(CONFIRM_LEFT, MESSAGE_BOX_TOP, CONFIRM_WIDTH, MESSAGE_BOX_HEIGHT);
        set_cell_pos(CONFIRM_LEFT + 1, MESSAGE_BOX_TOP + 1);
        write_text_at(" All unsaved changes will be lost.");
        set_cell_pos(CONFIRM_LEFT + 1, MESSAGE_BOX_TOP + 2);
        write_text_at(" Is this what you really want? Y/N");
        int sure = read_yes_no();
        restore_rect(CONFIRM_LEFT, MESSAGE_BOX_TOP, CONFIRM_WIDTH, MESSAGE_BOX_HEIGHT, under);
        result = sure == 'N' ? RETRY : sure == 'Y' ? GIVE_UP : FAIL;
    }

    cell_pos = kept_pos;
    save_cursor = kept_save;
    return result;
}

} // namespace kinfolio
