// Form operations: what one run of a form does with its fields. The form driver of the screens
// runs a form with one of them, and the record screen operations of the store hand one to the
// form driver and the form-run handler to edit, show or blank a row; both layers take the codes
// from here. Constants only; nothing here runs.
#pragma once

#include <cstdint>

namespace tarvelin {

inline constexpr int16_t OP_ADD = -2;        // a new record is typed in
inline constexpr int16_t OP_EDIT = -3;       // the record's fields are edited
inline constexpr int16_t OP_KEY_ENTRY = -4;  // only the values of a search key are typed
inline constexpr int16_t OP_SHOW = -5;       // every field shows its value; nothing is typed
inline constexpr int16_t OP_CLEAR = -7;      // every field is blanked; nothing is typed

}  // namespace tarvelin
