// Rectangle arithmetic: margins taken off or added to a rectangle.
#include "screen/screen.h"

namespace kinfolio {

// Moves each side of rect inwards by the matching margin.
void shrink_rect(ScreenRect* rect, ScreenRect margins) {
    rect->left = static_cast<uint8_t>(rect->left + margins.left);
    rect->top = static_cast<uint8_t>(rect->top + margins.top);
    rect->right = static_cast<uint8_t>(rect->right - margins.right);
    rect->bottom = static_cast<uint8_t>(rect->bottom - margins.bottom);
}

// Moves each side of rect outwards by the matching margin.
void grow_rect(ScreenRect* rect, ScreenRect margins) {
    rect->left = static_cast<uint8_t>(rect->left - margins.left);
    rect->top = static_cast<uint8_t>(rect->top - margins.top);
    rect->right = static_cast<uint8_t>(rect->right + margins.right);
    rect->bottom = static_cast<uint8_t>(rect->bottom + margins.bottom);
}

} // namespace kinfolio
