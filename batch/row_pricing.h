// One security priced as the calculator prices it: its conventions copied again from its type,
// the Calculate check, every result of its coupon type's layout, and, when the record holds them,
// the extension amounts for its par amount and the return to its horizon date. What the screen
// would show is marked item by item, so that a row lists exactly the figures the screen paints.
// Works on the caller's record and figures only; re-entrant, so worker threads each price their
// own rows.
#pragma once

#include <string>

#include "engine/call_schedule.h"
#include "engine/horizon_return.h"
#include "engine/item_values.h"
#include "engine/result_items.h"
#include "engine/security_record.h"
#include "types/security_types.h"

namespace tarvelin::batch {

struct RowFigures {
  bool calculated = false;  // the Calculate check passed and the results were computed
  int16_t cpntype = 0;      // the coupon type the security was priced under
  std::string failure;      // the check's message on one line: the Calculate or the horizon check
  ResultItems items{};
  ShownItems shown;  // the items the screen shows for this security

  bool extension = false;  // a par amount was given: the four amounts below hold
  double principal = 0, interest = 0, total = 0, at_maturity = 0;

  bool horizon = false;  // a horizon date was given and its check passed: horizon_result holds
  HorizonReturn horizon_result;

  bool schedule = false;  // a call or put schedule was given and priced: schedule_figures holds
  ScheduleFigures schedule_figures;
};

// Prices the record into figures, which may hold an earlier row's: its flags start afresh and
// every figure it marks is computed for this record; with a schedule that is not empty, its
// workout too (a schedule the engine refuses fails the row with the refusal, naming its row). Requires: record read from a row or the
// database, its sectype in the table or -1 (the check then reports the missing Security Type).
void price_record(SecurityRecord& record, const SecurityTypes& types, RowFigures& figures,
                  const std::vector<ScheduleEntry>* schedule = nullptr);

// A check's message on one line: its heading, then its lines joined by "; ".
std::string one_line(const std::string& message);

}  // namespace tarvelin::batch
