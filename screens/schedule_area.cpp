/*
 * Lets the user edit the working security's call and put rows and view their pricing, each in a
 * loop that repaints, reads one key and acts on it. An edited row travels through `pending`: the
 * command fills it, the entry form's field handlers show and change it, and enter_row merges it
 * into a copy of the schedule, which replaces the real one only after passing the checks. The
 * results view prices a copy of the working record, turns the figures into text lines once and
 * scrolls those. Both commands finish in leave_to_main_screen, so the main form is current
 * afterwards.
 */
#include "screens/schedule_area.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "engine/bond_calculator.h"
#include "engine/call_schedule.h"
#include "forms/choice_list.h"
#include "forms/field_entry.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/palette.h"
#include "forms/window.h"
#include "screens/area_fields.h"
#include "screens/commands.h"
#include "screens/form_driver.h"
#include "screens/main_screen.h"
#include "screens/results_area.h"
#include "screens/run_state.h"
#include "store/day_number.h"
#include "types/security_types.h"

namespace tarvelin {

namespace {

// Help topics of the area, its fields and its results view.
constexpr int kAreaHelp = 1750;
constexpr int kKindHelp = 1751;
constexpr int kDateHelp = 1752;
constexpr int kPriceHelp = 1753;
constexpr int kResultsHelp = 1754;

// The lower half: the title on row 12, the headings on 13, the list on 14 to 21, the entry form
// on 22 and the hint on 23.
constexpr int kTop = 12;
constexpr int kRows = 12;
constexpr int kHeadingRow = 13;
constexpr int kListTop = 14;
constexpr int kListRows = 8;
constexpr int kEntryRow = 22;
constexpr int kHintRow = 23;
// The results view scrolls rows 14 to 23.
constexpr int kViewRows = 10;

constexpr const char* kDatePicture = "MM-DD-YY";
constexpr const char* kPricePicture = "zzz9.9999999";
constexpr const char* kKindPicture = "XXXX";
constexpr std::array<const char*, 2> kKinds = {"Call", "Put"};
constexpr ListArea kKindArea{17, 1, 5, 20};

// The row being entered: what the entry form's fields start from and store into.
struct PendingRow {
  ScheduleEntry entry;
  // False until a date passes check_date; while it is false the Date field starts empty and
  // enter_row refuses the row.
  bool dated = false;
};
// Shared because the field handlers receive only their descriptor. It must be filled before
// enter_row runs the form, and it survives a refused attempt, so the form starts again with what
// was typed.
PendingRow pending;

// Each part is reduced to two digits, so July 1, 2031 gives "07-01-31": eight characters, which
// keeps the columns after it aligned.
std::string date_text(const CalDate& d) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d-%02d-%02d", d.month % 100, d.day % 100, d.year % 100);
  return text;
}
// Pads to twelve characters so that prices line up under the headings: 101.5 becomes "
// 101.5000000".
std::string price_text(double price) {
  char text[32];
  std::snprintf(text, sizeof text, "%12.7f", price);
  return text;
}
// Ten characters with the percent sign, the same width that view_lines fills with blanks when
// there is no yield to show.
std::string yield_text(double yield) {
  char text[32];
  std::snprintf(text, sizeof text, "%9.3f%%", yield);
  return text;
}

// The entry form's fields: Kind chosen from a list, Date and Price typed.
int kind_on_entry(FieldDescriptor& field) {
  set_field_text(field, kKinds[static_cast<std::size_t>(pending.entry.kind)]);
  return 1;
}
int choose_kind(FieldDescriptor& field) {
  show_field(field, field.edit_palette);
  const int start = static_cast<int>(pending.entry.kind);
  const int choice = choice_list(kKinds, "Kind", start, kKindArea, true, kKindHelp);
  // The list's answers follow the order of kKinds, 0 for Call and 1 for Put. Another answer
  // changes nothing, and the field is written again with the kind it had.
  if (choice == 0 || choice == 1) pending.entry.kind = choice == 0 ? ScheduleKind::CALL : ScheduleKind::PUT;
  set_field_text(field, kKinds[static_cast<std::size_t>(pending.entry.kind)]);
  return last_key;
}
void show_kind(FieldDescriptor& field) { kind_on_entry(field); }

int date_on_entry(FieldDescriptor& field) {
  const CalDate& d = pending.entry.date;
  char digits[16] = "";
  // The field text holds digits without the picture's hyphens, so March 5, 2027 is written
  // "030527"; an undated row leaves it empty.
  if (pending.dated)
    std::snprintf(digits, sizeof digits, "%02d%02d%02d", d.month % 100, d.day % 100, d.year % 100);
  set_field_text(field, digits);
  return 1;
}
int check_date(FieldDescriptor& field) {
  // The typed digits are reordered for the date functions: "030527" becomes "270305". The window
  // then settles the century, and the check and the parse must use the same one.
  const std::string yymmdd = reformat_date_text(field_text(field), field.picture, "YYMMDD");
  DateText text{};
  std::copy_n(yymmdd.begin(), std::min(yymmdd.size(), sizeof text), text);
  const int window = stored_date_window();
  // The length is tested first, because a text of another size would leave DateText partly filled
  // or cut short. On refusal pending keeps its former date.
  if (yymmdd.size() != sizeof text || !valid_date_text(text, window)) {
    message_box("Bad numbers for date (%s)", field.picture);
    return 0;
  }
  pending.entry.date = parse_date_text(text, window);
  pending.dated = true;
  return 1;
}

int price_on_entry(FieldDescriptor& field) {
  write_field_decimals(field, pending.entry.price);
  return 1;
}
int check_price(FieldDescriptor& field) {
  pending.entry.price = field_number(field);
  return 1;
}

constexpr FieldLink kEntryLink = choice_link();
// Slot 0 is a filler here and in kEntryFields because fields count from 1. Both arrays must keep
// the same order: Kind, Date, Price.
const FieldLink kEntryLinks[] = {{}, kEntryLink, kEntryLink, kEntryLink, end_link()};
const FieldDescriptor kEntryFields[] = {
    {},
    area_field(kEntryRow, 9, kKindPicture, kKindHelp, KIND_TEXT,
               {.on_entry = kind_on_entry, .input = choose_kind, .after_edit = show_kind}),
    area_field(kEntryRow, 21, kDatePicture, kDateHelp, KIND_DATE,
               {.on_entry = date_on_entry, .input = edit_field, .validate = check_date}),
    area_field(kEntryRow, 38, kPricePicture, kPriceHelp, KIND_NUMERIC,
               {.on_entry = price_on_entry, .input = edit_field, .validate = check_price}),
    {}};

// Enter past the price completes the row; Tab goes back, Esc leaves it.
constexpr int kEntryKeys[] = {keys::Esc, keys::Tab};
constexpr FormRules kEntryRules{.ending_keys = kEntryKeys,
                                .key_bar = kAcceptBackExitBar,
                                .past_last = PastLastField::COMPLETE};
// The driver's registration holds a pointer to its definition, so this object and the arrays it
// uses have to last for the whole run.
const FormDef kEntryForm{FORM_SCHEDULE_ENTRY, kEntryLinks, kEntryFields, kEntryRules};

constexpr KeyItem kAreaBar[] = {{keys::F1, "Help"},     {keys::F3, "Add"},
                                {keys::Enter, "Chg"},   {keys::F4, "Del"},
                                {keys::alt('y'), "Results"}, {keys::Esc, "Exit"}};
constexpr KeyItem kViewBar[] = {
    {keys::F1, "Help"}, {keys::F3, "Set Call"}, {keys::PgDn, "Scroll"}, {keys::Esc, "Exit"}};

void blank_lower_half() {
  // blank_block paints into the current window, so the main window is selected first; the print
  // calls that follow a blanking rely on this too.
  select_w(kMainWindowTag);
  blank_block(kTop, 1, kRows, screen_columns());
}

// The list, scrolled so that the highlighted row shows.
void paint_area(int highlighted, int& first) {
  const std::vector<ScheduleEntry>& schedule = run_state().schedule;
  const int count = static_cast<int>(schedule.size());
  // Scrolls only as far as the highlight needs. With first at 0 and the highlight moved to index
  // 10, first becomes 10 - 8 + 1 = 3 and indexes 3 to 10 show.
  if (highlighted < first) first = highlighted;
  if (highlighted >= first + kListRows) first = highlighted - kListRows + 1;
  blank_lower_half();
  print_w(kTop, 28, PAL_TITLE, "CALL AND PUT SCHEDULE");
  char counted[48];
  std::snprintf(counted, sizeof counted, "%d of %d rows", count, kScheduleRows);
  print_w(kTop, 60, PAL_DATA_LABEL, counted);
  print_w(kHeadingRow, 2, PAL_LABEL, "Row  Kind  Date             Price");
  if (count == 0) print_w(kListTop, 2, PAL_NORMAL, "No rows yet: F3 adds a call or a put.");
  for (int i = first; i < count && i < first + kListRows; ++i) {
    const ScheduleEntry& e = schedule[static_cast<std::size_t>(i)];
    char line[80];
    std::snprintf(line, sizeof line, "%3d  %-4s  %s  %s", i + 1, kKinds[static_cast<std::size_t>(e.kind)],
                  date_text(e.date).c_str(), price_text(e.price).c_str());
    print_w(kListTop + i - first, 2, i == highlighted ? PAL_EDIT : PAL_NORMAL, line);
  }
  print_w(kEntryRow, 2, PAL_LABEL, "Kind:");
  print_w(kEntryRow, 14, PAL_LABEL, "Date:");
  print_w(kEntryRow, 31, PAL_LABEL, "Price:");
  print_w(kHintRow, 2, PAL_NORMAL, "F3 adds a row, Enter changes the highlighted one, F4 deletes it.");
  keys_w(kAreaBar);
}

// Runs the entry form until the row is accepted (true, the schedule holds it in date order) or
// left with Esc. `replacing` is the row being changed, -1 for a new one.
bool enter_row(int replacing, int& highlighted) {
  RunState& state = run_state();
  select_form(FORM_SCHEDULE_ENTRY);
  for (;;) {
    const bool completed = run_on_main_record(OP_EDIT) == 1;
    if (!completed) {
      select_form(FORM_MAIN);
      return false;
    }
    // The change is tried on a copy, so a refused row leaves the schedule untouched. A row being
    // changed is removed before its new version goes in, or it would count as a second row beside
    // itself.
    std::vector<ScheduleEntry> candidate = state.schedule;
    if (replacing >= 0) candidate.erase(candidate.begin() + replacing);
    candidate.push_back(pending.entry);
    sort_schedule(candidate);
    // An undated row skips the schedule check, since its date is only the default; its message is
    // made below, once sorting has given it a row number.
    std::string problem = pending.dated ? schedule_problem(state.record, candidate) : std::string();
    // Sorting may have moved the row, so it is found again by its contents. The index numbers the
    // message and, on success, becomes the highlight.
    const auto at = std::find_if(candidate.begin(), candidate.end(), [](const ScheduleEntry& e) {
      return e.date == pending.entry.date && e.kind == pending.entry.kind && e.price == pending.entry.price;
    });
    const int row = static_cast<int>(at - candidate.begin());
    if (!pending.dated) problem = "Row " + std::to_string(row + 1) + ": Date must be given.";
    if (problem.empty()) {
      state.schedule = std::move(candidate);
      highlighted = row;
      select_form(FORM_MAIN);
      return true;
    }
    // The entry form is still selected here, so the next pass runs it again without another
    // select_form.
    message_box_help(kAreaHelp, "%s", problem.c_str());
  }
}

// The figures of the schedule for the security as Calculate prices it: its type's conventions,
// then the engine's check and schedule pricing.
ScheduleFigures schedule_figures() {
  RunState& state = run_state();
  // The copy takes the refreshed conventions, so viewing results leaves the working record as it
  // was. With a negative sectype there is no type to copy from, and the record is passed on
  // unchanged.
  SecurityRecord priced = state.record;
  if (priced.sectype >= 0) security_types().refresh_conventions(priced);
  return price_schedule(priced, state.schedule);
}

// One line of the results view and its palette.
struct ViewLine {
  std::string text;
  int palette = PAL_NORMAL;
};

std::vector<ViewLine> view_lines(const ScheduleFigures& f) {
  std::vector<ViewLine> lines;
  for (std::size_t i = 0; i < f.rows.size(); ++i) {
    const DateFigure& d = f.rows[i];
    const char* kind = d.maturity ? "Mat" : kKinds[static_cast<std::size_t>(d.kind)];
    const bool workout = static_cast<int>(i) == f.workout;
    const bool best_put = static_cast<int>(i) == f.best_put;
    // The kind is padded to 6 characters, then come 8 for the date and 12 for each price, so the
    // redemption price ends at character 26 and the dollar price at 38, where their headings in
    // paint_view end.
    std::string line = std::string(kind) + std::string(6 - std::string(kind).size(), ' ') +
                       date_text(d.date) + price_text(d.redemption);
    if (d.priced) {
      line += price_text(d.price);
      line += f.at_price ? yield_text(d.yield) : std::string(10, ' ');
    } else {
      line += "  cannot be priced";
    }
    // The two marks are independent: one row can carry both words, and either is enough for the
    // result palette.
    if (workout) line += "  Workout";
    if (best_put) line += "  Best put";
    lines.push_back({line, workout || best_put ? PAL_RESULT : PAL_NORMAL});
  }
  lines.push_back({"", PAL_NORMAL});
  if (f.crossovers.empty()) {
    lines.push_back({"No other date is the workout at any yield from 0% to 40%.", PAL_NORMAL});
    return lines;
  }
  lines.push_back({"Crossover prices (above each price the first date is the workout):",
                   PAL_LABEL});
  // A crossover holds indexes into f.rows, so both dates are looked up there; the higher-price row
  // comes first, as the heading above the list expects.
  for (const Crossover& x : f.crossovers) {
    lines.push_back({date_text(f.rows[static_cast<std::size_t>(x.higher_price_row)].date) + " / " +
                         date_text(f.rows[static_cast<std::size_t>(x.lower_price_row)].date) + "  at" +
                         price_text(x.price) + "  yield" + yield_text(x.yield),
                     PAL_NORMAL});
  }
  return lines;
}

void paint_view(const ScheduleFigures& f, const std::vector<ViewLine>& lines, int first) {
  blank_lower_half();
  // workout has to name a row here; run_results_view returns on figures that are not calculated
  // before it paints.
  const DateFigure& w = f.rows[static_cast<std::size_t>(f.workout)];
  char title[96];
  // The title gives the figure that was computed: a yield when the security was priced from its
  // price, otherwise a price. The Yield heading appears only in the first case.
  if (f.at_price)
    std::snprintf(title, sizeof title, "Yield to worst: %s to %s", yield_text(w.yield).c_str(),
                  date_text(w.date).c_str());
  else
    std::snprintf(title, sizeof title, "Price to worst: %s to %s", price_text(w.price).c_str(),
                  date_text(w.date).c_str());
  print_w(kTop, 2, PAL_TITLE, title);
  print_w(kHeadingRow, 2, PAL_LABEL,
          f.at_price ? "Kind  Date       Redeem at       Price     Yield"
                     : "Kind  Date       Redeem at       Price");
  for (int i = 0; i < kViewRows && first + i < static_cast<int>(lines.size()); ++i) {
    const ViewLine& l = lines[static_cast<std::size_t>(first + i)];
    // Text starts in column 2, so it is cut to the screen width less 2, which is 78 characters on
    // an 80-column screen.
    print_w(kListTop + i, 2, l.palette, l.text.substr(0, static_cast<std::size_t>(screen_columns() - 2)));
  }
  keys_w(kViewBar);
}

// F3 of the results view: the workout call becomes the main screen's Call Date and Call Price.
bool set_workout_call(const ScheduleFigures& f) {
  const DateFigure& w = f.rows[static_cast<std::size_t>(f.workout)];
  // A workout at maturity returns false with the record unchanged, which keeps the view open after
  // the message.
  if (w.maturity) {
    message_box_help(kResultsHelp, "Maturity is the workout: there is no call to set.");
    return false;
  }
  RunState& state = run_state();
  char yymmdd[16];
  // The century is dropped here and set_record_date gets the date window to restore it: July 1,
  // 2031 is passed as "310701".
  std::snprintf(yymmdd, sizeof yymmdd, "%02d%02d%02d", w.date.year % 100, w.date.month % 100, w.date.day % 100);
  set_record_date(state.record, RecordDate::CALL, yymmdd, stored_date_window());
  state.record.callprice = w.redemption;
  return true;
}

void leave_to_main_screen() {
  blank_lower_half();
  select_form(FORM_MAIN);
  // Running the main form to show writes its fields from the record again, which is how a call
  // date and price set in the results view reach the screen.
  run_on_main_record(OP_SHOW);
}

}  // namespace

void register_schedule_area() { register_form(kEntryForm); }

namespace {

// The results view until Esc, or F3 that set the workout call (true). The lower half is blank
// after it.
bool run_results_view() {
  clear_results_area();
  if (run_state().schedule.empty()) {
    message_box_help(kResultsHelp, "The security has no schedule: Alt-S enters one.");
    return false;
  }
  const ScheduleFigures f = schedule_figures();
  if (!f.calculated) {
    message_box_help(kResultsHelp, "%s", f.message.c_str());
    return false;
  }
  const std::vector<ViewLine> lines = view_lines(f);
  // The highest first line that still fills the view: 13 lines give 3, and 10 or fewer give 0, so
  // the text cannot scroll. PgDn from 0 with 13 lines asks for 10 and is clamped to 3.
  const int last_first = std::max(0, static_cast<int>(lines.size()) - kViewRows);
  int first = 0;
  bool call_set = false;
  for (;;) {
    paint_view(f, lines, first);
    const int key = get_key();
    if (key == keys::Esc) break;
    if (key == keys::F1) show_help(kResultsHelp);
    if (key == keys::F3 && set_workout_call(f)) {
      call_set = true;
      break;
    }
    if (key == keys::Down || key == keys::Up || key == keys::PgDn || key == keys::PgUp) {
      const int step = key == keys::Down ? 1 : key == keys::Up ? -1 : key == keys::PgDn ? kViewRows : -kViewRows;
      first = std::clamp(first + step, 0, last_first);
    }
  }
  blank_lower_half();
  return call_set;
}

}  // namespace

void schedule_results_command() {
  // The answer is not needed: whether or not a call was set, the main form is shown again from the
  // record.
  run_results_view();
  leave_to_main_screen();
}

void schedule_command() {
  RunState& state = run_state();
  clear_results_area();
  int highlighted = 0;
  int first = 0;
  for (;;) {
    const int count = static_cast<int>(state.schedule.size());
    // One clamp serves all the keys below, which may leave the highlight out of range. With 5 rows
    // and the highlight at 2, End gives 7, which becomes 4; deleting the last row leaves it one
    // too high; an empty schedule gives 0.
    highlighted = std::clamp(highlighted, 0, std::max(0, count - 1));
    paint_area(highlighted, first);
    const int key = get_key();
    if (key == keys::Esc) break;
    if (key == keys::F1) show_help(kAreaHelp);
    if (key == keys::Down || key == keys::Up || key == keys::PgDn || key == keys::PgUp ||
        key == keys::Home || key == keys::End) {
      const int step = key == keys::Down ? 1 : key == keys::Up ? -1 : key == keys::PgDn ? kListRows
                     : key == keys::PgUp ? -kListRows : key == keys::Home ? -count : count;
      highlighted += step;
    }
    // Only adding is limited: changing a row removes one and adds one, so the count stays the
    // same.
    if ((key == keys::F3 || key == keys::Ins) && count >= kScheduleRows)
      message_box_help(kAreaHelp, "A schedule holds at most %d rows.", kScheduleRows);
    else if (key == keys::F3 || key == keys::Ins) {
      // A new row starts as an undated call at 100, and -1 tells enter_row that no row is
      // replaced.
      pending = PendingRow{ScheduleEntry{ScheduleKind::CALL, {}, 100}, false};
      enter_row(-1, highlighted);
    }
    if (key == keys::Enter && count > 0) {
      // A stored row counts as dated, so its date fills the field. The same variable can serve
      // twice because the row index is passed by value and the highlight by reference.
      pending = PendingRow{state.schedule[static_cast<std::size_t>(highlighted)], true};
      enter_row(highlighted, highlighted);
    }
    if ((key == keys::F4 || key == keys::Del) && count > 0)
      state.schedule.erase(state.schedule.begin() + highlighted);
    // Once the view has set the workout call, the main screen shows it.
    if (key == keys::alt('y') && run_results_view()) break;
  }
  leave_to_main_screen();
}

}  // namespace tarvelin
