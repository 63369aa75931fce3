#include "screens/horizon_area.h"

#include "forms/choice_list.h"
#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "screens/area_fields.h"
#include "screens/form_driver.h"
#include "engine/conventions.h"
#include "engine/horizon_return.h"
#include "screens/main_fields.h"
#include "screens/main_screen.h"
#include "screens/results_area.h"
#include "screens/run_state.h"
#include "screens/shown_figures.h"
#include "types/convention_labels.h"
#include "types/security_types.h"

namespace tarvelin {

namespace {

constexpr const char* kDatePicture = "MM-DD-YY";
constexpr const char* kValuePicture = "-z,zz9.9999999";
constexpr const char* kBasisPicture = "xxxxxxxxxx";
constexpr const char* kReturnPicture = "xxxxxxxxxxxxxxxxxxxxx";

constexpr ListArea kBasisArea{16, 69, 5, 12};
constexpr int kBasisListHelp = 1005;

// Horizon date: offers the date typed last and remembers a valid one typed now.
int offer_horizon_date(FieldDescriptor& field) {
  set_field_text(field, run_state().remembered_horizon_date);
  return 1;
}
int check_horizon_date(FieldDescriptor& field) {
  if (!check_date_field(field, RecordDate::HORIZON)) return 0;
  run_state().remembered_horizon_date = field_text(field);
  return 1;
}

// Horizon basis: starts from the basis chosen last (offer_remembered_code) and remembers the one
// chosen now; the list is the trade basis list's, on the horizon value.
int choose_horizon_basis(FieldDescriptor& field) {
  RunState& state = run_state();
  basis_choice(field, state.record.hrznvalue, state.record.hrznbasis, kBasisArea, kBasisListHelp);
  state.remembered_horizon_basis = state.record.hrznbasis;
  return last_key;
}
void show_horizon_basis(FieldDescriptor& field) {
  set_field_text(field, trade_basis_labels.label(run_state().record.hrznbasis));
}

void paint_labels() {
  print_w(19, 49, PAL_TITLE, "YIELD TO A HORIZON DATE");
  print_w(20, kRightBlockLeft, PAL_LABEL, "Horizon Date:");
  print_w(21, kRightBlockLeft, PAL_LABEL, "Trade Basis:");
  print_w(22, kRightBlockLeft, PAL_DATA_LABEL, "Horizon Return:");
}

void split_horizon_inputs(SecurityRecord& terms, SecurityRecord& own);
void refresh_horizon_area();
void clear_horizon_block();

// The return rests on the horizon date, value and basis besides the terms; a change of them
// shows it out of date. The block is the one the tax and reinvestment results also use.
const FigureArea kFigures{.top = kRightBlockTop, .left = kRightBlockLeft, .rows = kRightBlockRows,
                          .columns = kRightBlockColumns, .split_inputs = split_horizon_inputs,
                          .own_inputs_dim = true, .refresh = refresh_horizon_area, .clear = clear_horizon_block};

// Horizon Return: computed each time the cursor reaches it, and when Calculate shows the area
// again; empty while the horizon inputs are incomplete or inconsistent, after their message
// (none when the area is only shown again: the user meets it on coming to the field).
void write_horizon_return(FieldDescriptor& field) {
  RunState& state = run_state();
  const HorizonReturn result = horizon_return(state.record, state.items);
  paint_labels();  // in their own palettes again, should they have been dimmed
  if (!result.computed) {
    if (state.form_operation != OP_SHOW) message_box("%s", result.message.c_str());
    set_field_text(field, "");
    figures_cleared(kFigures);
    return;
  }
  set_field_text(field, horizon_return_text(result));
  figures_painted(kFigures);
}

// The horizon date, value and basis are offered as typed or chosen last in any security of the
// run; the return is computed as the cursor reaches it.
const FieldLink kLinks[] = {{}, record_link(SF_HORIZON), record_link(SF_HRZNVALUE),
                            choice_link(), choice_link(), end_link()};
const FieldDescriptor kFields[] = {
    {},
    area_field(20, 61, kDatePicture, 1553, KIND_DATE,
               {.on_entry = offer_horizon_date, .input = edit_field, .validate = check_horizon_date}),
    area_field(21, 55, kValuePicture, 1554, KIND_NUMERIC,
               {.on_entry = offer_remembered_number<&RunState::remembered_horizon_value>,
                .input = edit_field,
                .validate = remember_number<&RunState::remembered_horizon_value>}),
    area_field(21, 70, kBasisPicture, 1555, KIND_TEXT,
               {.on_entry = offer_remembered_code<&RunState::remembered_horizon_basis,
                                                  &SecurityRecord::hrznbasis>,
                .input = choose_horizon_basis,
                .after_edit = show_horizon_basis}),
    output_field(22, 59, kReturnPicture, 1556, KIND_TEXT, write_horizon_return),
    {}};
// Tab, Up, Down and a mouse release move between the fields; the last field wraps to the first.
constexpr int kHorizonKeys[] = {keys::Tab, keys::Up, keys::Down, keys::MRelease, keys::Esc};
const FormDef kForm{FORM_HORIZON, kLinks, kFields,
                    FormRules{.ending_keys = kHorizonKeys,
                              .key_bar = kAcceptBackExitBar,
                              .past_last = PastLastField::WRAP,
                              .feeds_figures = true}};

// Blanks the block the area shares with the tax and reinvestment results: no figure stands there.
void clear_horizon_block() {
  select_w(kMainWindowTag);
  clear_right_block(run_state().right_block_used);
  figures_cleared(kFigures);
}

void split_horizon_inputs(SecurityRecord& terms, SecurityRecord& own) {
  put_record_date(own, RecordDate::HORIZON, terms.horizon, horizon_date(terms));
  own.hrznvalue = terms.hrznvalue;
  own.hrznbasis = terms.hrznbasis;
  clear_record_date(terms, RecordDate::HORIZON);
  terms.hrznvalue = 0;
  terms.hrznbasis = 0;
}

// Calculate's refresh: tax or reinvestment results of the new calculation stand in the block
// now, or the return is computed again for the new results.
void refresh_horizon_area() {
  if (run_state().right_block_used) figures_cleared(kFigures);
  else repaint_horizon_area();
}

// Paints the area's labels and empty fields and runs form 8 with `operation`: OP_EDIT for the
// user, OP_SHOW to show the return of what it holds.
void run_horizon_form(int operation) {
  select_form(FORM_HORIZON);
  paint_labels();
  paint_empty_fields(FORM_HORIZON);
  run_on_main_record(operation);
  select_form(FORM_MAIN);
}

}  // namespace

void register_horizon_area() {
  register_form(kForm);
  register_figure_area(kFigures);
}

void repaint_horizon_area() { show_area_again(clear_horizon_block, run_horizon_form); }

void horizon_command() { run_area_command(clear_horizon_block, run_horizon_form); }

}  // namespace tarvelin
