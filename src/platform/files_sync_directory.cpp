// Making a directory's entries durable: a file created, removed or renamed is
// only sure to be (or not to be) there after a power cut once the directory
// that names it has been synced.
#include <cerrno>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "platform/files_internal.h"

namespace kinfolio {

int fs_sync_directory(const char* file_path) {
    fs_tear_before_sync(-1);
    fs_count_write();
    int error = 0;
    bool short_io = false;
    if (fs_fault_take(FS_OP_SYNC, &error, &short_io) && !short_io) {
        fs_set_last_error(error);
        return -1;
    }
    std::string directory = file_path == nullptr ? "" : file_path;
    size_t slash = directory.find_last_of('/');
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : directory.substr(0, slash);
    int fd = open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        fs_set_last_error(errno);
        return -1;
    }
    int done;
    do { done = fsync(fd); } while (done != 0 && errno == EINTR);
    // A file system that cannot sync a directory has nothing more to do.
    int failed = done == 0 || errno == EINVAL ? 0 : errno;
    close(fd);
    if (failed != 0) {
        fs_set_last_error(failed);
        return -1;
    }
    return 0;
}

} // namespace kinfolio
