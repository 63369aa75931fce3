#include "store/store_ui.h"

#include <cstdio>
#include <cstdlib>

namespace tarvelin {
namespace {

// Used until the program installs its own: no terminal to restore, so messages are plain lines.
class StandardErrorUi final : public StoreUi {
 public:
  void show_message(std::string_view text) override {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  }
  void end_run(int exit_status, std::string_view diagnostic) override {
    if (!diagnostic.empty()) show_message(diagnostic);
    std::exit(exit_status);
  }
};

StandardErrorUi default_ui;
StoreUi* installed_ui = nullptr;

}  // namespace

void set_store_ui(StoreUi* ui) { installed_ui = ui; }

StoreUi& store_ui() { return installed_ui != nullptr ? *installed_ui : default_ui; }

}  // namespace tarvelin
