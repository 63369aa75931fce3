// The fields of the security types screen's form (form 14), one row of the table: the type's
// description, its coupon type, accounting basis and yield method, its price digits and its
// rounding method, at row 6 (the form driver adds the table row). The description and the price
// digits are typed into the working type row's fields; the four codes are chosen from lists, their
// hooks reading and writing the code in the working row and showing its label. The descriptors
// are constant data; the hooks work on types_screen_state().row and the field copy they are given,
// return as the descriptor's hook types say (field.h).
#pragma once

#include "forms/field.h"

namespace tarvelin {

// The number of fields in a row of the table.
inline constexpr int kTypesFieldCount = 6;

// The form's descriptors: entries 1 to 6 in column order; entries 0 and 7 are empty.
const FieldDescriptor* types_form_fields();

// The `input` hooks of the four code columns: open the column's choice list on the row's code
// (on the first item for a code outside the list), and on a choice store its code and label.
// Esc or Tab in the list changes nothing. Return the key that ended the list.
int coupon_choice(FieldDescriptor& field);
int basis_choice(FieldDescriptor& field);
int method_choice(FieldDescriptor& field);
int round_choice(FieldDescriptor& field);

// The `after_edit` hooks of the four code columns: the label of the row's code, at most the
// field's width; empty for a code outside the list.
void show_coupon_label(FieldDescriptor& field);
void show_basis_label(FieldDescriptor& field);
void show_method_label(FieldDescriptor& field);
void show_round_label(FieldDescriptor& field);

// The `validate` hook of the price digits: accepts at once while the form is only shown or
// cleared; otherwise accepts 0 to 14 and refuses anything else after "Price Digits must be
// between\n0 and 14, inclusive.", so that the field is edited again.
int check_price_digits(FieldDescriptor& field);

}  // namespace tarvelin
