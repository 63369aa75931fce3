// Fuzz target of the engine's date texts: arbitrary bytes read as a YYMMDD text under a
// two-digit-year window starting in any four-digit year, and as a text with two templates for
// reformat_date_text. Checks that a parsed date lies in its window, that a valid text parses to a
// date that exists, that a day number of a valid date reads back as the same text, and that
// reformatting keeps to the characters of the text and undoes itself.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "engine/calendar.h"
#include "tests/fuzz/fuzz_support.h"

namespace tarvelin::fuzz {
namespace {

constexpr int kStoreWindowStart = 1956;  // the database's window until start-up sets one
constexpr int kFirstDayNumberYear = 1980;

bool all_digits(const DateText& text) {
  return std::all_of(text, text + 6, [](char c) { return c >= '0' && c <= '9'; });
}

void check_date_text(const DateText& text, int window_start) {
  const CalDate date = parse_date_text(text, window_start);
  const bool valid = valid_date_text(text, window_start);
  if (!all_digits(text)) {
    check(date == CalDate{}, "a text with a non-digit parses to no date");
  } else {
    check(date.year >= window_start && date.year <= window_start + 99, "the year lies in the window");
    check(date.year % 100 == (text[0] - '0') * 10 + (text[1] - '0'), "the year keeps its two digits");
    if (valid) {
      check(date.month >= 1 && date.month <= 12 && date.day >= 1 &&
                date.day <= days_in_month(date.year, date.month),
            "a valid text is a date that exists");
    }
  }
  const DayNumber day = date_text_to_day_number(text, window_start);
  if (valid && all_digits(text) && date.year >= kFirstDayNumberYear && !day.overflow) {
    DateText back{};
    day_number_to_date_text(day.value, back);
    check(std::memcmp(back, text, 6) == 0, "a valid date's day number reads back as its text");
  }
}

void check_reformat(std::string_view src, std::string_view from, std::string_view to) {
  const std::string out = reformat_date_text(src, from, to);
  check(out.size() <= 19, "a reformatted text holds at most 19 characters");
  for (char c : out) check(src.find(c) != std::string_view::npos, "reformatting only moves characters");
  if (src.size() >= 6) {
    const std::string ymd = reformat_date_text(src, "MM-DD-YY", "YYMMDD");
    check(reformat_date_text(ymd, "YYMMDD", "MM-DD-YY") == src.substr(0, 6),
          "a date text reformatted there and back is unchanged");
  }
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  using namespace tarvelin::fuzz;
  if (size < 8) return 0;
  // Two bytes choose the window's first year (1000 to 9899, every year of the window four
  // digits long); the next six are the date text; the rest is "text|from|to" for reformatting.
  const int window_pick = data[0] | (data[1] << 8);
  const int window_start = (window_pick & 1) != 0 ? kStoreWindowStart : 1000 + window_pick % 8900;
  DateText text;
  std::memcpy(text, data + 2, 6);
  check_date_text(text, window_start);

  const std::string_view rest(reinterpret_cast<const char*>(data + 8), size - 8);
  const std::size_t first = rest.find('|');
  const std::size_t second = first == std::string_view::npos ? first : rest.find('|', first + 1);
  if (second == std::string_view::npos) {
    check_reformat(rest, "MM-DD-YY", "YYMMDD");
  } else {
    check_reformat(rest.substr(0, first), rest.substr(first + 1, second - first - 1), rest.substr(second + 1));
  }
  return 0;
}
