/*
 * Tests the reader of the store's dictionary text, which names record types with their fields and
 * keys, one statement to a line. One test reads the dictionary file from the runtime folder and
 * holds it against the field table compiled into the program; the others hand text straight to the
 * parser. A refusal shows as an empty result with a message in the caller's error string. The
 * width test goes one step further and gives the parsed record type to SQLite, so that the
 * parser's limit is checked against a real table.
 */
#include "store/store_dictionary.h"

#include <gtest/gtest.h>

#include <string>

#include "store/sqlite_database.h"
#include "store/security_fields.h"
#include "store_test_support.h"

namespace tarvelin {
namespace {

// The dictionary the build puts beside the program describes the security record's field table
// exactly: a field missing, misnamed or of another size would stop every open of the database.
TEST(StoreDictionaryTest, ShippedDictionaryMatchesTheSecurityFieldTable) {
  std::string error;
  std::string path = testing::runtime_dir();
  path += "/bond.dbd";
  const auto dictionary = read_store_dictionary(path, &error);
  ASSERT_TRUE(dictionary) << error;
  const DictionaryRecord* bond = dictionary->record("BOND");
  ASSERT_NE(bond, nullptr);
  // Stops here on a different count, because the loop below uses one index for both tables.
  ASSERT_EQ(bond->fields.size(), static_cast<size_t>(kSecurityFieldCount));
  for (int i = 0; i < kSecurityFieldCount; ++i) {
    EXPECT_TRUE(same_name(bond->fields[i].name, kSecurityFields[i].name)) << i;
    EXPECT_EQ(bond->fields[i].size, kSecurityFields[i].size) << kSecurityFields[i].name;
  }
  ASSERT_EQ(bond->keys.size(), 2u);
  // A key names its field by position in the record's field list: 0 is the first field, and its
  // key is unique; 1 is the second, whose key takes duplicates.
  EXPECT_EQ(bond->keys[0].field, 0);
  EXPECT_TRUE(bond->keys[0].unique);
  EXPECT_EQ(bond->keys[1].field, 1);
  EXPECT_FALSE(bond->keys[1].unique);
}

// Names that differ only in case count as the same, so BOND repeats bond, and Sqlite_master,
// SQLITE_sequence and REC are refused as their lower-case forms would be.
TEST(StoreDictionaryTest, RefusesMalformedText) {
  struct Case {
    const char* text;
    const char* why;
  } cases[] = {
      {"field id text 9\n", "a field before any record"},
      {"record bond\nfield id text\n", "a text field without its size"},
      {"record bond\nfield n int16 2\n", "a size on a number field"},
      {"record bond\nfield id blob 9\n", "an unknown kind"},
      {"record bond\nfield id text 0\n", "a zero size"},
      {"record bond\nfield id text 9\nfield ID text 9\n", "a field given twice, by case"},
      {"record bond\nkey k id unique\n", "a key on an unknown field"},
      {"record bond\nfield id text 9\nkey k id sometimes\n", "neither unique nor duplicates"},
      {"record bond\nfield \"id\" text 9\n", "a quoted name"},
      {"record bond\nfield id);DROP text 9\n", "a name that is not a plain identifier"},
      {"record bond\nrecord BOND\n", "a record type given twice"},
      {"record bond\nindex id\n", "an unknown statement"},
      {"record Sqlite_master\nfield id text 9\n", "a record type under a name the store keeps"},
      {"record bond\nfield id text 9\nkey SQLITE_sequence id unique\n", "a key under a name the store keeps"},
      {"record bond\nfield REC int32\n", "a field under the record number's column"},
  };
  for (const Case& c : cases) {
    // Fresh for each case: a message left by the case before would otherwise pass the check that
    // this refusal gave one.
    std::string error;
    EXPECT_FALSE(parse_store_dictionary(c.text, &error)) << c.why;
    EXPECT_FALSE(error.empty()) << c.why;
  }
}

// Every record type the reader accepts must be one the keyed store can lay out: SQLite holds at
// most 2000 columns in a table (the record number and the fields) and in a read's result (a
// key's value and record number beside the fields).
TEST(StoreDictionaryTest, RecordTypesAreNoWiderThanTheStoreCanHold) {
  auto dictionary_of = [](int fields) {
    std::string text = "record wide\n";
    for (int i = 0; i < fields; ++i) text += "field f" + std::to_string(i) + " int16\n";
    return text;
  };
  std::string error;
  // 1998 fields, the key's value and the record number make a read's result of exactly 2000
  // columns. The table itself needs only 1999, so the read sets the limit.
  const auto widest = parse_store_dictionary(dictionary_of(1998), &error);
  ASSERT_TRUE(widest) << error;
  testing::TempDir dir;
  SqliteError store_error;
  EXPECT_NE(SqliteConnection::create(dir.file("W.DAT"), dir.file("W.K01"), widest->records[0],
                                    store_error),
            nullptr)
      << store_error.message;

  EXPECT_FALSE(parse_store_dictionary(dictionary_of(1999), &error));
  EXPECT_EQ(error, "line 2000: more fields than the store can hold");
}

TEST(StoreDictionaryTest, CommentsAndBlankLinesAreIgnored) {
  const auto dictionary = parse_store_dictionary(
      "# a comment\n\nrecord bond   # the securities\n  field id text 9\n"
      "key security_id id unique\n");
  ASSERT_TRUE(dictionary);
  ASSERT_EQ(dictionary->records.size(), 1u);
  EXPECT_EQ(dictionary->records[0].fields.size(), 1u);
  EXPECT_EQ(dictionary->records[0].keys.size(), 1u);
}

TEST(StoreDictionaryTest, PlainIdentifiers) {
  struct Case {
    const char* name;
    bool plain;
  } cases[] = {
      {"bond", true}, {"_x9", true}, {"dsettle_y", true},
      {"", false}, {"9lives", false}, {"a b", false}, {"a\"b", false}, {"a;b", false},
      {"caf\xc3\xa9", false},
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstu", true},    // 47 characters
      {"abcdefghijklmnopqrstuvwxyzabcdefghijklmnopqrstuv", false},  // 48
  };
  for (const Case& c : cases) EXPECT_EQ(plain_identifier(c.name), c.plain) << c.name;
}

}  // namespace
}  // namespace tarvelin
