#pragma once
// Message boxes, yes/no questions and button menus. Each opens a window centred on the screen
// and an interaction level (mouse.h), reads keys with `get_key`, leaves the key that ended it in
// `last_key` and deletes its window and level before it returns, so the window stack and the
// current window are as before. In message texts "\n" starts a new row and a pair of "^"
// highlights the text between (palette 5 on the box's palette 2).

#include <span>

namespace tarvelin {

// Shows the formatted message (at most 512 characters) with "Ok" and waits for Enter, Esc, "O"
// or a mouse release; returns 1. F1 and "?" show the message's help topic (message_topics.h:
// the general topic on messages for one the table does not know) and the box waits on. Before
// `init_w` the message goes to the error output instead. A message wider than the screen wraps
// inside the box.
int message_box(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The same with the help topic given: `help_topic` is what F1 and "?" show, -1 for none (the
// help viewer's own messages, which must not open the viewer again).
int message_box_help(int help_topic, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Asks the formatted question with the buttons "Yes" and "No"; returns 1 for Yes and 0 for No,
// Esc or Tab. `help_topic` is what F1 and "?" show; -1 leaves the question the topic the table
// of message_topics.h gives its text, or none. Before `init_w` the question goes to the error
// output and the answer is 0.
int ask_yes_no(int help_topic, const char* format, ...) __attribute__((format(printf, 2, 3)));

// The same question with "No" selected at first, so that Enter declines: for a step that cannot
// be undone.
int ask_yes_no_default_no(int help_topic, const char* format, ...) __attribute__((format(printf, 2, 3)));

// One button: its position in the current window and its label (the hot key is the label's
// first upper-case letter, digit or "!", else its first non-blank character raised).
struct Button {
  int row;
  int column;
  const char* label;
};
// The palettes of a button menu: labels, the selected button, the hot-key letters.
struct ButtonPalettes {
  int normal;
  int selected;
  int hot = 5;
};

// Runs the buttons, starting on `start`: a hot key or a click chooses its button, Enter the
// selected one; arrows and the blank move the selection; "?" and F1 show `help_topic`. Returns
// the chosen index, or -1 for Tab and Esc. Leaves the ending key in `last_key` (Enter when a hot
// key chose). Requires: `buttons` is not empty.
int button_menu(std::span<const Button> buttons, const ButtonPalettes& palettes, int start,
                int help_topic);

// The hot key of a label (see Button), upper-cased; 0 for a blank label.
int hot_key(const char* label);
// Where in the label its hot key stands; -1 for a blank label.
int hot_key_index(const char* label);

}  // namespace tarvelin
