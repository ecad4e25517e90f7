// TextRows: a table of texts kept as rows of a fixed width, the way the
// program's constant tables of texts are written (menu descriptions, choice
// lists, labels). Rows of characters are read-only data as they stand, where
// a table of pointers to texts has to be relocated by the loader when the
// program starts; the view reads them by row without copying.
#pragma once

#include <cstddef>
#include <vector>

namespace kinfolio {

class TextRows {
public:
    constexpr TextRows() = default;
    template <size_t R, size_t N>
    constexpr TextRows(const char (&rows)[R][N]) : first_(rows[0]), width_(N), count_(static_cast<int>(R)) {}

    // The table's rows, each zero-terminated.
    int count() const { return count_; }
    const char* operator[](int row) const { return first_ + static_cast<size_t>(row) * width_; }

    // The first `count` rows as a list of texts, for the readers that take one.
    std::vector<const char*> texts(int count) const {
        std::vector<const char*> list;
        for (int i = 0; i < count && i < count_; i++) list.push_back((*this)[i]);
        return list;
    }
    std::vector<const char*> texts() const { return texts(count_); }

private:
    const char* first_ = nullptr;
    size_t width_ = 0;
    int count_ = 0;
};

} // namespace kinfolio
