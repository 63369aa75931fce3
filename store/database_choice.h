// Which security database the program works on, and how the user is told its name. It is the
// pair of files under the program's fixed name (TARVELIN.DAT and TARVELIN.K01 in the current
// folder) unless the environment variable TARVELIN_DATABASE is set: then it is what that names,
// a PostgreSQL database when it holds a libpq connection string or URI (for example
// "postgresql://desk-db/tarvelin" or "host=/run/postgresql dbname=tarvelin"). A connection string
// may hold a password, so it is never shown: messages and forms name a server database by its
// database, host and port. Only looks at the environment.
#pragma once

#include <string>
#include <string_view>

namespace tarvelin {

inline constexpr const char* kDatabaseVariable = "TARVELIN_DATABASE";

// TARVELIN_DATABASE when it is set and not empty, otherwise fixed_name.
std::string database_in_use(std::string_view fixed_name);

// True for what libpq reads as a connection string: a text beginning "postgresql://" or
// "postgres://", or holding a "=". Any other name is the path of a pair of files.
bool is_server_database(std::string_view name);

// How messages and forms name the database: the name of a pair of files as it stands; a server
// database as "DBNAME on HOST:PORT", never with its password.
std::string shown_database_name(std::string_view name);

// The message when a server database cannot be reached: its name and libpq's reason.
std::string no_connection_message(std::string_view name, std::string_view reason);

}  // namespace tarvelin
