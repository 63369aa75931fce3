// Fuzz target of the screen toolkit's pictures and field editor: for one of the pictures the
// program's fields and results use, an arbitrary value written with num_to_text, an arbitrary
// field text rendered through the picture, and an arbitrary stream of keys typed into the field
// with edit_field on the in-memory console, with either editor mode. The field text lives in a
// buffer of exactly its width, so the sanitizers see any write past it; the checks hold the
// editor to its contract: it ends only on its ending keys and keeps the text within the field.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/result_items.h"
#include "forms/field_entry.h"
#include "forms/keys.h"
#include "forms/memory_console.h"
#include "forms/picture.h"
#include "forms/window.h"
#include "store/security_fields.h"
#include "tests/fuzz/fuzz_support.h"

namespace tarvelin::fuzz {
namespace {

struct Picture {
  std::string picture;
  std::int16_t kind;
};

std::int16_t field_kind(const char* picture, bool text) {
  if (std::strcmp(picture, "MM-DD-YY") == 0) return KIND_DATE;
  return text ? KIND_TEXT : KIND_NUMERIC;
}

// Pictures of the screens' own fields that neither table below holds (the screens keep their
// field tables to themselves): money amounts, a rate, a digit, upper-case and plain texts.
const Picture kScreenPictures[] = {
    {"$zzzz,zzz,zz9.99", KIND_NUMERIC}, {"zzzz,zz9.99999", KIND_NUMERIC}, {"9", KIND_NUMERIC},
    {"XXXXXXXXXXXXXXXX", KIND_TEXT}, {"XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX", KIND_TEXT},
    {"xxxxxxxxxx", KIND_TEXT}, {"xxxxxxxxxxxxxxxxxxxxx", KIND_TEXT},
    {"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", KIND_TEXT},
};

// Every picture of the screens, of the security record's fields and of the result items, once
// each.
std::vector<Picture> program_pictures() {
  std::set<std::pair<std::string, std::int16_t>> seen;
  for (const Picture& p : kScreenPictures) seen.insert({p.picture, p.kind});
  for (const FieldDef* f = kSecurityFields; f->name != nullptr; ++f) {
    const bool text = f->kind == FIELD_TEXT || f->kind == FIELD_TEXT_PLAIN || f->kind == FIELD_TEXT_EDITED;
    if (f->picture != nullptr && *f->picture != '\0') seen.insert({f->picture, field_kind(f->picture, text)});
  }
  for (int n = 1; n <= kResultItemCount; ++n) {
    const ResultItemDef& item = result_item(n);
    if (*item.picture != '\0') seen.insert({item.picture, field_kind(item.picture, item.kind == 0)});
  }
  std::vector<Picture> pictures;
  for (const auto& [picture, kind] : seen) pictures.push_back({picture, kind});
  return pictures;
}

// The keys edit_field may end with.
bool ending_key(int key) {
  static const std::set<int> kEnding = {
      keys::Enter, keys::Tab, keys::Esc, keys::Up, keys::Down, keys::PgUp, keys::PgDn,
      keys::CtrlLeft, keys::CtrlRight, keys::CtrlEnd, keys::CtrlHome, keys::CtrlPgDn, keys::CtrlPgUp,
      keys::Left, keys::Right, keys::Backspace, keys::MRelease};
  return kEnding.contains(key) || (key >= keys::F2 && key <= keys::F10);
}

// A key code from two input bytes: the characters 0 to 127 or a key code 257 to 385.
int key_of(std::uint8_t low, std::uint8_t high) {
  const int pick = (low | (high << 8)) % (128 + keys::MRelease - keys::Enter + 1);
  return pick < 128 ? pick : pick - 128 + keys::Enter;
}

// A number's text: digits, point and sign, or the printed "nan" of a value that is not a
// number, with the marks of a value that does not fit.
void check_number_text(const std::string& text, double value, int width) {
  check(text.size() <= static_cast<std::size_t>(std::max(width, 0)), "a number's text fits its width");
  if (std::isnan(value)) {
    const std::string printed = std::signbit(value) ? "-nan" : "nan";
    check(text == printed || (text.size() == static_cast<std::size_t>(width) &&
                              (text.empty() || (text[0] == '?' && printed.ends_with(text.substr(1))))),
          "a value that is not a number reads as printed, cut from the left");
    return;
  }
  for (char c : text) {
    check((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '?' || c == '<' || c == '>',
          "a number's text holds digits, point, sign and the marks of a misfit only");
  }
}

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  double real() {
    std::uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits |= static_cast<std::uint64_t>(byte()) << (8 * i);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  std::size_t left() const { return size_ - at_; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  using namespace tarvelin::fuzz;
  static const std::vector<Picture> pictures = program_pictures();
  Input in(data, size);
  const Picture& chosen = pictures[in.byte() % pictures.size()];
  const std::uint8_t modes = in.byte();
  const char* picture = chosen.picture.c_str();
  const int width = pic_width(picture);

  const double value = in.real();
  const std::string number = num_to_text(value, width, pic_decimals(picture));
  check_number_text(number, value, width);

  // The field text: the number's text, or width bytes of the input.
  auto text = std::make_unique<char[]>(static_cast<std::size_t>(width));
  std::memset(text.get(), 0, static_cast<std::size_t>(width));
  if ((modes & 4) != 0) {
    std::memcpy(text.get(), number.data(), std::min(number.size(), static_cast<std::size_t>(width)));
  } else {
    for (int i = 0; i < width; ++i) text[static_cast<std::size_t>(i)] = static_cast<char>(in.byte());
  }

  MemoryConsole console;
  init_w(console);
  set_calculator_entry((modes & 1) != 0);
  set_insert_mode((modes & 2) != 0);

  FieldDescriptor field;
  field.row = 5;
  field.column = static_cast<std::int16_t>(1 + (modes >> 3) % std::max(1, 81 - width));
  field.text = text.get();
  field.picture = picture;
  field.width = static_cast<std::int16_t>(width);
  field.kind = chosen.kind;
  field.cursor = 0;
  field.input = edit_field;

  const std::string cells = pic_render(field, picture, (modes & 8) != 0);
  check(cells.size() == static_cast<std::size_t>(width), "a rendered field has one cell per picture character");
  show_field(field, field.show_palette);

  // The keys; once they are used up, Enter for every further read (a message box may take one
  // before editing goes on), since Enter always ends editing.
  while (in.left() >= 2) {
    const std::uint8_t low = in.byte();
    console.keys({key_of(low, in.byte())});
  }
  console.on_read([&console] {
    if (console.script_left() == 0) console.keys({keys::Enter});
  });
  while (console.script_left() > 0) {
    const int key = edit_field(field);
    check(ending_key(key), "editing ends only with one of its ending keys");
    check(field.cursor >= 0 && field.cursor <= field.width, "the cursor stays within the field");
    show_field(field, field.show_palette);
  }
  close_w(false);
  return 0;
}
