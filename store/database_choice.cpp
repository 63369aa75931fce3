/*
 * Takes the database name from the environment or a fallback, tells server from file by its text
 * alone, and words messages accordingly.
 */
#include "store/database_choice.h"

#include <cstdlib>

#include "store/postgres_connection.h"

namespace tarvelin {

std::string database_in_use(std::string_view fixed_name) {
  const char* chosen = std::getenv(kDatabaseVariable);
  // The null test must precede the dereference; the returned copy survives later environment
  // changes.
  return chosen != nullptr && *chosen != '\0' ? std::string(chosen) : std::string(fixed_name);
}

bool is_server_database(std::string_view name) {
  return name.starts_with("postgresql://") || name.starts_with("postgres://") ||
         name.find('=') != std::string_view::npos;
}

std::string shown_database_name(std::string_view name) {
  return is_server_database(name) ? describe_server(std::string(name)) : std::string(name);
}

std::string no_connection_message(std::string_view name, std::string_view reason) {
  return "No connection to the database\n  " + shown_database_name(name) + "\n  \"" + std::string(reason) +
         "\"\nThe next command connects again.";
}

}  // namespace tarvelin
