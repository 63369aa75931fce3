// The values that several result items of one results run compute alike, kept so that the run
// computes each once: the schedule's anchor dates, the pricing form of a periodic security to each
// redemption, the first two derivatives of its price, and the terms of holding it to redemption. run_results owns one for the length of a run and lends it to the
// items table (ResultItems::memo), and the pricing of a schedule date off the coupon schedule lends
// one whose form to maturity carries that date's redemption value; outside a run the table lends none and every call computes
// afresh. An entry is filled on first use and read by later items of the same run, which is sound
// because every input it rests on (the record and the anchor items, the schedule items, or the
// yield and the redemption case, the prices and counts of the holding terms) is final before any
// item asks for it.
#pragma once

#include <optional>

#include "engine/measure_items.h"
#include "engine/pricing.h"
#include "engine/schedule.h"

namespace tarvelin {

struct RunMemo {
  // Read by the schedule items from Pds Begin to First on, after the anchor dates are computed.
  std::optional<ScheduleAnchors> anchors;
  std::optional<PeriodicForm> form_to_call;
  std::optional<PeriodicForm> form_to_maturity;
  struct Sensitivity {
    double first, second;  // dP/dY and d2P/dY2, Y the annual yield as a fraction
  };
  std::optional<Sensitivity> sensitivity;
  // Read by the after-tax yield, the yield with reinvestment and the future value.
  std::optional<HoldingTerms> holding;
};

}  // namespace tarvelin
