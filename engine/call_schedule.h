// Call and put schedules: the yield (at the trade price) or the price (at the trade yield) to every
// date of a schedule and to maturity, the workout date, the holder's best put, and the crossover
// prices at which the workout passes from one date to another.
//
// Each date is priced exactly as the engine prices the security's single call: a date on the
// coupon schedule is the call date of the record (its price the call price) and takes the call
// results of a calculation; a date off the coupon schedule ends in an odd last period, so it is
// priced as a maturity on that date after a last full coupon on the coupon date before it,
// redeemed at its price. Maturity is the last row, redeemed at 100. At a price the workout is the
// lowest yield over the calls and maturity (yield to worst), at a yield the lowest price (price to worst); puts are not part of the worst: the put that is best for the
// holder (the highest yield, or the highest price) is marked instead. Pure functions of the record
// and the schedule; no screen, file or clock.
#pragma once

#include <string>
#include <vector>

#include "engine/calendar.h"
#include "engine/security_record.h"

namespace tarvelin {

enum class ScheduleKind { CALL, PUT };

// One row of a schedule: a call (the issuer may redeem) or a put (the holder may sell back) on a
// date at a price per 100 par.
struct ScheduleEntry {
  ScheduleKind kind = ScheduleKind::CALL;
  CalDate date;
  double price = 0;
};

// The most rows a schedule holds.
inline constexpr int kScheduleRows = 40;

// The refusal of a schedule for the record, naming the row (counted from 1) that is wrong, or an
// empty text when every row is sound: a date on or before settlement, after maturity or given
// twice, a price at or below 0, more rows than kScheduleRows.
std::string schedule_problem(const SecurityRecord& record, const std::vector<ScheduleEntry>& schedule);

// The entries in date order (stable for equal dates).
void sort_schedule(std::vector<ScheduleEntry>& schedule);

// The figure of one date.
struct DateFigure {
  ScheduleKind kind = ScheduleKind::CALL;
  bool maturity = false;   // the maturity row (kind CALL, redemption 100)
  CalDate date;
  double redemption = 0;   // the price paid at the date
  bool priced = false;     // false when the date cannot be priced (its terms fail the checks)
  double price = 0;        // dollar price to the date, after concession and rounding
  double yield = 0;        // annual yield to the date in percent (at a price)
};

// Two dates that take turns as the workout, and the dollar price (before rounding) at which their
// yields are equal: above it the earlier row is the workout, below it the later one (earlier and
// later by row). yield is that common yield in percent.
struct Crossover {
  int higher_price_row = 0;  // the workout at prices above the crossover
  int lower_price_row = 0;   // the workout at prices below it
  double price = 0;
  double yield = 0;
};

struct ScheduleFigures {
  bool calculated = false;
  std::string message;        // why nothing was calculated
  bool at_price = false;      // yields at the trade price; otherwise prices at the trade yield
  std::vector<DateFigure> rows;  // the schedule in date order, then maturity
  int workout = -1;           // row of the yield or price to worst
  int best_put = -1;          // row of the holder's best put, -1 without puts
  std::vector<Crossover> crossovers;  // from the highest price down
};

// The figures of the schedule for the record (the record's own call date and price are not read).
// The record must pass the checks of a calculation, be a coupon security (coupon type 3 or 4) and
// trade at a price or a yield; otherwise message says why. The schedule must pass schedule_problem.
ScheduleFigures price_schedule(const SecurityRecord& record, std::vector<ScheduleEntry> schedule);

// The record with its call date and call price replaced by the date and price of the entry.
SecurityRecord with_call(const SecurityRecord& record, const ScheduleEntry& entry);

}  // namespace tarvelin
