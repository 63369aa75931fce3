/*
 * Ties each column of a types row to the working row in types_screen_state(). For the four code
 * columns the row's int16_t code is the value and the field text only its label, so choosing
 * writes the code first and then derives the text from it. One CodeColumn per column carries what
 * differs, and show_label and choose_code do the work for them all. Price digits are typed instead
 * and pass a range check.
 */
#include "types/types_fields.h"

#include <cstdlib>
#include <string>

#include "forms/choice_list.h"
#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "store/record_screen.h"
#include "types/convention_labels.h"
#include "types/types_screen.h"

namespace tarvelin {
namespace {

// Price digits a dollar price may keep.
constexpr int kFewestPriceDigits = 0;
// Matches the limit conventions_in_range applies on loading: with a higher one here, a saved row
// could be refused at the next load and fall back to its built-in row.
constexpr int kMostPriceDigits = 14;

// One code column: its labels, the working row's code it edits and its choice list.
struct CodeColumn {
  const CodeLabels& labels;
  // A pointer to member, so the same functions can read and write whichever code the column names.
  int16_t SecurityType::*code;
  const char* title;
  ListArea area;
  int help;
};

constexpr CodeColumn kCoupon{coupon_type_labels, &SecurityType::cpntype, "Coupon", {10, 50, 6, 9}, 1102};
constexpr CodeColumn kBasis{accounting_basis_labels, &SecurityType::acctbasis, "Accounting Basis",
                            {10, 58, 6, 18}, 1101};
constexpr CodeColumn kMethod{yield_method_short_labels, &SecurityType::yldmeth, "Yield Method",
                             {10, 43, 7, 14}, 1104};
constexpr CodeColumn kRound{rounding_method_labels, &SecurityType::roundmeth, "Round Method",
                            {11, 60, 4, 14}, 1103};

int16_t& code_of(const CodeColumn& column) { return types_screen_state().row.*column.code; }

void show_label(FieldDescriptor& field, const CodeColumn& column) {
  set_field_text(field, column.labels.label(code_of(column)));
}

// Until a choice is made only the field text changes. A coupon code of 7 gives index 6, outside
// the four texts, so the list opens on "Disc" while the row still holds 7.
int choose_code(FieldDescriptor& field, const CodeColumn& column) {
  const int start = column.labels.start_index(code_of(column));
  set_field_text(field, column.labels.texts[static_cast<std::size_t>(start)]);
  show_field(field, field.edit_palette);
  const int chosen = choice_list(column.labels.texts, column.title, start, column.area, true, column.help);
  if (chosen >= 0) {
    // Coupon item 2 becomes code 1 + 2 = 3, "Semi-An".
    code_of(column) = static_cast<int16_t>(column.labels.first_code + chosen);
    show_label(field, column);
  }
  return last_key;
}

// The table's first row; the form driver adds the row of the table.
constexpr int kFirstRow = 6;
constexpr const char* kNamePicture = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";  // 40

// The empty entry 0 lets field n sit at index n. Code columns are as wide as their longest label,
// such as 10 for "Forced Par".
const FieldDescriptor kFields[kTypesFieldCount + 2] = {
    {},
    field_descriptor(kFirstRow, 1, kNamePicture, 40, KIND_TEXT, 1601, {.input = edit_type_name}),
    field_descriptor(kFirstRow, 42, "xxxxxxx", 7, KIND_TEXT, 1602,
                     {.input = coupon_choice, .after_edit = show_coupon_label}),
    field_descriptor(kFirstRow, 50, "xxxxxxx", 7, KIND_TEXT, 1603,
                     {.input = basis_choice, .after_edit = show_basis_label}),
    field_descriptor(kFirstRow, 58, "xxxxxxxxxx", 10, KIND_TEXT, 1604,
                     {.input = method_choice, .after_edit = show_method_label}),
    field_descriptor(kFirstRow, 70, "z9", 2, KIND_NUMERIC, 1605,
                     {.input = edit_price_digits, .validate = check_price_digits}),
    field_descriptor(kFirstRow, 75, "xxxxx", 5, KIND_TEXT, 1606,
                     {.input = round_choice, .after_edit = show_round_label}),
    {},
};

}  // namespace

const FieldDescriptor* types_form_fields() { return kFields; }

// A hook receives only its field, so each column needs its own function to supply its CodeColumn.
int coupon_choice(FieldDescriptor& field) { return choose_code(field, kCoupon); }
int basis_choice(FieldDescriptor& field) { return choose_code(field, kBasis); }
int method_choice(FieldDescriptor& field) { return choose_code(field, kMethod); }
int round_choice(FieldDescriptor& field) { return choose_code(field, kRound); }

void show_coupon_label(FieldDescriptor& field) { show_label(field, kCoupon); }
void show_basis_label(FieldDescriptor& field) { show_label(field, kBasis); }
void show_method_label(FieldDescriptor& field) { show_label(field, kMethod); }
void show_round_label(FieldDescriptor& field) { show_label(field, kRound); }

int check_price_digits(FieldDescriptor& field) {
  const int operation = types_screen_state().services.form_operation();
  if (operation == OP_SHOW || operation == OP_CLEAR) return 1;
  // Text that does not start with a number reads as 0 and is accepted; 15 is refused.
  const long digits = std::strtol(field_text(field).c_str(), nullptr, 10);
  if (digits >= kFewestPriceDigits && digits <= kMostPriceDigits) return 1;
  message_box("Price Digits must be between\n%d and %d, inclusive.", kFewestPriceDigits,
              kMostPriceDigits);
  return 0;
}

}  // namespace tarvelin
