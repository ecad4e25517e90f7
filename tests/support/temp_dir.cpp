// Fresh temporary directories for tests, made with mkdtemp under $TMPDIR (or
// /tmp) and removed with everything in them when the TempDir goes away, or at
// the latest when the process that made it exits.

#include "support/harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <unistd.h>

namespace {

// The directories of live TempDirs, with the process that made them. A process
// that ends through exit() (a death test's child, a program's exit path) runs
// no destructors; the exit handler removes what that process made, and never
// what a parent it was forked from made.
struct LiveDir {
    std::string path;
    pid_t owner;
};
std::vector<LiveDir>* live_dirs = nullptr;

void remove_live_dirs_at_exit() {
    if (live_dirs == nullptr) return;
    for (const LiveDir& dir : *live_dirs) {
        if (dir.owner != getpid()) continue;
        std::error_code ignored;
        std::filesystem::remove_all(dir.path, ignored);
    }
}

void register_live_dir(const std::string& path) {
    if (live_dirs == nullptr) {
        live_dirs = new std::vector<LiveDir>();
        std::atexit(remove_live_dirs_at_exit);
    }
    live_dirs->push_back({path, getpid()});
}

void forget_live_dir(const std::string& path) {
    if (live_dirs == nullptr) return;
    for (size_t i = 0; i < live_dirs->size(); ++i) {
        if ((*live_dirs)[i].path == path) {
            live_dirs->erase(live_dirs->begin() + static_cast<long>(i));
            return;
        }
    }
}

std::string make_temp_dir(const char* prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/" + prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort(); // no test can run without one
    return std::string(buffer.data());
}

} // namespace

TempDir::TempDir() : dir(make_temp_dir("kinfolio-test-")) {
    register_live_dir(dir);
}

TempDir::~TempDir() {
    forget_live_dir(dir);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string TempDir::file(const std::string& name) const {
    return dir + "/" + name;
}

void TempDir::write(const std::string& name, const std::string& bytes) const {
    std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string TempDir::read(const std::string& name) const {
    std::ifstream in(file(name), std::ios::binary);
    if (!in) return "";
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool TempDir::exists(const std::string& name) const {
    std::error_code ignored;
    return std::filesystem::exists(file(name), ignored);
}

void TempDir::mkdir(const std::string& name) const {
    std::error_code ignored;
    std::filesystem::create_directories(file(name), ignored);
}

// Used by tmux.cpp for its private directory.
std::string harness_make_temp_dir(const char* prefix) {
    return make_temp_dir(prefix);
}
