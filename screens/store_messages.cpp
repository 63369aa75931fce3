/*
 * Gives the record-file layer one static StoreUi; installing it stores the console first, so that
 * end_run can release it before writing to stderr.
 */
#include "screens/store_messages.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "forms/message_box.h"
#include "forms/mouse.h"
#include "forms/window.h"
#include "store/record_file.h"
#include "store/store_ui.h"

namespace tarvelin {
namespace {

class ScreenStoreUi final : public StoreUi {
 public:
  Console* console = nullptr;

  void show_message(std::string_view text) override {
    // A string_view need not end in a null, so it is copied for c_str; passing it through %s keeps
    // percent signs literal.
    const std::string message(text);
    message_box("%s", message.c_str());
  }

  void end_run(int exit_status, std::string_view diagnostic) override {
    close_all_files();
    reset_mouse();
    close_w(true);
    if (console != nullptr) console->release();
    if (!diagnostic.empty())
      std::fprintf(stderr, "%.*s\n", static_cast<int>(diagnostic.size()), diagnostic.data());
    std::exit(exit_status);
  }
};

ScreenStoreUi screen_store_ui;

}  // namespace

void install_store_messages(Console& console) {
  screen_store_ui.console = &console;
  set_store_ui(&screen_store_ui);
}

}  // namespace tarvelin
