// Advisory whole-file locks over flock: one program writes a family file at a
// time. flock ties the lock to the open file description, so closing another
// handle of the same file elsewhere in the program never drops it (as a
// record lock would), and the system takes it away with a program that ends
// or is killed.
#include <cerrno>

#include <sys/file.h>

#include "platform/files_internal.h"

namespace kinfolio {

// Takes the lock of kind `how` without waiting.
static int take_lock(int handle, int how) {
    for (;;) {
        if (flock(handle, how | LOCK_NB) == 0) return 0;
        if (errno == EINTR) continue;
        fs_set_last_error(errno);
        return -1;
    }
}

int fs_lock_exclusive(int handle) {
    return take_lock(handle, LOCK_EX);
}

int fs_lock_shared(int handle) {
    return take_lock(handle, LOCK_SH);
}

void fs_unlock(int handle) {
    flock(handle, LOCK_UN);
}

bool fs_lock_conflict(int error) {
    return error == EWOULDBLOCK || error == EAGAIN;
}

} // namespace kinfolio
