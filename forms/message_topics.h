#pragma once
// The help topics of the messages and questions that name none themselves. A message box is
// shown by the code that met the situation, which passes only its text; this table says which
// help topic explains each message, found by the message's opening words, so that F1 in any
// message box leads to help on that message. The numbers are context numbers of the help file
// (its sources give each of these topics the number); a message the table does not know falls
// back to the caller's choice. Constant data; nothing here draws or reads keys.

#include <string_view>

namespace tarvelin {

// The help file's topic on message boxes in general; it lists the others.
inline constexpr int kMessagesHelpTopic = 1020;

// The help topic of `message` by its opening words; `otherwise` when the table has none.
int message_help_topic(std::string_view message, int otherwise);

}  // namespace tarvelin
