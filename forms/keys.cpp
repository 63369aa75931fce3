// The key queue, `get_key` and the key names. The console delivers characters as typed and
// decoded key codes; the control characters are given their codes here.

#include "forms/keys.h"

#include <array>
#include <deque>

#include "forms/mouse.h"
#include "forms/window.h"
#include "forms/toolkit_state.h"

namespace tarvelin {

namespace {

std::deque<int>& key_queue() { return detail::toolkit().key_queue; }

constexpr int kCtrlC = 3;

// The code of a control character, or 0 when the character is ignored.
int control_key(int ch) {
  switch (ch) {
    case 8: return keys::Backspace;
    case 9: return keys::Tab;
    case 10:
    case 13: return keys::Enter;
    case 27: return keys::Esc;
    default: break;
  }
  if (ch >= 1 && ch <= 26) return keys::CtrlA + ch - 1;
  return 0;
}

// Names of the codes from 257 on that have a fixed text.
constexpr std::array<const char*, 26> kFirstNames = {
    "Enter", "Tab", "Esc", "Bs", "Btab", "\x1b", "\x1a", "\x18", "\x19", "Ins", "Del", "Home",
    "End", "PgUp", "PgDn", "F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10", "F11"};

}  // namespace

void push_key(int code) { key_queue().push_back(code); }

void clear_key_queue() { key_queue().clear(); }

int get_key() {
  auto& queue = key_queue();
  for (;;) {
    if (!queue.empty()) {
      int code = queue.front();
      queue.pop_front();
      forget_mouse_event();
      return code;
    }
    Console* console = detail::window_stack().console;
    if (!console) return keys::Esc;  // no console to read: behave as if the user backed out
    refresh_w();
    InputEvent event = console->read_event();
    switch (event.kind) {
      case InputEvent::Kind::resize:
        repaint_w();
        continue;
      case InputEvent::Kind::key:
        break;
      default:
        if (int code = mouse_event(event)) return code;
        continue;
    }
    forget_mouse_event();  // a key, not a mouse event: nothing may be read from the last click
    int ch = event.code;
    if (ch == kCtrlC) {
      repaint_w();
      continue;
    }
    if ((ch >= 32 && ch <= 127) || ch > 256) return ch;
    if (int code = control_key(ch)) return code;
  }
}

std::string key_name(int code) {
  if (code == ' ') return "Space";
  if (code >= keys::Enter && code < keys::Enter + static_cast<int>(kFirstNames.size()))
    return kFirstNames[static_cast<std::size_t>(code - keys::Enter)];
  auto numbered = [](const char* prefix, int n) { return prefix + std::to_string(n); };
  if (code == keys::F12) return "F12";
  if (code >= keys::F13 && code < keys::AltF1) return numbered("F", code - keys::F13 + 13);
  if (code >= keys::AltF1 && code < keys::CtrlF1) return numbered("AltF", code - keys::AltF1 + 1);
  if (code >= keys::CtrlF1 && code < keys::AltA) return numbered("^F", code - keys::CtrlF1 + 1);
  if (code >= keys::AltA && code < keys::Alt1) return std::string("Alt") + static_cast<char>('A' + code - keys::AltA);
  if (code >= keys::Alt1 && code <= keys::Alt0) return numbered("Alt", (code - keys::Alt1 + 1) % 10);
  switch (code) {
    case keys::AltMinus: return "Alt-";
    case keys::AltEquals: return "Alt=";
    case keys::CtrlLeft: return "Ctrl\x1b";
    case keys::CtrlRight: return "Ctrl\x1a";
    case keys::CtrlPrtSc: return "^PrtSc";
    case keys::CtrlEnd: return "^End";
    case keys::CtrlHome: return "^Home";
    case keys::CtrlPgDn: return "^PgDn";
    case keys::CtrlPgUp: return "^PgUp";
    case keys::MPress: return "M_Press";
    case keys::MEsc: return "M_Esc";
    case keys::MRelease: return "M_Release";
    default: break;
  }
  if (code >= keys::CtrlA && code < keys::MPress) return std::string("^") + static_cast<char>('A' + code - keys::CtrlA);
  return {};
}

void beep() {
  if (Console* console = detail::window_stack().console) {
    console->bell();
    console->flush();
  }
}

}  // namespace tarvelin
