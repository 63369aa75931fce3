// Fuzz target of the store dictionary reader: arbitrary text parsed as bond.dbd. A refused text
// must say which line and why; an accepted one must hold only plain, distinct names and keys on
// its own fields, must read back the same when written out again, and must be a layout the
// keyed store can create and then open again, since the driver lays out its files after it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "store/sqlite_database.h"
#include "store/store_dictionary.h"
#include "tests/fuzz/fuzz_support.h"

namespace tarvelin::fuzz {
namespace {

// The words have to be the ones parse_store_dictionary reads, since text_of puts them in a text
// that is parsed again. A kind without a case here would be written as "?".
const char* kind_word(StoredKind kind) {
  switch (kind) {
    case StoredKind::Text: return "text";
    case StoredKind::Int16: return "int16";
    case StoredKind::Int32: return "int32";
    case StoredKind::Real32: return "real32";
    case StoredKind::Real64: return "real64";
    case StoredKind::Date: return "date";
    case StoredKind::Seconds: return "seconds";
  }
  return "?";
}

// The dictionary written out in its own format.
std::string text_of(const StoreDictionary& dictionary) {
  // A record r with a 12-character text field id and a unique key k on it gives the lines "record
  // r", "field id text 12" and "key k id unique".
  std::string text;
  for (const DictionaryRecord& record : dictionary.records) {
    text += "record " + record.name + "\n";
    for (const DictionaryField& field : record.fields) {
      text += "field " + field.name + " " + kind_word(field.kind);
      // Only a text field states its size. For the other kinds the parser has to arrive at the
      // same size from the kind word alone, because same_dictionary compares sizes as well.
      if (field.kind == StoredKind::Text) text += " " + std::to_string(field.size);
      text += "\n";
    }
    for (const DictionaryKey& key : record.keys) {
      // A key holds its field as an index, but the text names the field. The index is used
      // unchecked, so check_record must have passed for the record first.
      text += "key " + key.name + " " + record.fields[static_cast<std::size_t>(key.field)].name +
              (key.unique ? " unique\n" : " duplicates\n");
    }
  }
  return text;
}

// Compares position by position, so the same fields or keys in another order count as a
// difference.
bool same_dictionary(const StoreDictionary& a, const StoreDictionary& b) {
  if (a.records.size() != b.records.size()) return false;
  for (std::size_t r = 0; r < a.records.size(); ++r) {
    const DictionaryRecord& x = a.records[r];
    const DictionaryRecord& y = b.records[r];
    // Equal counts are settled first, which keeps the indexes into y within range in the loops
    // below.
    if (x.name != y.name || x.fields.size() != y.fields.size() || x.keys.size() != y.keys.size()) return false;
    for (std::size_t f = 0; f < x.fields.size(); ++f) {
      if (x.fields[f].name != y.fields[f].name || x.fields[f].kind != y.fields[f].kind ||
          x.fields[f].size != y.fields[f].size) {
        return false;
      }
    }
    for (std::size_t k = 0; k < x.keys.size(); ++k) {
      if (x.keys[k].name != y.keys[k].name || x.keys[k].field != y.keys[k].field ||
          x.keys[k].unique != y.keys[k].unique) {
        return false;
      }
    }
  }
  return true;
}

// Compares each pair once with same_name, the store's own test for equal names, instead of ==.
// Lists of no or one item pass.
template <typename Named>
bool distinct_names(const std::vector<Named>& items) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    for (std::size_t j = i + 1; j < items.size(); ++j) {
      if (same_name(items[i].name, items[j].name)) return false;
    }
  }
  return true;
}

void check_record(const StoreDictionary& dictionary, const DictionaryRecord& record) {
  check(plain_identifier(record.name), "a record name is a plain identifier");
  // Compares addresses, so `record` must be the element inside `dictionary` and not a copy. This
  // also catches two record types sharing a name, as the lookup can answer only one of them.
  check(dictionary.record(record.name) == &record, "a record type is found by its name");
  check(distinct_names(record.fields) && distinct_names(record.keys), "names are given once");
  for (const DictionaryField& field : record.fields) {
    check(plain_identifier(field.name), "a field name is a plain identifier");
    check(field.size > 0 && field.size <= 9999, "a field has a size");
  }
  for (const DictionaryKey& key : record.keys) {
    check(plain_identifier(key.name), "a key name is a plain identifier");
    check(key.field >= 0 && static_cast<std::size_t>(key.field) < record.fields.size(),
          "a key is on one of the record's fields");
  }
}

// Creates the record type's pair of files in the scratch folder and opens them again.
void check_layout(const ScratchDir& dir, const DictionaryRecord& record) {
  const std::string data_file = dir.file("LAYOUT.DAT");
  const std::string key_file = dir.file("LAYOUT.K01");
  // Both names are reused for every record type and every input, so what the last one left must go
  // before the create. Removing a file that is not there is no error.
  std::filesystem::remove(data_file);
  std::filesystem::remove(key_file);
  SqliteError error;
  check(SqliteConnection::create(data_file, key_file, record, error) != nullptr,
        "the keyed store can create the files of an accepted record type");
  // Gets only the paths and the record type, so the layout must be recognised from the files
  // themselves.
  check(SqliteConnection::open(data_file, key_file, record, error) != nullptr,
        "the keyed store opens the files it created for a record type");
}

}  // namespace
}  // namespace tarvelin::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarvelin;
  using namespace tarvelin::fuzz;
  static ScratchDir dir;
  // The view is bounded by `size`, not by a NUL, so NUL bytes inside the input reach the parser
  // too.
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  std::string error;
  const auto dictionary = parse_store_dictionary(text, &error);
  check(dictionary.has_value() == parse_store_dictionary(text).has_value(),
        "asking for the reason does not change the answer");
  if (!dictionary) {
    check(error.starts_with("line ") && error.find(": ") != std::string::npos,
          "a refused dictionary names its line and the reason");
    return 0;
  }
  // Has to come before text_of, which relies on the key indexes proved here.
  for (const DictionaryRecord& record : dictionary->records) check_record(*dictionary, record);

  const auto again = parse_store_dictionary(text_of(*dictionary));
  // A second parse that fails stops at `again`, before its value is used.
  check(again && same_dictionary(*again, *dictionary), "a dictionary written out reads back the same");

  for (const DictionaryRecord& record : dictionary->records) check_layout(dir, record);
  return 0;
}
