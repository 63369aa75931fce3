/*
 * Resets a screen's record binding, switches its messages, and tells whether the screen's record
 * buffer differs from a saved image.
 */
#include "store/record_binding.h"

#include <cstring>

namespace tarvelin {

void init_binding(RecordBinding& binding) { binding = RecordBinding{}; }

void set_binding_messages(RecordBinding& binding, bool on) {
  binding.messages = on ? 1 : 0;
  set_messages_off(!on);
}

int records_differ(const RecordBinding& binding, const unsigned char* image_record) {
  for (const FieldDef* f = binding.fields; f->name != nullptr; ++f) {
    const auto* screen = reinterpret_cast<const char*>(binding.record + f->offset);
    const auto* image = reinterpret_cast<const char*>(image_record + f->offset);
    const auto size = static_cast<size_t>(f->size);
    const bool as_text =
        f->kind == FIELD_TEXT || f->kind == FIELD_TEXT_EDITED || f->kind == FIELD_DATE_TEXT;
    // strncmp stops at the terminating null, so leftover bytes behind a text make no difference;
    // for other kinds every byte counts.
    if (as_text ? std::strncmp(screen, image, size) != 0 : std::memcmp(screen, image, size) != 0) {
      return 1;
    }
  }
  return 0;
}

}  // namespace tarvelin
