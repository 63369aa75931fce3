// A small program of the screen toolkit for the end-to-end tests: it runs on the real terminal,
// logs every key code it reads, and opens a message box, a yes/no question, a choice list or a
// numeric field on request, logging their answers. Not part of the product.
//
//   forms_probe LOG    keys: m message, y question, l list, e field, Ctrl-Q quit

#include <unistd.h>

#include <cstdio>
#include <string>

#include "forms/choice_list.h"
#include "forms/curses_console.h"
#include "forms/field_entry.h"
#include "forms/key_bar.h"
#include "forms/keys.h"
#include "forms/message_box.h"
#include "forms/picture.h"
#include "forms/program_locale.h"
#include "forms/window.h"

namespace {

using namespace tarvelin;

FILE* log_file = nullptr;

void log_line(const std::string& line) {
  std::fprintf(log_file, "%s\n", line.c_str());
  std::fflush(log_file);
}

void edit_number() {
  static char text[14] = "";
  FieldDescriptor field;
  field.row = 6;
  field.column = 20;
  field.text = text;
  field.picture = "-z,zz9.999999";
  field.width = 13;
  field.kind = KIND_NUMERIC;
  field.input = edit_field;
  field_input(field);
  log_line("field " + std::string(text));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: forms_probe LOG\n");
    return 2;
  }
  log_file = std::fopen(argv[1], "w");
  if (!log_file) return 2;
  log_line("pid " + std::to_string(getpid()));
  use_program_locale();
  TerminalConsoleResult terminal = open_terminal_console();
  if (!terminal.console) {
    std::fprintf(stderr, "%s\n", terminal.error.c_str());
    return 1;
  }
  log_line("colour " + std::to_string(terminal.console->has_colour()));

  init_w(*terminal.console);
  set_calculator_entry(true);
  center_w(1, 1, 7, 80, "%s", "TARVELIN toolkit probe");
  print_w(2, 2, 5, "m message  y question  l list  e field  Ctrl-Q quit");
  keys_w({{keys::F2, "Message"}, {keys::F10, "Clear"}, {keys::Esc, "Exit"}});
  static const char* const items[] = {"Act/Act", "Act/360", "30/360", "Actual/365"};
  for (;;) {
    int key = get_key();
    log_line("key " + std::to_string(key));
    print_n_w(4, 2, 1, 40, "Last key: " + std::to_string(key) + " " + key_name(key));
    if (key == 'm') {
      message_box("Hello from the ^probe^");
      log_line("message " + std::to_string(last_key));
    } else if (key == 'y') {
      log_line("answer " + std::to_string(ask_yes_no(-1, "Exit the TARVELIN?")));
    } else if (key == 'l') {
      log_line("list " + std::to_string(choice_list(items, "Basis", 0, {4, 3, 17, 42}, true, -1)));
    } else if (key == 'e') {
      edit_number();
    } else if (key == keys::ctrl('q')) {
      break;
    }
  }
  close_w(true);
  terminal.console.reset();
  std::fclose(log_file);
  return 0;
}
