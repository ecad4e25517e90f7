// Torn writes for the power-cut trials: at a chosen write or sync call the
// program ends with SIGKILL as a power cut would end it, with the disk left as
// a power cut may leave it: the write in flight only begun (a prefix), or
// whole but for one sector, or every write since a file's last sync lost (the
// disk had not taken them from its cache yet).
//
// Writes are logged only while a tear point is set: the old bytes of each
// write since the file's last sync, so that they can be put back.
#include <cerrno>
#include <csignal>
#include <algorithm>
#include <map>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/files_internal.h"

namespace kinfolio {

namespace {

constexpr size_t SECTOR_SIZE = 512;

// What a write since the last sync replaced.
struct Unsynced {
    long position;
    long size_before;         // the file's size before the write
    std::vector<uint8_t> old; // the bytes it wrote over (within the old size)
};

// The tear point of a power-cut trial. One per process: the trial ends the
// whole program, whichever file the call that tears is made on.
struct TearPoint {
    long at = 0; // the call number that tears, 0 = none
    FsTear how = FS_TEAR_NONE;
    std::map<int, std::vector<Unsynced>> unsynced; // by descriptor
};
TearPoint tear;

// Puts back every write since each file's last sync, the latest first.
void lose_unsynced() {
    for (auto& [fd, writes] : tear.unsynced) {
        for (auto it = writes.rbegin(); it != writes.rend(); ++it) {
            if (!it->old.empty()) {
                ssize_t put = pwrite(fd, it->old.data(), it->old.size(), it->position);
                (void)put;
            }
            if (ftruncate(fd, it->size_before) != 0) continue;
        }
    }
}

} // namespace

void fs_set_tear_point(long nth, FsTear how) {
    tear.at = nth > 0 && how != FS_TEAR_NONE ? fs_write_count() + nth : 0;
    tear.how = how;
    tear.unsynced.clear();
}

void fs_tear_before_write(int fd, const void* buffer, size_t n, long position) {
    if (tear.at == 0) return;
    long at = position >= 0 ? position : long(lseek(fd, 0, SEEK_CUR));
    struct stat st;
    if (at < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return;
    if (fs_write_count() + 1 == tear.at) {
        const uint8_t* bytes = static_cast<const uint8_t*>(buffer);
        if (tear.how == FS_TEAR_PREFIX) {
            ssize_t put = pwrite(fd, bytes, n / 2, at);
            (void)put;
        } else if (tear.how == FS_TEAR_SECTOR) {
            // Whole but for one sector in its middle (the only one of a short write).
            size_t lost = (n / 2) / SECTOR_SIZE * SECTOR_SIZE;
            size_t lost_end = std::min(n, lost + SECTOR_SIZE);
            if (lost > 0) {
                ssize_t put = pwrite(fd, bytes, lost, at);
                (void)put;
            }
            if (lost_end < n) {
                ssize_t put = pwrite(fd, bytes + lost_end, n - lost_end, at + long(lost_end));
                (void)put;
            }
        } else if (tear.how == FS_TEAR_UNSYNCED) {
            lose_unsynced();
        }
        raise(SIGKILL);
    }
    if (tear.how != FS_TEAR_UNSYNCED) return;
    Unsynced write{at, long(st.st_size), {}};
    long old_end = std::min(at + long(n), long(st.st_size));
    if (old_end > at) {
        write.old.resize(size_t(old_end - at));
        ssize_t got = pread(fd, write.old.data(), write.old.size(), at);
        write.old.resize(got > 0 ? size_t(got) : 0);
    }
    tear.unsynced[fd].push_back(std::move(write));
}

void fs_tear_before_sync(int) {
    if (tear.at == 0) return;
    if (fs_write_count() + 1 == tear.at) {
        if (tear.how == FS_TEAR_UNSYNCED) lose_unsynced();
        raise(SIGKILL);
    }
}

void fs_tear_after_sync(int fd) {
    if (tear.at != 0) tear.unsynced.erase(fd);
}

} // namespace kinfolio
