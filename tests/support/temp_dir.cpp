// Fresh temporary directories for tests, made with mkdtemp under $TMPDIR (or
// /tmp) and removed with everything in them when the TempDir goes away.

#include "support/harness.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

std::string make_temp_dir(const char* prefix) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") + "/" +
                          prefix + "XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data()) == nullptr) std::abort(); // no test can run without one
    return std::string(buffer.data());
}

} // namespace

TempDir::TempDir() : dir(make_temp_dir("kinfolio-test-")) {}

TempDir::~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

std::string TempDir::file(const std::string& name) const { return dir + "/" + name; }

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
std::string harness_make_temp_dir(const char* prefix) { return make_temp_dir(prefix); }
