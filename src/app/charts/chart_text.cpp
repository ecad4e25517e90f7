// The chart text: lines of blanks that the layouts draw into, one pointer a
// line and an empty pointer after the last.
#include <cstring>

#include "charts/charts.h"
#include "form/form.h"

namespace kinfolio {

// Holds a chart as an array of separately allocated lines of blanks, which the put functions
// overwrite and free_chart_lines gives back. The record's count bounds both the writes and the
// freeing. Allocation resets the record without freeing it, so lines already held must be freed
// first.
int alloc_chart_lines(Session& session, int count, int width, ChartText* text) {
    text->lines = nullptr;
    text->count = 0;
    text->width = 0;
    if (count < 0 || width < 0) return 0;
    void* array =
        card_memory_alloc(session.family, "Space for display of tree", size_t(count) + 1, sizeof(char*));
    if (!array) return 0;
    text->lines = static_cast<char**>(array);
    text->width = width;
    for (int i = 0; i < count; i++) {
        void* line = card_memory_alloc(session.family, "Space to display chart", size_t(width) + 1, 1);
        if (!line) {
            free_chart_lines(text);
            return 0;
        }
        memset(line, ' ', size_t(width));
        text->lines[i] = static_cast<char*>(line);
        // Raised only once the pointer is stored: if the third line cannot be had, count is 2 and
        // free_chart_lines frees just those two.
        text->count = i + 1;
    }
    return 1;
}

// The record is emptied afterwards, so a second call does nothing.
void free_chart_lines(ChartText* text) {
    if (text->lines) {
        for (int i = 0; i < text->count; i++) card_memory_free(text->lines[i]);
        card_memory_free(text->lines);
    }
    text->lines = nullptr;
    text->count = 0;
    text->width = 0;
}

void chart_text_put_char(ChartText* text, int line, int col, uint8_t ch) {
    if (line < 0 || line >= text->count || col < 0 || col >= text->width) return;
    text->lines[line][col] = char(ch);
}

// Clipping is per character: "Anna" at column -2 leaves "na" from column 0. Testing n first lets s
// go without a zero when it holds n characters.
void chart_text_put(ChartText* text, int line, int col, const char* s, int n) {
    for (int i = 0; i < n && s[i]; i++) chart_text_put_char(text, line, col + i, uint8_t(s[i]));
}

} // namespace kinfolio
