// A storage driver for tests, built from another driver's table: every call goes to that driver,
// but the nth call the record-file layer makes (counting every slot, from 1) answers the given
// status instead, without reaching it. The layer's own handling of a failing driver (its
// messages, its retries, the end of the run) is swept with it. One at a time; not thread-safe.
#pragma once

#include "store/record_file.h"

namespace tarvelin::testing {

struct DriverFault {
  int nth = 0;           // the call that fails; 0 for none
  int status = RF_OK;    // what it answers
  int calls = 0;         // calls so far
  const char* struck = nullptr;  // the slot of the call that failed, once it has
};

namespace failing_detail {
inline const RecordDriver* inner = nullptr;
inline DriverFault* fault = nullptr;

// The slots' names, in the table's order.
inline constexpr const char* kSlotNames[] = {
    "start", "open",   "close",   "add",      "delete",   "find",     "first",     "last",
    "lock",  "next",   "previous", "unlock",  "update",   "commit",   "log in",    "unused",
    "roll back", "begin", "key changed", "step back", "before open",
};

inline bool strikes(int slot) {
  if (fault == nullptr || ++fault->calls != fault->nth) return false;
  fault->struck = kSlotNames[slot];
  return true;
}

template <typename>
struct Slot;
template <typename... Args>
struct Slot<int (*)(Args...)> {
  template <int (*RecordDriver::*Member)(Args...), int Index>
  static int call(Args... args) {
    if (strikes(Index)) return fault->status;
    return (inner->*Member)(args...);
  }
};
}  // namespace failing_detail

// The failing table over `inner`, counting into `fault`. Requires: both outlive its use; inner
// has no null slot the layer calls.
inline const RecordDriver* failing_driver(const RecordDriver* inner, DriverFault* fault) {
  using namespace failing_detail;
  failing_detail::inner = inner;
  failing_detail::fault = fault;
#define TARVELIN_FAILING_SLOT(member, index) \
  &Slot<decltype(RecordDriver::member)>::template call<&RecordDriver::member, index>
  static const RecordDriver table = {
      TARVELIN_FAILING_SLOT(start, 0),        TARVELIN_FAILING_SLOT(open, 1),
      TARVELIN_FAILING_SLOT(close, 2),        TARVELIN_FAILING_SLOT(add, 3),
      TARVELIN_FAILING_SLOT(delete_current, 4), TARVELIN_FAILING_SLOT(find, 5),
      TARVELIN_FAILING_SLOT(first, 6),        TARVELIN_FAILING_SLOT(last, 7),
      TARVELIN_FAILING_SLOT(lock, 8),         TARVELIN_FAILING_SLOT(next, 9),
      TARVELIN_FAILING_SLOT(previous, 10),    TARVELIN_FAILING_SLOT(unlock, 11),
      TARVELIN_FAILING_SLOT(update, 12),      TARVELIN_FAILING_SLOT(commit, 13),
      TARVELIN_FAILING_SLOT(login, 14),       nullptr,
      TARVELIN_FAILING_SLOT(rollback, 16),    TARVELIN_FAILING_SLOT(begin, 17),
      TARVELIN_FAILING_SLOT(key_changed, 18), TARVELIN_FAILING_SLOT(step_back, 19),
      TARVELIN_FAILING_SLOT(before_open, 20),
  };
#undef TARVELIN_FAILING_SLOT
  return &table;
}

}  // namespace tarvelin::testing
