#include "screens/extension_area.h"

#include <array>

#include "forms/choice_list.h"
#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/palette.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "screens/area_fields.h"
#include "screens/form_driver.h"
#include "screens/main_screen.h"
#include "screens/results_area.h"
#include "screens/run_state.h"
#include "screens/shown_figures.h"
#include "types/security_types.h"

namespace tarvelin {

namespace {

// The par amount takes up to 9,999,999.99999 thousands (ten billion of face); the amounts show
// that face through kExtensionAmountPicture.
constexpr const char* kParAmountPicture = "z,zzz,zz9.99999";
constexpr const char* kParMethodPicture = "XXXXXXXXXXXXXXXX";
constexpr int kAmountColumn = 58;  // the amounts end in column 74, the area's last

// The area: rows 13 to 18, columns 46 to 74.
constexpr int kAreaTop = 13, kAreaLeft = 46, kAreaRows = 6, kAreaColumns = 29;

constexpr int kAtMaturityLabelRow = 17;
constexpr int kLabelColumn = 46;

// The par method list: entry i sets partype i + 1.
constexpr std::array<const char*, 2> kParMethods = {"DISCOUNT", "INTEREST BEARING"};
constexpr ListArea kParMethodArea{16, 58, 4, 18};
constexpr int kParMethodListHelp = 1009;

// The label of the amount at maturity of a discount security follows its par method.
void label_at_maturity(int partype) {
  if (partype == PAR_DISCOUNT) print_w(kAtMaturityLabelRow, kLabelColumn, PAL_DATA_LABEL, "Int at Mat:");
  if (partype == PAR_INTEREST_BEARING)
    print_w(kAtMaturityLabelRow, kLabelColumn, PAL_DATA_LABEL, "Val at Mat:");
}

// Par method: starts from the method chosen last (offer_remembered_code) and remembers the one
// chosen now.
int choose_par_method(FieldDescriptor& field) {
  RunState& state = run_state();
  const int offered = state.record.partype - 1;
  const int start = offered == 0 || offered == 1 ? offered : 0;
  set_field_text(field, kParMethods[start]);
  show_field(field, field.edit_palette);
  const int choice =
      choice_list(kParMethods, "Par Method", start, kParMethodArea, true, kParMethodListHelp);
  if (choice >= 0 && choice < static_cast<int>(kParMethods.size())) {
    state.record.partype = static_cast<int16_t>(choice + 1);
    set_field_text(field, kParMethods[choice]);
  }
  state.remembered_par_method = state.record.partype;
  label_at_maturity(state.record.partype);
  return last_key;
}

// The par method's name, as the field shows it outside its list.
void show_par_method(FieldDescriptor& field) {
  const int partype = run_state().record.partype;
  const bool chosen = partype == PAR_DISCOUNT || partype == PAR_INTEREST_BEARING;
  set_field_text(field, chosen ? kParMethods[partype - 1] : "");
}

// The output fields compute their amount from the results of the calculation just run.
template <double (*amount)(const SecurityRecord&, const ResultItems&)>
void write_amount(FieldDescriptor& field) {
  const RunState& state = run_state();
  write_field_value(field, amount(state.record, state.items));
}

// Field declarations: the par amount, offered as typed last in any security of the run; the
// par method; the amounts.
constexpr FieldDescriptor par_amount(int help) {
  return area_field(14, 60, kParAmountPicture, help, KIND_NUMERIC,
                    {.on_entry = offer_remembered_number<&RunState::remembered_par_amount>,
                     .input = edit_field,
                     .validate = remember_number<&RunState::remembered_par_amount>});
}
constexpr FieldDescriptor kParMethod =
    area_field(15, 59, kParMethodPicture, 1541, KIND_TEXT,
               {.on_entry = offer_remembered_code<&RunState::remembered_par_method,
                                                  &SecurityRecord::partype>,
                .input = choose_par_method,
                .after_edit = show_par_method});
template <double (*amount)(const SecurityRecord&, const ResultItems&)>
constexpr FieldDescriptor amount_field(int row, int help) {
  return output_field(row, kAmountColumn, kExtensionAmountPicture, help, KIND_NUMERIC, write_amount<amount>);
}

constexpr FieldLink kParAmountLink = record_link(SF_PARAMT);
constexpr FieldLink kChoiceLink = choice_link();
constexpr FieldLink kEnd = end_link();

// Form 5, discount securities.
const FieldLink kDiscountLinks[] = {{}, kParAmountLink, kChoiceLink, kChoiceLink, kChoiceLink, kEnd};
const FieldDescriptor kDiscountFields[] = {
    {}, par_amount(1540), kParMethod, amount_field<extension_principal>(16, 1542),
    amount_field<extension_at_maturity>(17, 1543), {}};

// Form 6, interest at maturity.
const FieldLink kAtMaturityLinks[] = {{}, kParAmountLink, kChoiceLink, kChoiceLink,
                                      kChoiceLink, kChoiceLink, kEnd};
const FieldDescriptor kAtMaturityFields[] = {
    {}, par_amount(1544), amount_field<extension_principal>(15, 1545),
    amount_field<extension_interest>(16, 1546), amount_field<extension_total>(17, 1547),
    amount_field<extension_at_maturity>(18, 1548), {}};

// Form 7, periodic coupons.
const FieldLink kPeriodicLinks[] = {{}, kParAmountLink, kChoiceLink, kChoiceLink, kChoiceLink, kEnd};
const FieldDescriptor kPeriodicFields[] = {
    {}, par_amount(1549), amount_field<extension_principal>(15, 1550),
    amount_field<extension_interest>(16, 1551), amount_field<extension_total>(17, 1552), {}};

// Only Enter and Esc end a field: Tab, which goes nowhere here, is not offered on the bar. The
// last field wraps to the par amount.
constexpr int kExtensionKeys[] = {keys::Esc};
constexpr FormRules kExtensionRules{.ending_keys = kExtensionKeys,
                                    .key_bar = kAcceptExitBar,
                                    .past_last = PastLastField::WRAP,
                                    .feeds_figures = true};

const FormDef kForms[] = {
    {FORM_EXTENSION_DISCOUNT, kDiscountLinks, kDiscountFields, kExtensionRules},
    {FORM_EXTENSION_AT_MATURITY, kAtMaturityLinks, kAtMaturityFields, kExtensionRules},
    {FORM_EXTENSION_PERIODIC, kPeriodicLinks, kPeriodicFields, kExtensionRules},
};

// The extension's own inputs: its par amount and par method, which it follows itself.
void split_extension_inputs(SecurityRecord& terms, SecurityRecord& own) {
  own.paramt = terms.paramt;
  own.partype = terms.partype;
  terms.paramt = 0;
  terms.partype = 0;
}

const FigureArea kFigures{.top = kAreaTop, .left = kAreaLeft, .rows = kAreaRows, .columns = kAreaColumns,
                          .split_inputs = split_extension_inputs, .own_inputs_dim = false,
                          .refresh = repaint_extension_area, .clear = blank_extension_area};

void paint_labels(FormNumber form, int partype) {
  print_w(13, 56, PAL_TITLE, "EXTENSION");
  print_w(14, kLabelColumn, PAL_LABEL, "Par (1000s):");
  if (form == FORM_EXTENSION_DISCOUNT) {
    print_w(15, kLabelColumn, PAL_LABEL, "Par Method:");
    print_w(16, kLabelColumn, PAL_DATA_LABEL, "Principal:");
    print_w(kAtMaturityLabelRow, kLabelColumn, PAL_DATA_LABEL,
            partype == PAR_INTEREST_BEARING ? "Val at Mat:" : "Int at Mat:");
    return;
  }
  print_w(15, kLabelColumn, PAL_DATA_LABEL, "Principal:");
  print_w(16, kLabelColumn, PAL_DATA_LABEL, "Interest:");
  print_w(17, kLabelColumn, PAL_DATA_LABEL, "Total:");
  if (form == FORM_EXTENSION_AT_MATURITY) print_w(18, kLabelColumn, PAL_DATA_LABEL, "Int at Mat:");
}

}  // namespace

FormNumber extension_form_number(int cpntype) {
  if (cpntype == CPN_DISCOUNT) return FORM_EXTENSION_DISCOUNT;
  if (cpntype == CPN_AT_MATURITY) return FORM_EXTENSION_AT_MATURITY;
  return FORM_EXTENSION_PERIODIC;
}

void register_extension_area() {
  for (const FormDef& form : kForms) register_form(form);
  register_figure_area(kFigures);
}

void blank_extension_area() {
  select_w(kMainWindowTag);
  blank_block(kAreaTop, kAreaLeft, kAreaRows, kAreaColumns);
  figures_cleared(kFigures);
}

// Paints the area's form for the record's coupon type, its labels and empty fields, and runs it
// with `operation`: OP_EDIT for the user, OP_SHOW to show the amounts of what it holds.
void run_extension_form(int operation) {
  RunState& state = run_state();
  const FormNumber form = extension_form_number(state.record.cpntype);
  select_form(form);
  paint_empty_fields(form);
  paint_labels(form, state.record.partype);
  figures_painted(kFigures);
  run_on_main_record(operation);
  select_form(FORM_MAIN);
}

void repaint_extension_area() { show_area_again(blank_extension_area, run_extension_form); }

void extension_command() { run_area_command(blank_extension_area, run_extension_form); }

}  // namespace tarvelin
