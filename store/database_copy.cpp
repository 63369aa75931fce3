#include "store/database_copy.h"

#include <sys/stat.h>
#include <unistd.h>

#include <optional>

#include "store/database_choice.h"
#include "store/keyed_store_backend.h"
#include "store/postgres_backend.h"
#include "store/sqlite_backend.h"
#include "store/store_dictionary.h"

namespace tarvelin {
namespace {

std::string words_of(const StoreError& error) {
  return error.source + " error" + (error.code.empty() ? "" : " " + error.code) + ": " + error.message;
}

bool has_content(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && info.st_size > 0;
}

// Whether the database is there, looked at without making anything.
bool exists(const std::string& name, std::string& error) {
  const std::string shown = shown_database_name(name);
  if (!is_server_database(name)) {
    if (has_content(name + ".DAT") && ::access((name + ".K01").c_str(), R_OK) == 0) return true;
    error = "there is no security database " + shown + " (the files " + name + ".DAT and " + name + ".K01)";
    return false;
  }
  std::string reason;
  switch (look_at_server_database(name, reason)) {
    case ServerLook::present: return true;
    case ServerLook::absent: error = "the database " + shown + " holds no security database"; return false;
    case ServerLook::unreachable: error = "no connection to the database " + shown + ": " + reason; return false;
  }
  return false;
}

OpenedDatabase open(const std::string& name, const StoreDictionary& dictionary, const DictionaryRecord& record) {
  return is_server_database(name) ? open_postgres_database(name, dictionary, record)
                                  : open_sqlite_database(name, record);
}

// A text as it is written: its characters, or the whole field's bytes when bytes follow its
// terminator (what a read gives back either way).
StoredRecord as_written(const DictionaryRecord& record, StoredRecord values) {
  for (size_t i = 0; i < values.size(); ++i) {
    if (record.fields[i].kind != StoredKind::Text) continue;
    const bool whole_field = values[i].bytes.find('\0') != std::string::npos;
    values[i].type = whole_field ? StoredValue::Type::bytes : StoredValue::Type::text;
  }
  return values;
}

// A record's entries: each key's value, a text as its characters before the first zero.
KeyValues keys_of(const DictionaryRecord& record, const StoredRecord& values) {
  KeyValues keys;
  for (const DictionaryKey& key : record.keys) {
    StoredValue value = values[static_cast<size_t>(key.field)];
    if (record.fields[static_cast<size_t>(key.field)].kind == StoredKind::Text) {
      value.type = StoredValue::Type::bytes;
      value.bytes.resize(value.bytes.find('\0') == std::string::npos ? value.bytes.size() : value.bytes.find('\0'));
    }
    keys.push_back(value);
  }
  return keys;
}

// Steps along one key of a table from its first entry.
class Walk {
 public:
  Walk(KeyedTable& table, int key) : table_(table), key_(key) {}
  // The next entry (the first at the first call): ok, none at the end, or a failure.
  StoreStatus next() {
    const bool first = !started_;
    started_ = true;
    const KeyEntry from = entry_;
    return table_.seek(key_, first ? Seek::first : Seek::after, first ? nullptr : &from, entry_, record_);
  }
  const KeyEntry& entry() const { return entry_; }
  const StoredRecord& record() const { return record_; }

 private:
  KeyedTable& table_;
  int key_;
  bool started_ = false;
  KeyEntry entry_;
  StoredRecord record_;
};

// The key along which the copy goes: one that admits equal values, whose order among them the
// copy keeps by adding the records in it.
int copy_order_key(const DictionaryRecord& record) {
  for (size_t k = 0; k < record.keys.size(); ++k) {
    if (!record.keys[k].unique) return static_cast<int>(k);
  }
  return 0;
}

struct Side {
  std::string name;
  OpenedDatabase opened;
  std::unique_ptr<KeyedTable> table;
};

class Copy {
 public:
  Copy(const StoreDictionary& dictionary, const DictionaryRecord& record) : dictionary_(dictionary), record_(record) {
    for (size_t i = 0; i < record.fields.size(); ++i) columns_.push_back(static_cast<int>(i));
  }

  bool open_side(const std::string& name, Side& side) {
    side.name = name;
    side.opened = open(name, dictionary_, record_);
    if (!side.opened.database) return fail("cannot open " + shown_database_name(name), side.opened.error);
    side.table = side.opened.database->table(columns_);
    return true;
  }

  // Adds every record of the source to the target, along the copy's key.
  bool add_all(Side& from, Side& to, long& count) {
    Walk walk(*from.table, copy_order_key(record_));
    StoreStatus status;
    while ((status = walk.next()) == StoreStatus::ok) {
      const StoredRecord values = as_written(record_, walk.record());
      std::int64_t rec = 0;
      if (to.table->add(values, keys_of(record_, values), rec) != StoreStatus::ok) {
        return fail("cannot write to " + shown_database_name(to.name), to.table->last_error());
      }
      // Its call and put schedule goes with it.
      std::vector<ScheduleRow> schedule;
      if (from.opened.database->read_schedule(walk.entry().rec, schedule) != StoreStatus::ok) {
        return fail("cannot read " + shown_database_name(from.name), from.opened.database->last_error());
      }
      if (to.opened.database->write_schedule(rec, schedule) != StoreStatus::ok) {
        return fail("cannot write to " + shown_database_name(to.name), to.opened.database->last_error());
      }
      ++count;
    }
    return status == StoreStatus::none || fail("cannot read " + shown_database_name(from.name), from.table->last_error());
  }

  // Both hold the same records under every key, in the same order: count of them in checked.
  bool same_under_every_key(Side& from, Side& to, long& checked) {
    for (size_t k = 0; k < record_.keys.size(); ++k) {
      Walk original(*from.table, static_cast<int>(k));
      Walk copy(*to.table, static_cast<int>(k));
      long n = 0;
      for (;;) {
        const StoreStatus a = original.next();
        const StoreStatus b = copy.next();
        if (a != StoreStatus::ok && a != StoreStatus::none) return fail("cannot read " + shown_database_name(from.name), from.table->last_error());
        if (b != StoreStatus::ok && b != StoreStatus::none) return fail("cannot read " + shown_database_name(to.name), to.table->last_error());
        if (a != b) {
          return refuse("the copy holds " + std::string(a == StoreStatus::none ? "more" : "fewer") +
                        " securities than " + shown_database_name(from.name));
        }
        if (a == StoreStatus::none) break;
        ++n;
        if (!(original.entry().value == copy.entry().value) ||
            as_written(record_, original.record()) != as_written(record_, copy.record()) ||
            !same_schedule(from, original.entry().rec, to, copy.entry().rec)) {
          return refuse("security " + std::to_string(n) + " under the key " + record_.keys[k].name +
                        " differs in the copy from its original");
        }
      }
      checked = n;
    }
    return true;
  }

  // The two records have the same schedule (a schedule that cannot be read is not the same).
  static bool same_schedule(Side& from, std::int64_t original, Side& to, std::int64_t copy) {
    std::vector<ScheduleRow> a, b;
    return from.opened.database->read_schedule(original, a) == StoreStatus::ok &&
           to.opened.database->read_schedule(copy, b) == StoreStatus::ok && a == b;
  }

  bool fail(const std::string& what, const StoreError& error) { return refuse(what + ": " + words_of(error)); }
  bool refuse(const std::string& why) {
    error_ = why;
    return false;
  }
  const std::string& error() const { return error_; }

 private:
  const StoreDictionary& dictionary_;
  const DictionaryRecord& record_;
  std::vector<int> columns_;
  std::string error_;
};

}  // namespace

CopyResult copy_database(const std::string& program_dir, const std::string& record_name, const std::string& from,
                         const std::string& to) {
  CopyResult result;
  std::string dictionary_path = program_dir;
  if (!dictionary_path.empty() && dictionary_path.back() != '/') dictionary_path += '/';
  dictionary_path += record_name + ".dbd";
  std::string fault;
  const std::optional<StoreDictionary> dictionary = read_store_dictionary(dictionary_path, &fault);
  const DictionaryRecord* record = dictionary ? dictionary->record(record_name) : nullptr;
  if (record == nullptr) {
    result.error = "cannot use the store dictionary " + dictionary_path + ": " +
                   (dictionary ? "it has no record type " + record_name : fault);
    return result;
  }
  if (!exists(from, result.error)) return result;

  Copy copy(*dictionary, *record);
  Side source, target;
  if (!copy.open_side(from, source) || !copy.open_side(to, target)) {
    result.error = copy.error();
    return result;
  }
  KeyEntry entry;
  StoredRecord values;
  const StoreStatus first = target.table->seek(0, Seek::first, nullptr, entry, values);
  if (first == StoreStatus::ok) {
    result.error = "the database " + shown_database_name(to) + " already holds securities: a copy goes only into an empty one";
    return result;
  }
  if (first != StoreStatus::none) {
    copy.fail("cannot read " + shown_database_name(to), target.table->last_error());
    result.error = copy.error();
    return result;
  }

  KeyedDatabase& database = *target.opened.database;
  if (database.begin() != StoreStatus::ok) {
    copy.fail("cannot write to " + shown_database_name(to), database.last_error());
    result.error = copy.error();
    return result;
  }
  long copied = 0, checked = 0;
  // The copy is checked before it is committed: a copy that is not whole leaves nothing behind.
  bool whole = copy.add_all(source, target, copied) && copy.same_under_every_key(source, target, checked);
  if (whole && checked != copied) {
    whole = copy.refuse("the copy holds " + std::to_string(checked) + " securities of the " + std::to_string(copied) +
                        " written");
  }
  if (whole && database.commit() != StoreStatus::ok) {
    whole = copy.fail("cannot commit the copy to " + shown_database_name(to), database.last_error());
  }
  // What undoing answers changes nothing: the copy has failed already.
  if (!whole && database.in_transaction()) database.rollback();
  result.ok = whole;
  result.securities = whole ? copied : 0;
  result.error = whole ? std::string() : copy.error();
  return result;
}

}  // namespace tarvelin
