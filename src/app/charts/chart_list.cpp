// The two card lists of a report's charts: who continues on a later chart,
// and who was printed already. Outside a report they have no storage, and
// adding to them does nothing.
#include <cstring>

#include "charts/charts.h"
#include "form/form.h"

namespace kinfolio {

int chart_list_clear(Session& session, ChartList* list) {
    list->count = 0;
    if (list->numbers) return 1;
    void* block =
        card_memory_alloc(session.family, "Expanding Chart List", CHART_LIST_STEP, sizeof(uint16_t));
    if (!block) return 0;
    list->numbers = static_cast<uint16_t*>(block);
    list->capacity = CHART_LIST_STEP;
    return 1;
}

int chart_list_find(const ChartList* list, int number) {
    for (int i = 0; i < list->count; i++)
        if (list->numbers[i] == number) return i + 1;
    return 0;
}

int chart_list_add(Session& session, ChartList* list, int number) {
    if (!list->numbers) return 0;
    int at = chart_list_find(list, number);
    if (at) return at;
    if (list->count >= list->capacity) {
        size_t grown = size_t(list->capacity) + CHART_LIST_STEP;
        void* block = card_memory_alloc(session.family, "Expanding Dynamic List", grown, sizeof(uint16_t));
        if (!block) return 0;
        memcpy(block, list->numbers, size_t(list->count) * sizeof(uint16_t));
        card_memory_free(list->numbers);
        list->numbers = static_cast<uint16_t*>(block);
        list->capacity = int(grown);
    }
    list->numbers[list->count++] = uint16_t(number);
    return list->count;
}

void chart_list_free(ChartList* list) {
    card_memory_free(list->numbers);
    list->numbers = nullptr;
    list->count = 0;
    list->capacity = 0;
}

} // namespace kinfolio
