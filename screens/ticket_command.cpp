/*
 * Collects rows as UTF-8 text from the screen cells, or takes them from a caller, joins them with
 * the working record and writes the ticket before the message box opens.
 */
#include "screens/ticket_command.h"

#include <algorithm>
#include <ctime>

#include "batch/calc_ticket.h"
#include "forms/charset.h"
#include "forms/message_box.h"
#include "forms/window.h"
#include "screens/run_state.h"

namespace tarvelin {

namespace {

// The rows the calculator's screens use; the key bar is the last.
constexpr int kScreenRows = 24;

// tm_year counts from 1900 and tm_mon from 0, so a tm_year of 125 and a tm_mon of 0 become 2025
// and 1.
LocalDateTime local_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return LocalDateTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                       local.tm_hour,        local.tm_min,     local.tm_sec};
}

}  // namespace

std::vector<std::string> shown_rows() {
  std::vector<std::string> rows;
  const int count = std::min(kScreenRows, screen_rows());
  for (int r = 1; r <= count; ++r) {
    std::string row;
    for (int c = 1; c <= screen_columns(); ++c) row += cell_utf8(screen_cell(r, c));
    rows.push_back(std::move(row));
  }
  return rows;
}

void write_ticket_of(const std::vector<std::string>& rows) {
  // One reading of the clock serves both the ticket's text and write_ticket, so the two carry the
  // same time.
  const LocalDateTime now = local_now();
  const batch::TicketFile file =
      batch::write_ticket("", batch::ticket_text(rows, run_state().record, now), now);
  if (file.written) {
    message_box("Calc ticket written to %s", file.name.c_str());
  } else {
    message_box("Can't write the calc ticket %s:\n%s", file.name.c_str(), file.error.c_str());
  }
}

void ticket_command() { write_ticket_of(shown_rows()); }

}  // namespace tarvelin
