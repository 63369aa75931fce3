// One connection to a PostgreSQL server through libpq, for the PostgreSQL back end. Every call is
// bounded in time: the connection is made within its connect timeout, with TCP keepalives; the
// session cancels any statement after its statement timeout and any wait for a lock after its
// lock timeout (defaults below, which the connection string may change, as libpq's connect_timeout
// or the server's options "-c lock_timeout=..."); and the program waits for no answer longer than
// kAnswerWaitMs, after which the connection counts as lost. A lost connection is made again by
// the next call, tried at most once a second. Every value goes to the server as a parameter of a
// prepared statement, in libpq's binary format; statements hold no values. The password, if any,
// comes only from libpq's own means (the connection string, PGPASSWORD, ~/.pgpass, a service
// file): it is never asked for, shown or written, and neither is the connection string, which may
// hold one.
#pragma once

#include <libpq-fe.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/keyed_store_backend.h"

namespace tarvelin {

// Limits of the session, in milliseconds; the connect timeout in seconds as libpq takes it.
inline constexpr int kConnectTimeoutSeconds = 10;
inline constexpr int kStatementTimeoutMs = 10000;
inline constexpr int kLockTimeoutMs = 200;
inline constexpr int kIdleInTransactionTimeoutMs = 60000;
// How long the program waits for an answer before it gives the connection up as lost.
inline constexpr int kAnswerWaitMs = kStatementTimeoutMs + 5000;
// After a failed try to connect again, how long further calls fail at once instead of trying.
inline constexpr int kReconnectPauseMs = 1000;

// A statement's parameter in libpq's binary format: its type and its bytes in network order.
struct PgParam {
  Oid type = 0;
  std::string bytes;
};

// Parameters of the types the store keeps.
PgParam pg_int2(std::int64_t value);
PgParam pg_int4(std::int64_t value);
PgParam pg_int8(std::int64_t value);
PgParam pg_float4(double value);
PgParam pg_float8(double value);
PgParam pg_bytea(std::string_view bytes);
PgParam pg_text(std::string_view text);

// Values of a binary result's field. Requires: the field is of that type (and not null).
std::int64_t pg_integer(const PGresult* result, int row, int column);  // int2, int4 or int8
double pg_real(const PGresult* result, int row, int column);           // float4 or float8
std::string pg_bytes(const PGresult* result, int row, int column);     // bytea or text

struct PgResultDeleter {
  void operator()(PGresult* r) const { PQclear(r); }
};
using PgResult = std::unique_ptr<PGresult, PgResultDeleter>;

// What a failed call met, as the back end answers it: its status (locked, duplicate, missing,
// lost or failed) and the server's or libpq's words.
struct PgFailure {
  StoreStatus status = StoreStatus::failed;
  StoreError error;
};

class PgConnection {
 public:
  // Connects. Returns nullptr with failure set (status lost) when the server cannot be reached
  // or refuses the connection.
  static std::unique_ptr<PgConnection> connect(const std::string& conninfo, PgFailure& failure);

  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  // Runs a statement (prepared on this connection at its first use) with parameters; the result
  // is binary. Returns the result of a statement that succeeded, or nullptr with failure set.
  // A connection found lost beforehand is made again first: a caller in the middle of a
  // transaction asks connected() before, since the transaction went with the connection.
  PgResult run(const std::string& sql, const std::vector<PgParam>& params, PgFailure& failure);

  // Runs statements without parameters (transaction control, session settings).
  PgResult run_plain(const std::string& sql, PgFailure& failure);

  // The connection stands (it may still turn out lost at the next call).
  bool connected() const;

 private:
  PgConnection(PGconn* conn, std::string conninfo) : conn_(conn), conninfo_(std::move(conninfo)) {}
  bool reconnect(PgFailure& failure);
  bool usable(PgFailure& failure);
  bool prepare(const std::string& sql, const std::vector<PgParam>& params, std::string& name, PgFailure& failure);
  PgResult wait_for_result(PgFailure& failure);
  bool wait(bool for_writing, std::chrono::steady_clock::time_point deadline);
  void fail_lost(const std::string& why, PgFailure& failure);

  PGconn* conn_;
  std::string conninfo_;
  std::chrono::steady_clock::time_point last_try_{};  // the last failed try to connect again
  PgFailure last_try_failure_;
  std::unordered_map<std::string, std::string> prepared_;  // statement text to its name
};

// The failure a result or a connection reports: the SQLSTATE's class decides the status.
PgFailure pg_failure(const PGresult* result, PGconn* conn);

// A safe description of a connection string, for messages: "DBNAME on HOST:PORT", each part as
// the string gives it or as libpq would take it (its environment variables and defaults). Never
// holds a password. A string libpq cannot read is "a connection string that cannot be read".
std::string describe_server(const std::string& conninfo);

}  // namespace tarvelin
