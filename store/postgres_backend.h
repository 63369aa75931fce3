// The PostgreSQL back end of the keyed store: the security database a whole desk shares, on a
// server that several programs on several machines load from and save to at once. Opened under
// a libpq connection string or URI, it is the schema "tarvelin" of that database
// (postgres_schema.h), checked before anything is written and made, in one transaction, by the
// first open that finds none. Each change is one transaction; inside a transaction every record
// read is held until it ends, so that a check and the write after it see the same record, and a
// record another program holds answers locked after the lock timeout, never after an endless
// wait. Reads outside a transaction see what other programs have committed. A lost server answers
// lost, and the next call outside a transaction connects again; a transaction the connection took
// with it answers lost until it is ended.
#pragma once

#include <string>

#include "store/keyed_store_backend.h"
#include "store/store_dictionary.h"

namespace tarvelin {

// Connects and opens the record type's tables, making them when the database has none of the
// store's yet. A server that cannot be reached answers lost; a schema that is not ours, failed
// with the reason.
OpenedDatabase open_postgres_database(const std::string& conninfo, const StoreDictionary& dictionary,
                                      const DictionaryRecord& record);

// What a look at a server database found, without making anything.
enum class ServerLook {
  present,      // the store's schema is there
  absent,       // the server answers, and holds nothing of the store's
  unreachable,  // no connection (reason says why)
};

ServerLook look_at_server_database(const std::string& conninfo, std::string& reason);

}  // namespace tarvelin
