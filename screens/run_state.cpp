/*
 * Keeps the one state as a function-local static built on first use; a reset assigns over it in
 * place, so held references stay valid.
 */
#include "screens/run_state.h"

namespace tarvelin {
namespace {

RunState& instance() {
  static RunState state;
  return state;
}

}  // namespace

RunState& run_state() { return instance(); }

void reset_run_state() {
  instance() = RunState{};
}

}  // namespace tarvelin
