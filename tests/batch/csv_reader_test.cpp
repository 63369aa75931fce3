// The strict CSV reader: where records end (line ends outside quotes, CRLF or LF, the last line
// without one), how a record splits into fields (quoted fields with commas, quotes and line ends),
// what it refuses, and that a field written by append_field reads back as itself.
#include "batch/csv_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvelin::batch {
namespace {

std::vector<std::string> records_of(std::string_view text) {
  std::vector<std::string> records;
  RecordSpan span;
  for (std::size_t at = 0; next_record(text, at, true, span); at = span.next)
    records.emplace_back(text.substr(span.begin, span.end - span.begin));
  return records;
}

TEST(NextRecord, EndsAtLineEndsOutsideQuotes) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<std::string> records;
  };
  // Records are compared with their quotes still on, since unquoting is left to parse_record. A CR
  // at the very end is dropped even though no LF follows it.
  const Case cases[] = {
      {"LF", "a,b\nc,d\n", {"a,b", "c,d"}},
      {"CRLF", "a,b\r\nc,d\r\n", {"a,b", "c,d"}},
      {"mixed, last line unended", "a\r\nb\nc", {"a", "b", "c"}},
      {"CR at the very end", "a\r", {"a"}},
      {"quoted line end", "\"x\ny\",z\nw\n", {"\"x\ny\",z", "w"}},
      {"doubled quotes keep quoting", "\"a\"\"\nb\",c\n", {"\"a\"\"\nb\",c"}},
      {"empty lines are records of their own", "a\n\nb\n", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(records_of(c.text), c.records) << c.name;
}

// The third argument says whether the input is complete. While it is false, a record without its
// line end is held back so that the caller can read more.
TEST(NextRecord, CountsLinesAndWaitsForMoreInput) {
  RecordSpan span;
  ASSERT_TRUE(next_record("\"a\nb\nc\",d\ne\n", 0, false, span));
  EXPECT_EQ(span.lines, 3) << "two quoted line ends and the record's own";
  // Ten bytes, counting the quotes and all three line ends, so the next record starts at the e.
  EXPECT_EQ(span.next, 10u);
  EXPECT_FALSE(next_record("a,b", 0, false, span)) << "no line end yet and more may come";
  EXPECT_FALSE(next_record("\"a\n", 0, false, span)) << "an open quote holds the record open";
  ASSERT_TRUE(next_record("\"a\n", 0, true, span)) << "at the end the rest is the last record";
  // The line end inside the open quote stays part of the record; it is parse_record that refuses a
  // field left unclosed.
  EXPECT_EQ(span.end, 3u);
  EXPECT_FALSE(next_record("abc", 3, true, span)) << "nothing left";
}

TEST(ParseRecord, SplitsFields) {
  struct Case {
    const char* name;
    std::string record;
    std::vector<std::string> fields;
  };
  const Case cases[] = {
      {"plain", "1,2008-01-01,8", {"1", "2008-01-01", "8"}},
      {"empty fields", ",,", {"", "", ""}},
      {"empty record", "", {""}},
      {"quoted comma", "\"1 US Treas, Can\",x", {"1 US Treas, Can", "x"}},
      {"doubled quote", "\"say \"\"par\"\"\"", {"say \"par\""}},
      {"quoted line end and CR", "\"a\r\nb\"", {"a\r\nb"}},
      {"empty quoted field last", "a,\"\"", {"a", ""}},
      {"blanks kept", " a , b ", {" a ", " b "}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    const ParseResult r = parse_record(c.record, fields);
    EXPECT_TRUE(r.ok) << c.name << ": " << r.message;
    EXPECT_EQ(fields, c.fields) << c.name;
  }
}

TEST(ParseRecord, RefusesWhatTheFormatDoesNotAllow) {
  struct Case {
    const char* record;
    int field;
    const char* message;
  };
  // The field number counts from 0, while the batch run's messages count columns from 1: field 0
  // here is column 1 there.
  const Case cases[] = {
      {"a,b\"c", 1, "a quote inside an unquoted field"},
      {"\"ab\"c,d", 0, "text after the closing quote of a quoted field"},
      {"x,\"ab", 1, "a quoted field is not closed"},
      {"a\rb", 0, "a carriage return inside an unquoted field"},
      {"\"a\" ,b", 0, "text after the closing quote of a quoted field"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> fields;
    const ParseResult r = parse_record(c.record, fields);
    EXPECT_FALSE(r.ok) << c.record;
    EXPECT_EQ(r.field, c.field) << c.record;
    EXPECT_EQ(r.message, c.message) << c.record;
  }
}

TEST(AppendField, QuotesOnlyWhatNeedsItAndReadsBack) {
  // A comma, a quote, an LF or a CR calls for quotes. The CR needs them because parse_record
  // refuses it in an unquoted field; blanks and empty fields read back unchanged without them.
  const std::vector<std::string> fields = {"plain", "a,b", "say \"x\"", "two\nlines", "cr\r", "", " blank "};
  std::string record;
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) record += ',';
    append_field(record, fields[i]);
  }
  EXPECT_EQ(record, "plain,\"a,b\",\"say \"\"x\"\"\",\"two\nlines\",\"cr\r\",, blank ");
  std::vector<std::string> back;
  ASSERT_TRUE(parse_record(record, back).ok);
  EXPECT_EQ(back, fields);
}

}  // namespace
}  // namespace tarvelin::batch
