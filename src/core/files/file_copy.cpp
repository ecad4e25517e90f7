// Copying a whole file, for the backups kept before a family file is changed
// in a way the user may want to take back.
#include "files/files.h"

#include "platform/platform.h"

namespace kinfolio {

bool file_copy(const char* from, const char* to, bool durable) {
    int in = fs_open(from, FS_READ_ONLY);
    if (in < 0) return false;
    int out = fs_create(to);
    bool ok = out >= 0;
    uint8_t buffer[8192];
    while (ok) {
        long got = fs_read(in, buffer, sizeof buffer);
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        ok = fs_write(out, buffer, size_t(got)) == got;
    }
    fs_close(in);
    if (ok && durable && fs_sync(out) != 0) ok = false;
    if (out >= 0 && fs_close(out) != 0) ok = false;
    return ok;
}

} // namespace kinfolio
