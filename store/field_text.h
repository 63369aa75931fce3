// Conversion between a field of a bound record and the text of the screen field that edits it.
// A screen field's value is always text: numbers become text with the field picture's decimals,
// dates the digits of the field's date picture ("MMDDYY" for "MM-DD-YY"), while text fields are
// edited in place, the field's text being the record's bytes themselves. The record buffer
// belongs to the binding and the text buffer to the caller; nothing here allocates or shows a
// message.
#pragma once

#include "forms/field.h"
#include "store/record_binding.h"
#include "store/record_file.h"

namespace tarvelin {

// Fills the screen field's text from the record field `def` of binding.record:
// - text kinds (FIELD_TEXT, FIELD_TEXT_EDITED): points field.text at the record's bytes, which
//   are then edited in place (a text that fills its size has no terminator; the field's width
//   is its limit);
// - FIELD_INT16 with "%d", FIELD_INT32 with "%ld";
// - FIELD_REAL32, FIELD_REAL64 with num_to_text, the width and decimals of the screen field's
//   picture (80 and 5 when the picture has none);
// - FIELD_DATE_TEXT: the record's "YYMMDD" written as the digits of the field's date picture, ""
//   for no date or a text that is not a date; FIELD_DATE_SECONDS likewise from its seconds;
// - FIELD_TEXT_PLAIN: the text is left alone.
// Requires: binding.record set; field.text holds kFieldTextCapacity characters unless def is a
// text kind.
void record_to_text(FieldDescriptor& field, const RecordBinding& binding, const FieldDef& def);

// Stores the screen field's text into the record field: integers and reals by their value (0
// for a text that holds none), a date read in the field's picture and stored as "YYMMDD" (six
// zero bytes when the text is not a whole valid date) or as seconds; text kinds store nothing,
// their text being the record already.
// Requires: binding.record set; field.text is zero-ended or holds field.width characters.
void text_to_record(const FieldDescriptor& field, const RecordBinding& binding, const FieldDef& def);

}  // namespace tarvelin
