#include "screens/form_driver.h"

#include <array>
#include <cassert>
#include <utility>

#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/palette.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "screens/run_state.h"
#include "screens/shown_figures.h"
#include "store/field_text.h"

namespace tarvelin {
namespace {

constexpr int kExitHelpTopic = 1003;
// The most commands a form's key bar names.
constexpr std::size_t kMostBarItems = 24;

const FormDef* selected() { return run_state().form; }

const FieldLink& link(int index) { return selected()->links[index]; }
const FieldDescriptor& descriptor(int index) { return selected()->fields[index]; }

bool in_group(int index, int group) { return link(index).group == group; }

int first_of_group(int group) {
  if (selected() == nullptr) return FIELD_PAST_END;
  for (int i = 1; link(i).panel != -1; ++i)
    if (in_group(i, group)) return i;
  return FIELD_PAST_END;
}

int next_of_group(int field, int group) {
  for (int i = field + 1; link(i).panel != -1; ++i)
    if (in_group(i, group)) return i;
  return FIELD_PAST_END;
}

int last_of_group(int group) {
  int last = FIELD_PAST_END;
  for (int i = 1; link(i).panel != -1; ++i)
    if (in_group(i, group)) last = i;
  return last;
}

int previous_of_group(int field, int group) {
  for (int i = field - 1; i >= 1; --i)
    if (in_group(i, group)) return i;
  return last_of_group(group);
}

// A spatial candidate: a field of the group on the current panel.
bool spatial_candidate(int index, int group) {
  return in_group(index, group) && link(index).panel == run_state().current_panel;
}

enum class Direction { above, below, left, right };

// The nearest field in a direction: same column for above and below, same row for left and
// right; the first in list order among equals. 0 when there is none.
int nearest(int field, int group, Direction direction) {
  const FieldDescriptor& from = descriptor(field);
  int best = 0;
  for (int i = 1; link(i).panel != -1; ++i) {
    if (i == field || !spatial_candidate(i, group)) continue;
    const FieldDescriptor& d = descriptor(i);
    const bool vertical = direction == Direction::above || direction == Direction::below;
    if (vertical ? d.column != from.column : d.row != from.row) continue;
    const int here = vertical ? d.row : d.column;
    const int start = vertical ? from.row : from.column;
    const bool forward = direction == Direction::below || direction == Direction::right;
    if (forward ? here <= start : here >= start) continue;
    if (best != 0) {
      const int kept = vertical ? descriptor(best).row : descriptor(best).column;
      if (forward ? here >= kept : here <= kept) continue;
    }
    best = i;
  }
  return best;
}

int enter_move(int operation, RecordBinding* binding, int field, int group) {
  const bool editing = operation == OP_ADD || operation == OP_EDIT;
  if (binding != nullptr && binding->record_match_handler != nullptr && editing &&
      binding->record_match_handler(binding) != 0) {
    return in_group(field, group) ? field : FIELD_PAST_END;
  }
  return next_of_group(field, group);
}

int window_tag(int panel) { return panel == PANEL_TYPES ? kTypesWindowTag : kMainWindowTag; }

int row_counter(const RecordBinding* binding) {
  if (binding == nullptr || binding->variables[4] == nullptr) return 0;
  return *binding->variables[4];
}

bool row_on_page(const RecordBinding* binding) {
  return binding == nullptr || row_counter(binding) < binding->rows_per_page;
}

// The copy of a field's descriptor that one visit runs: its row moved by the row offset, a fresh
// text buffer, and the hooks the operation allows.
FieldDescriptor prepare_copy(int operation, int row_offset, int field_index, char* text) {
  RunState& state = run_state();
  FieldDescriptor copy = descriptor(field_index);
  const int panel = link(field_index).panel;
  copy.row = static_cast<int16_t>(copy.row + row_offset);
  copy.text = text;
  if (operation == OP_SHOW || operation == OP_CLEAR) {
    copy.on_entry = nullptr;
    copy.input = nullptr;
    select_w(window_tag(panel));
  } else {
    state.current_panel = static_cast<int16_t>(panel);
    raise_w(window_tag(panel));
    if (operation == OP_KEY_ENTRY) {
      copy.on_entry = nullptr;
      copy.validate = nullptr;
      copy.after_edit = nullptr;
    }
  }
  if (state.current_panel == PANEL_TYPES && state.edit_mode == EDIT_MODE_EDITING)
    copy.show_palette = PAL_BOX;
  return copy;
}

// Runs a field through the field input driver with the ending keys of its form; a form whose
// fields are only shown does not.
void run_field_input(FieldDescriptor& field) {
  const RunState& state = run_state();
  if (!selected()->rules.runs_fields) return;
  field_input(field, state.forms[static_cast<std::size_t>(state.current_form)].ending_keys);
}

// The key bar of a form's commands, in table order, as record_current shows it.
void draw_command_bar(FormCommands commands, bool record_current) {
  std::array<KeyItem, kMostBarItems> items{};
  std::size_t count = 0;
  for (const FormCommand& c : commands) {
    const bool shown = c.bar == OnBar::ALWAYS || (c.bar == OnBar::RECORD_CURRENT && record_current) ||
                       (c.bar == OnBar::NO_RECORD && !record_current);
    if (!shown) continue;
    assert(count < items.size());
    items[count++] = KeyItem{c.key, c.label};
  }
  keys_w(std::span<const KeyItem>(items.data(), count));
}

// The number a form of the main screen is registered under: FORM_MAIN stands for the main form
// of the working record.
FormNumber resolved(FormNumber number) {
  if (number != FORM_MAIN) return number;
  const SecurityRecord& r = run_state().record;
  return r.sectype < 0                  ? FORM_MAIN_PERIODIC
         : r.cpntype == CPN_DISCOUNT    ? FORM_MAIN_DISCOUNT
         : r.cpntype == CPN_AT_MATURITY ? FORM_MAIN_AT_MATURITY
                                        : FORM_MAIN_PERIODIC;
}

void blank_field(const FieldDescriptor& field) {
  fill_w(field.row, field.column, PAL_NORMAL, pic_width(field.picture), '_');
}

}  // namespace

void register_form(const FormDef& form) {
  assert(form.number > FORM_MAIN);
  RunState& state = run_state();
  const auto slot = static_cast<std::size_t>(form.number);
  if (state.forms.size() <= slot) state.forms.resize(slot + 1);
  RegisteredForm& entry = state.forms[slot];
  entry.def = &form;
  entry.ending_keys.assign(form.rules.ending_keys.begin(), form.rules.ending_keys.end());
  if (form.rules.commands != nullptr)
    for (const FormCommand& c : *form.rules.commands)
      if (c.run != nullptr) entry.ending_keys.push_back(c.key);
  if (state.current_form == form.number) state.form = &form;
}

const FormDef* registered_form(FormNumber number) {
  const RunState& state = run_state();
  if (number < 0 || static_cast<std::size_t>(number) >= state.forms.size()) return nullptr;
  return state.forms[static_cast<std::size_t>(number)].def;
}

void select_form(FormNumber number) {
  RunState& state = run_state();
  state.current_form = resolved(number);
  state.form = registered_form(state.current_form);
}

const FormDef* current_form_def() { return selected(); }

int form_field_count() {
  if (selected() == nullptr) return 0;
  int i = 1;
  while (link(i).panel != -1) ++i;
  return i - 1;
}

int field_bound_to(int16_t record_field) {
  if (selected() == nullptr) return 0;
  for (int i = 1; link(i).panel != -1; ++i)
    if (link(i).entry == edit_record_field && link(i).record_field == record_field) return i;
  return 0;
}

const FormCommand* form_command(int key) {
  const FormDef* form = selected();
  if (form == nullptr || form->rules.commands == nullptr) return nullptr;
  for (const FormCommand& c : *form->rules.commands)
    if (c.key == key) return &c;
  return nullptr;
}

void draw_key_bar(FormNumber number, bool record_current) {
  const FormDef* form = registered_form(resolved(number));
  if (form == nullptr) return;
  if (form->rules.commands != nullptr) {
    draw_command_bar(*form->rules.commands, record_current);
  } else if (!form->rules.key_bar.empty()) {
    keys_w(form->rules.key_bar);
  }
}

int run_form(int operation, RecordBinding* binding, RecordImage* page, RecordImage* current,
             int group) {
  (void)page;  // the page start matters to the record lists of the record-screen operations only
  RunState& state = run_state();
  state.current_field = static_cast<int16_t>(first_of_group(group));
  last_key = keys::Enter;
  if (operation == OP_ADD || operation == OP_EDIT) state.edit_mode = EDIT_MODE_EDITING;
  const int16_t saved_operation = state.form_operation;
  state.form_operation = static_cast<int16_t>(operation);
  auto finish = [&](int result) {
    state.form_operation = saved_operation;
    return result;
  };
  int field_at_esc = 1;
  int previous_field = 0;  // the field run last in this form, 0 before the first
  bool wrapped = false;
  for (;;) {
    draw_key_bar(state.current_form, state.record_current);
    if (state.current_field == FIELD_PAST_END) {
      if (operation == OP_SHOW || operation == OP_CLEAR || selected() == nullptr) return finish(1);
      if (selected()->rules.past_last == PastLastField::SAVE_ROW) {
        if (operation == OP_EDIT && binding != nullptr && binding->save_changes_handler != nullptr)
          binding->save_changes_handler(binding, current);
        return finish(0);
      }
      if (selected()->rules.past_last == PastLastField::COMPLETE) return finish(1);
      state.current_field = static_cast<int16_t>(first_of_group(group));
      last_key = keys::Enter;
      wrapped = true;
      continue;
    }
    if (state.current_field == FIELD_LEAVE) {
      if (group != 1 || selected() == nullptr || !selected()->rules.esc_asks_exit) return finish(0);
      if (ask_yes_no(kExitHelpTopic, "Exit the TARVELIN?") == 1) {
        if (binding != nullptr && binding->file_handle >= 0) {
          close_file(binding->file_handle);  // the run is ending: a failed close changes nothing
          binding->file_handle = -1;
        }
        return finish(0);
      }
      state.current_field = static_cast<int16_t>(field_at_esc);
      continue;
    }
    const int16_t saved_mode = state.edit_mode;
    const int field = state.current_field;
    state.arrival = wrapped ? Arrival::wrapped
                    : previous_field == 0 ? Arrival::form_start
                    : field == previous_field ? Arrival::stayed
                                              : Arrival::moved;
    wrapped = false;
    previous_field = field;
    const FieldLink& entry = link(field);
    const FieldDef* record_field =
        binding != nullptr && binding->fields != nullptr ? &binding->fields[entry.record_field] : nullptr;
    const int key = entry.entry(operation, row_counter(binding), field, binding, record_field, current);
    // A changed input shows the figures on the screen out of date before the command runs (a
    // Calculate paints them afresh), and a command that changed what they rest on (the security
    // types screen) does so after it.
    note_input_changes();
    if (const FormCommand* command = form_command(key); command != nullptr && command->run != nullptr)
      command->run(key);
    note_input_changes();
    if (key == keys::Esc) field_at_esc = field;
    state.current_field = static_cast<int16_t>(move_cursor(operation, binding, key, field, group));
    state.edit_mode = saved_mode;
  }
}

int run_on_main_record(int operation) {
  RunState& state = run_state();
  return run_form(operation, &state.main_binding, &state.main_image, &state.main_image, 1);
}

int move_cursor(int operation, RecordBinding* binding, int key, int field, int group) {
  RunState& state = run_state();
  if (selected() == nullptr) return FIELD_PAST_END;
  switch (key) {
    case keys::Enter: return enter_move(operation, binding, field, group);
    case keys::Tab: return field == 1 ? field : previous_of_group(field, group);
    case keys::Esc:
      if (binding != nullptr && binding->push_back_esc != 0) push_key(keys::Esc);
      return FIELD_LEAVE;
    case keys::Up: {
      const int above = nearest(field, group, Direction::above);
      if (above != 0) return above;
      return field == 1 ? last_of_group(group) : previous_of_group(field, group);
    }
    case keys::Down: {
      const int below = nearest(field, group, Direction::below);
      return below != 0 ? below : enter_move(operation, binding, field, group);
    }
    case keys::CtrlLeft: {
      const int left = nearest(field, group, Direction::left);
      return left != 0 ? left : field;
    }
    case keys::CtrlRight: {
      const int right = nearest(field, group, Direction::right);
      return right != 0 ? right : field;
    }
    case keys::MRelease: {
      // The target is the hit of this release only: a release without one (its hit was taken,
      // or the form changed since) leaves the cursor where it is; but a show-only field passes
      // the key that reached it on, so there the release moves on as Enter, lest the cursor
      // stand on that field for ever.
      const int target = std::exchange(state.mouse_target, int16_t{0});
      if (target > 0 && target <= form_field_count() && in_group(target, group) &&
          descriptor(target).input != nullptr)
        return target;
      return descriptor(field).input == nullptr ? enter_move(operation, binding, field, group) : field;
    }
    default: break;
  }
  if (const FormCommand* command = form_command(key); command != nullptr && command->cursor_after != nullptr)
    return command->cursor_after(field);
  return field > form_field_count() ? 1 : field;
}

bool form_field_at(int row, int column) {
  if (selected() == nullptr) return false;
  for (int i = 1; link(i).panel != -1; ++i) {
    const FieldDescriptor& d = descriptor(i);
    if (d.input == nullptr || d.row != row) continue;
    if (column >= d.column && column <= d.column + d.width - 1) {
      run_state().mouse_target = static_cast<int16_t>(i);
      return true;
    }
  }
  return false;
}

int edit_record_field(int operation, int row_offset, int field_index, RecordBinding* binding,
                      const FieldDef* record_field, RecordImage* current) {
  char text[kFieldTextCapacity] = {};
  FieldDescriptor field = prepare_copy(operation, row_offset, field_index, text);
  if (binding != nullptr && record_field != nullptr) record_to_text(field, *binding, *record_field);
  if (operation == OP_KEY_ENTRY) {
    if (field.input == nullptr) field.input = edit_field;
    // The key's field offers the value on the screen; typing a new one replaces it.
    field.flags = static_cast<int16_t>(field.flags | FLAG_TYPING_REPLACES);
  }
  run_field_input(field);
  if (row_on_page(binding)) {
    select_w(window_tag(link(field_index).panel));
    // The main screen's record image is never marked deleted, so only a clearing pass blanks.
    if (operation == OP_CLEAR) {
      blank_field(field);
    } else {
      show_field(field, field.show_palette);
    }
  }
  if (operation != OP_CLEAR && binding != nullptr && record_field != nullptr)
    text_to_record(field, *binding, *record_field);
  (void)current;
  return last_key;
}

int edit_choice_field(int operation, int row_offset, int field_index, RecordBinding* binding,
                      const FieldDef* record_field, RecordImage* current) {
  (void)record_field;
  (void)current;
  char text[kFieldTextCapacity] = {};
  FieldDescriptor field = prepare_copy(operation, row_offset, field_index, text);
  if (operation == OP_CLEAR) {
    if (row_on_page(binding)) blank_field(field);
    return last_key;
  }
  if (field.input != nullptr) {
    run_field_input(field);
    // Esc puts back the text the field had on entry, which is empty for a field whose text its
    // after_edit hook produces: produce it again, so that the field shows the unchanged value.
    if (last_key == keys::Esc && field.after_edit != nullptr) field.after_edit(field);
  } else if (field.after_edit != nullptr) {
    field.after_edit(field);
  }
  if (row_on_page(binding)) {
    select_w(window_tag(link(field_index).panel));
    show_field(field, field.show_palette);
  }
  return last_key;
}

}  // namespace tarvelin
