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
constexpr int kMostPriceDigits = 14;

// One code column: its labels, the working row's code it edits and its choice list.
struct CodeColumn {
  const CodeLabels& labels;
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

int choose_code(FieldDescriptor& field, const CodeColumn& column) {
  const int start = column.labels.start_index(code_of(column));
  set_field_text(field, column.labels.texts[static_cast<std::size_t>(start)]);
  show_field(field, field.edit_palette);
  const int chosen = choice_list(column.labels.texts, column.title, start, column.area, true, column.help);
  if (chosen >= 0) {
    code_of(column) = static_cast<int16_t>(column.labels.first_code + chosen);
    show_label(field, column);
  }
  return last_key;
}

constexpr FieldDescriptor column_field(int16_t column, int16_t width, const char* picture,
                                       int16_t kind, int16_t help) {
  FieldDescriptor d;
  d.row = 6;
  d.column = column;
  d.picture = picture;
  d.help = help;
  d.width = width;
  d.kind = kind;
  return d;
}

constexpr FieldDescriptor with_hooks(FieldDescriptor d, int (*input)(FieldDescriptor&),
                                     int (*validate)(FieldDescriptor&),
                                     void (*after_edit)(FieldDescriptor&)) {
  d.input = input;
  d.validate = validate;
  d.after_edit = after_edit;
  return d;
}

constexpr const char* kNamePicture = "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx";  // 40

const FieldDescriptor kFields[kTypesFieldCount + 2] = {
    {},
    with_hooks(column_field(1, 40, kNamePicture, KIND_TEXT, 1601), edit_type_name, nullptr, nullptr),
    with_hooks(column_field(42, 7, "xxxxxxx", KIND_TEXT, 1602), coupon_choice, nullptr,
               show_coupon_label),
    with_hooks(column_field(50, 7, "xxxxxxx", KIND_TEXT, 1603), basis_choice, nullptr,
               show_basis_label),
    with_hooks(column_field(58, 10, "xxxxxxxxxx", KIND_TEXT, 1604), method_choice, nullptr,
               show_method_label),
    with_hooks(column_field(70, 2, "z9", KIND_NUMERIC, 1605), edit_price_digits, check_price_digits,
               nullptr),
    with_hooks(column_field(75, 5, "xxxxx", KIND_TEXT, 1606), round_choice, nullptr,
               show_round_label),
    {},
};

}  // namespace

const FieldDescriptor* types_form_fields() { return kFields; }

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
  const long digits = std::strtol(field_text(field).c_str(), nullptr, 10);
  if (digits >= kFewestPriceDigits && digits <= kMostPriceDigits) return 1;
  message_box("Price Digits must be between\n%d and %d, inclusive.", kFewestPriceDigits,
              kMostPriceDigits);
  return 0;
}

}  // namespace tarvelin
