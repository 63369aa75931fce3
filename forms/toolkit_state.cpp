// The toolkit's one state, and the name `last_key` for its member.

#include "forms/toolkit_state.h"

#include "forms/keys.h"

namespace tarvelin {
namespace detail {

ToolkitState& toolkit() {
  static ToolkitState state;
  return state;
}

}  // namespace detail

int& last_key = detail::toolkit().last_key;

}  // namespace tarvelin
