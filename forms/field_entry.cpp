// The field input driver and the standard editor.

#include "forms/field_entry.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/mouse.h"
#include "forms/picture.h"
#include "forms/toolkit_state.h"
#include "forms/window.h"

namespace tarvelin {

HelpHook help_hook = nullptr;
FieldHitTest field_at = nullptr;

namespace {

std::size_t width_of(const FieldDescriptor& field) {
  return static_cast<std::size_t>(std::max<std::int16_t>(field.width, 0));
}

// Keys that end editing and leave the field shown in display mode.
bool is_ending_key(int key) {
  return (key >= keys::Enter && key <= keys::Esc) || key == keys::Up || key == keys::Down ||
         (key >= keys::PgUp && key <= keys::F10 && key != keys::F1) || key == keys::CtrlLeft ||
         key == keys::CtrlRight || (key >= keys::CtrlEnd && key <= keys::CtrlPgUp);
}

bool contains(std::span<const int> list, int key) {
  return std::find(list.begin(), list.end(), key) != list.end();
}

bool& insert_on() { return detail::toolkit().insert_on; }

// An Alt-letter key is never typed into a field: it ends editing when the field_input call in
// progress lists it (a command of the form), and is refused otherwise.
bool listed_command_key(int key) {
  return key >= keys::AltA && key < keys::Alt1 && contains(detail::toolkit().listed_ending_keys, key);
}

// One run of the standard editor over one field. The text is edited in `text_`; the field's
// buffer gets it back, with its sign, when editing ends.
class Editor {
 public:
  explicit Editor(FieldDescriptor& field);
  int run();

 private:
  bool numeric() const { return field_.kind == KIND_NUMERIC; }
  bool after_last() const;
  int cursor_cell() const;
  void paint(int palette, bool display_mode);
  void type(int key);
  void type_calculator(int key);
  void replace_last(int key);
  void erase_at(std::size_t position);
  void backspace();
  void handle_press();
  bool release_ends_editing() const;
  bool over_field(int row, int column) const;

  FieldDescriptor& field_;
  std::string picture_;
  std::string text_;
  std::vector<std::size_t> slots_;          // picture cells that take a character of the text
  std::vector<std::size_t> decimal_slots_;  // numeric: digit cells after the picture's "."
  std::size_t point_cell_ = std::string::npos;
  std::size_t last_digit_cell_ = 0;
  int integer_cells_ = 0;
  bool calculator_ = false;
  bool negative_ = false;
  bool sign_allowed_ = false;
  std::size_t position_ = 0;  // text position (not used for calculator-style entry)
  bool ended_ = false;
  int end_key_ = 0;
};

Editor::Editor(FieldDescriptor& field) : field_(field), picture_(field.picture ? field.picture : "") {
  if (field_.kind == KIND_TEXT && !picture_.empty()) {
    std::size_t width = width_of(field_);
    picture_.resize(width, picture_.back());
  }
  negative_ = pic_prepare(field_, picture_.c_str());
  text_ = field_text(field_);
  calculator_ = numeric() && calculator_entry() && pic_pure_numeric(picture_.c_str());
  sign_allowed_ = !picture_.empty() && (picture_.front() == '-' || picture_.back() == '-');
  for (std::size_t i = 0; i < picture_.size(); ++i) {
    char pc = picture_[i];
    bool digit_cell = pc == 'z' || pc == '9' || pc == '$';
    if (numeric()) {
      if (pc == '.' && point_cell_ == std::string::npos) point_cell_ = i;
      if (digit_cell) {
        last_digit_cell_ = i;
        if (point_cell_ == std::string::npos) ++integer_cells_;
        else decimal_slots_.push_back(i);
      }
      if (digit_cell || pc == '.') slots_.push_back(i);
    } else if (pic_class(field_.kind, pc) == 1) {
      slots_.push_back(i);
    }
  }
}

// True when the cursor stands after the last placeholder.
bool Editor::after_last() const {
  if (!calculator_) return position_ >= slots_.size();
  std::size_t point = text_.find('.');
  if (point != std::string::npos) return text_.size() - point - 1 >= decimal_slots_.size();
  return point_cell_ == std::string::npos && static_cast<int>(text_.size()) >= integer_cells_;
}

// The picture cell the screen cursor stands on.
int Editor::cursor_cell() const {
  if (slots_.empty()) return 0;
  std::size_t cell;
  if (calculator_) {
    std::size_t point = text_.find('.');
    if (point == std::string::npos)
      cell = point_cell_ != std::string::npos && point_cell_ > 0 ? point_cell_ - 1 : last_digit_cell_;
    else if (decimal_slots_.empty())
      cell = point_cell_;
    else
      cell = decimal_slots_[std::min(text_.size() - point - 1, decimal_slots_.size() - 1)];
  } else {
    cell = slots_[std::min(position_, slots_.size() - 1)];
  }
  return static_cast<int>(cell);
}

void Editor::paint(int palette, bool display_mode) {
  print_w(field_.row, field_.column, palette, pic_cells(field_.kind, text_, picture_.c_str(), display_mode, negative_));
}

void Editor::erase_at(std::size_t position) {
  if (position < text_.size()) text_.erase(position, 1);
}

// A key typed after the last placeholder. A number keeps the digits that fit: the key is
// refused with a beep, so that a digit past the last decimal never rounds or replaces one typed
// before. Text and dates replace their last character with it, when it fits there.
void Editor::replace_last(int key) {
  if (numeric()) {
    beep();
    return;
  }
  if (!(field_.flags & FLAG_REPLACE_LAST)) {
    ended_ = true;
    end_key_ = keys::Enter;
    return;
  }
  if (slots_.empty() || text_.empty()) return;
  if (!pic_accepts(key, picture_[slots_.back()], field_.kind)) {
    message_box("Invalid data entry - Please retry");
    return;
  }
  text_.back() = static_cast<char>(key);
}

void Editor::type_calculator(int key) {
  bool has_point = text_.find('.') != std::string::npos;
  if (key == '.' && !has_point && point_cell_ != std::string::npos) {
    // A text that already fills the field (a value shown cut, "?" first) has no room for it.
    if (text_.size() >= width_of(field_)) beep();
    else text_ += '.';
    return;
  }
  if (after_last()) {
    replace_last(key);
    return;
  }
  // The cell that takes the next character: the point once the integer cells are full,
  // otherwise a digit cell.
  std::size_t cell = !has_point && static_cast<int>(text_.size()) >= integer_cells_ ? point_cell_ : last_digit_cell_;
  if (!pic_accepts(key, picture_[cell], field_.kind) || text_.size() >= width_of(field_)) {
    beep();
    return;
  }
  text_ += static_cast<char>(key);
}

void Editor::type(int key) {
  if (calculator_) {
    type_calculator(key);
    return;
  }
  if (key == '.' && numeric() && point_cell_ != std::string::npos) {
    // The point jumps to the picture's "." and to the text's "." when it has one.
    std::size_t point = text_.find('.');
    if (point != std::string::npos) position_ = point;
  }
  if (after_last()) {
    replace_last(key);
    if (!ended_) position_ = slots_.size();
    return;
  }
  if (!pic_accepts(key, picture_[slots_[position_]], field_.kind)) {
    beep();
    return;
  }
  bool on_point = numeric() && position_ < text_.size() && text_[position_] == '.' && key != '.';
  bool shift = (insert_on() && text_.size() < width_of(field_)) || on_point;
  if (shift) text_.insert(position_, 1, static_cast<char>(key));
  else if (position_ < text_.size()) text_[position_] = static_cast<char>(key);
  else if (text_.size() < width_of(field_)) text_ += static_cast<char>(key);
  else { beep(); return; }
  if (text_.size() > width_of(field_)) text_.resize(width_of(field_));
  ++position_;
}

void Editor::backspace() {
  if (calculator_) {
    if (text_.empty()) {
      ended_ = true;
      end_key_ = keys::Backspace;
    } else {
      text_.pop_back();
    }
    return;
  }
  if (position_ == 0) {
    erase_at(0);
    ended_ = true;
    end_key_ = keys::Backspace;
    return;
  }
  --position_;
  bool was_point = position_ < text_.size() && text_[position_] == '.';
  erase_at(position_);
  if (numeric() && was_point) position_ = text_.size();
}

bool Editor::over_field(int row, int column) const {
  WindowArea w = current_window();
  int top = w.row + field_.row - 1, left = w.column + field_.column - 1;
  return row == top && column >= left && column < left + static_cast<int>(picture_.size());
}

// A press inside the field moves the cursor to the pressed cell, by queued Left and Right keys.
void Editor::handle_press() {
  const MouseState& m = mouse_state();
  if (calculator_ || !over_field(m.row, m.column)) return;
  auto cell = static_cast<std::size_t>(m.column - (current_window().column + field_.column - 1));
  auto slot = static_cast<std::size_t>(std::lower_bound(slots_.begin(), slots_.end(), cell) - slots_.begin());
  std::size_t target = std::min(slot, text_.size());
  for (std::size_t p = position_; p < target; ++p) push_key(keys::Right);
  for (std::size_t p = target; p < position_; ++p) push_key(keys::Left);
}

bool Editor::release_ends_editing() const {
  const MouseState& m = mouse_state();
  if (over_field(m.row, m.column) || !field_at) return false;
  WindowArea w = current_window();
  return field_at(m.row - w.row + 1, m.column - w.column + 1);
}

int Editor::run() {
  WindowArea w = current_window();
  MouseRect rect{w.row + field_.row - 1, w.column + field_.column - 1, w.row + field_.row - 1,
                 w.column + field_.column + static_cast<int>(picture_.size()) - 2};
  add_mouse_region(rect, 0, -1, "INPUT");
  CursorShape old_shape = cursor_shape(insert_on() ? CursorShape::block : CursorShape::underline);
  int old_visible = cursor_show(1);
  bool first = true;
  while (!ended_) {
    paint(field_.edit_palette, false);
    field_.cursor = static_cast<std::int16_t>(calculator_ ? text_.size() : position_);
    cursor_w(field_.row, field_.column + cursor_cell());
    int key = get_key();
    if (first && key >= ' ' && key <= 255 && (field_.flags & FLAG_TYPING_REPLACES) && !insert_on()) {
      text_.clear();
      position_ = 0;
    }
    const bool starts_number = (key >= '0' && key <= '9') || (key == '-' && sign_allowed_);
    if (first && starts_number && numeric() && !insert_on()) {
      // Typing a number replaces the old value, sign included: a first digit starts a new
      // number, a first minus a new negative one.
      text_.clear();
      negative_ = false;
      position_ = 0;
    }
    first = false;
    if (key == '-' && numeric() && sign_allowed_) {
      negative_ = !negative_;
    } else if (is_ending_key(key) || listed_command_key(key)) {
      ended_ = true;
      end_key_ = key;
    } else if (key == keys::F1) {
      show_help(field_.help);
    } else if (key == keys::Ins) {
      insert_on() = !insert_on();
      cursor_shape(insert_on() ? CursorShape::block : CursorShape::underline);
    } else if (key == keys::Left) {
      if (position_ == 0 || calculator_) { ended_ = true; end_key_ = key; }
      else --position_;
    } else if (key == keys::Right) {
      if (calculator_) continue;
      if (position_ >= text_.size() || position_ >= slots_.size()) { ended_ = true; end_key_ = key; }
      else ++position_;
    } else if ((key == keys::Home || key == keys::End) && !numeric()) {
      position_ = key == keys::Home ? 0 : text_.size();
    } else if (key == keys::Backspace) {
      backspace();
    } else if (key == keys::Del) {
      if (!calculator_) erase_at(position_);
    } else if (key == keys::MPress) {
      handle_press();
    } else if (key == keys::MRelease) {
      if (release_ends_editing()) { ended_ = true; end_key_ = key; }
    } else if (key > 255) {
      beep();
    } else {
      type(key);
    }
  }
  if (numeric() && text_.empty()) text_.assign(1, '0');
  paint(field_.show_palette, is_ending_key(end_key_) || listed_command_key(end_key_));
  set_field_text(field_, text_);
  pic_restore_sign(field_, negative_);
  remove_mouse_regions("INPUT");
  cursor_show(old_visible);
  cursor_shape(old_shape);
  return end_key_;
}

}  // namespace

bool insert_mode() { return insert_on(); }
void set_insert_mode(bool on) { insert_on() = on; }

void show_help(int topic) {
  if (help_hook) help_hook(topic);
}

int field_input(FieldDescriptor& field, std::initializer_list<int> ending_keys) {
  return field_input(field, std::span<const int>(ending_keys.begin(), ending_keys.size()));
}

int field_input(FieldDescriptor& field, std::span<const int> ending_keys) {
  std::span<const int>& listed = detail::toolkit().listed_ending_keys;
  struct Restore {
    std::span<const int>& listed;
    std::span<const int> outer;
    ~Restore() { listed = outer; }
  } restore{listed, std::exchange(listed, ending_keys)};
  if (field.on_entry && field.on_entry(field) == 0) {
    last_key = keys::Esc;
    return keys::Esc;
  }
  const std::string saved = field_text(field);
  int key = last_key;
  for (;;) {
    if (field.input) {
      key = field.input(field);
      last_key = key;
    }
    bool done = false;
    if (key == keys::Esc) {
      set_field_text(field, saved);
      done = true;
    } else if (key == keys::Enter || contains(ending_keys, key)) {
      done = !field.validate || field.validate(field) != 0;
    }
    // Without an input hook nothing can change the field, so the key that reached it ends it.
    if (done || !field.input) break;
  }
  if (key != keys::Esc && field.after_edit) field.after_edit(field);
  last_key = key;
  return key;
}

int edit_field(FieldDescriptor& field) {
  if (!field.text || field.width <= 0 || !field.picture || !*field.picture) return keys::Enter;
  return Editor(field).run();
}

void show_field(FieldDescriptor& field, int palette) {
  if (field.width <= 0 || !field.text || pic_width(field.picture) == 0) return;
  print_w(field.row, field.column, palette, pic_render(field, field.picture, true));
}

}  // namespace tarvelin
