// The two index keys of a card's name: key 0 the name as stored ("Smith,John
// Paul"), key 1 the given names first ("John Paul Smith").

#include <cstring>

#include "storage/storage.h"

namespace kinfolio {

// Key 1 of a name: the text after the first comma, one blank, then as much of
// the surname as keeps the whole at most 29 characters. A name without a comma
// (never stored so) is taken as it is, cut to 29.
void given_first(const char* name, char* buffer) {
    const char* comma = strchr(name, ',');
    if (comma == nullptr) {
        strncpy(buffer, name, GIVEN_FIRST_MAX);
        buffer[GIVEN_FIRST_MAX] = '\0';
        return;
    }
    const char* given = comma + 1;
    size_t given_length = strlen(given);
    if (given_length > static_cast<size_t>(GIVEN_FIRST_MAX)) given_length = GIVEN_FIRST_MAX;
    memcpy(buffer, given, given_length);
    size_t at = given_length;
    if (at < static_cast<size_t>(GIVEN_FIRST_MAX)) {
        buffer[at++] = ' ';
        size_t surname_length = static_cast<size_t>(comma - name);
        size_t room = GIVEN_FIRST_MAX - at;
        if (surname_length > room) surname_length = room;
        memcpy(buffer + at, name, surname_length);
        at += surname_length;
    }
    buffer[at] = '\0';
}

// Inserts key 0 and key 1 of the name; counts the inserts that fail.
int add_name_keys(KeyIndex& ix, const char* name, int32_t card) {
    char first[GIVEN_FIRST_MAX + 1];
    given_first(name, first);
    int failed = 0;
    if (key_insert(ix, NAME_KEY, name, card) != DB_OK) failed++;
    if (key_insert(ix, FIRST_NAME_KEY, first, card) != DB_OK) failed++;
    return failed;
}

int insert_name_keys(KeyIndex& ix, const char* name, int32_t card, int* first_error) {
    char first[GIVEN_FIRST_MAX + 1];
    given_first(name, first);
    int failed = 0;
    const int keys[2] = {NAME_KEY, FIRST_NAME_KEY};
    const char* values[2] = {name, first};
    for (int i = 0; i < 2; i++) {
        int status = key_insert(ix, keys[i], values[i], card).code();
        if (status == DB_OK) continue;
        failed++;
        if (first_error != nullptr && *first_error == DB_OK) *first_error = status;
    }
    return failed;
}

// Deletes key 0 and key 1 of the name.
void remove_name_keys(KeyIndex& ix, const char* name, int32_t card) {
    char first[GIVEN_FIRST_MAX + 1];
    given_first(name, first);
    (void)key_delete(ix, NAME_KEY, name, card);
    (void)key_delete(ix, FIRST_NAME_KEY, first, card);
}

} // namespace kinfolio
