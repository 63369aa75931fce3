// The help topics of the messages and questions that name none themselves.

#include "forms/message_topics.h"

namespace tarvelin {
namespace {

// Context numbers of the help file's topics on messages.
constexpr int kChecksTopic = 1021;          // the checks of F6, F7 and F8
constexpr int kDatesTopic = 1022;           // typing dates
constexpr int kLoadTopic = 1023;            // Load (F5)
constexpr int kTypesFileTopic = 1024;       // the file BONDTYPE
constexpr int kRecordMessagesTopic = 1025;  // the messages of the stored records
constexpr int kDatabaseFileTopic = 1557;    // the File field and the database's two files
constexpr int kSecurityIdTopic = 1558;
constexpr int kPriceDigitsTopic = 1605;
constexpr int kDifferentRecordTopic = 1014;
constexpr int kDeleteTopic = 1015;
constexpr int kTicketTopic = 1026;          // the calc ticket (Alt-P)

struct MessageTopic {
  std::string_view opening;
  int topic;
};

constexpr MessageTopic kMessageTopics[] = {
    // The checks before a calculation, of the security and of the horizon.
    {"You must enter values for the following field(s):", kChecksTopic},
    {"The dates are inconsistent in the following way", kChecksTopic},
    {"The values are impossible in the following way", kChecksTopic},
    // Leaving a field.
    {"Bad numbers for date", kDatesTopic},
    {"You must input a value for this field.", kSecurityIdTopic},
    {"Price Digits must be between", kPriceDigitsTopic},
    // The security database's files, Load, and the questions asked without a topic.
    {"Unable to find database", kDatabaseFileTopic},
    {"Unable to read or write database", kDatabaseFileTopic},
    {"Only one of these needed files exists", kDatabaseFileTopic},
    {"The folder of the database", kDatabaseFileTopic},
    {"Cannot use the database file", kDatabaseFileTopic},
    {"Record not found.", kLoadTopic},
    {"Found Different Record for Update", kDifferentRecordTopic},
    {"Delete this security?", kDeleteTopic},
    {"Security deleted:", kDeleteTopic},
    // The security types file.
    {"Can't find file", kTypesFileTopic},
    {"Can't read file", kTypesFileTopic},
    {"Can't open file", kTypesFileTopic},
    {"Can't write file", kTypesFileTopic},
    {"Cannot write file", kTypesFileTopic},
    // The calc ticket.
    {"Calc ticket written to", kTicketTopic},
    {"Can't write the calc ticket", kTicketTopic},
    // The record files' and the record screens' messages.
    {"No more records in", kRecordMessagesTopic},
    {"No prior records in", kRecordMessagesTopic},
    {"No more matches to", kRecordMessagesTopic},
    {"Record in File", kRecordMessagesTopic},
    {"Key value", kRecordMessagesTopic},
    {"Current Index for File", kRecordMessagesTopic},
    {"Transaction Processing error", kRecordMessagesTopic},
    {"Maximum number of open files exceeded", kRecordMessagesTopic},
    {"SQLite error", kRecordMessagesTopic},
    {"Update : No Changes Made", kRecordMessagesTopic},
    {"Record out of Sequence !", kRecordMessagesTopic},
    {"Read First", kRecordMessagesTopic},
};

}  // namespace

int message_help_topic(std::string_view message, int otherwise) {
  for (const MessageTopic& m : kMessageTopics)
    if (message.starts_with(m.opening)) return m.topic;
  return otherwise;
}

}  // namespace tarvelin
