#pragma once
// The choice list: the user picks one of a list of items (security types, convention codes,
// key choices). Items run down columns in a window centred in a given area, with a scroll bar
// when the columns do not all fit. Opens its window and interaction level and deletes both
// before it returns, brings the screen up to date and restores the cursor's visibility.

#include <span>

namespace tarvelin {

// The screen rectangle within which a list is centred.
struct ListArea {
  int top = 0, left = 0, height = 0, width = 0;
};

// Shows `items` and returns the index chosen with Enter or a click (a mouse release on an item);
// -1 when the user leaves with Esc or Tab; -2 when no memory was left for the item table. A
// chosen index always lies in the list. A list of one item answers 0 at once without showing
// anything; an empty list answers -1. `start` is clamped to the list. Typing an item's hot key
// moves to the next item with that key; Home, End and the arrows move; "?" and F1 show
// `help_topic` (-1 for none). `title` may be null when not `titled`. Leaves the ending key in
// `last_key`: Enter for a choice by click as by key, so that callers move on alike.
int choice_list(std::span<const char* const> items, const char* title, int start,
                const ListArea& area, bool titled, int help_topic);

}  // namespace tarvelin
