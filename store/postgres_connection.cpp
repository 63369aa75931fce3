/*
 * Runs SQL on one libpq session and gives back either a complete result or a failure with a status
 * the store can act on. A statement passes through usable, which reconnects if the session is
 * gone, then for run through prepare, and ends in wait_for_result, where sending and reading share
 * one deadline. Values travel in binary both ways: the pg_ builders encode parameters, and
 * pg_integer, pg_real and pg_bytes decode columns of results from run. The session handle and the
 * map of prepared names belong together, so whatever drops or replaces the handle also clears the
 * map.
 */
#include "store/postgres_connection.h"

#include <poll.h>
#include <pwd.h>
#include <unistd.h>

#include <bit>
#include <cstdlib>
#include <cstring>
#include <map>

#include <pg_config.h>
#include <pg_config_manual.h>

namespace tarvelin {
namespace {

// The types' numbers (the server's pg_type.oid), fixed for every server.
constexpr Oid kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701;

// The session's limits, given as the server's options at the connection (the connection string
// may set its own).
std::string session_limits() {
  // These go in as one "options" value, so a connection string that carries its own options
  // replaces all three limits, not just the ones it names.
  return "-c statement_timeout=" + std::to_string(kStatementTimeoutMs) + " -c lock_timeout=" +
         std::to_string(kLockTimeoutMs) + " -c idle_in_transaction_session_timeout=" +
         std::to_string(kIdleInTransactionTimeoutMs);
}

// Set on every new connection whatever the connection string says: only the catalog's own
// functions and operators are ever found by name, and the store's tables are always named with
// their schema.
constexpr const char* kSessionSettings = "SET search_path = ''; SET client_min_messages = warning";

// Writes the value in network byte order, as the binary format wants, by filling from the last
// byte backwards whatever the machine's own order. For the int2 value 258 (0x0102), byte 1 gets
// 02, then byte 0 gets 01.
template <typename T>
PgParam big_endian(Oid type, T value) {
  using Unsigned = std::make_unsigned_t<T>;
  // Unsigned, so that the right shifts bring in zeros and a negative value keeps its two's
  // complement pattern.
  auto bits = static_cast<Unsigned>(value);
  PgParam param{type, std::string(sizeof(T), '\0')};
  for (int i = static_cast<int>(sizeof(T)) - 1; i >= 0; --i) {
    param.bytes[static_cast<size_t>(i)] = static_cast<char>(bits & 0xff);
    bits = static_cast<Unsigned>(bits >> 8);
  }
  return param;
}

// The cast to unsigned char matters: a plain char of 0xFF could widen to all ones and overwrite
// the bytes already gathered. A length of 0 gives 0, and at most 8 bytes fit.
std::uint64_t read_big_endian(const char* p, int length) {
  std::uint64_t value = 0;
  for (int i = 0; i < length; ++i) value = (value << 8) | static_cast<unsigned char>(p[i]);
  return value;
}

// libpq's texts end with a line break and may run over several lines: the first, trimmed.
std::string first_line(const char* text) {
  // A null text counts as empty, so the caller gets the stock reason below instead of a blank
  // message.
  std::string line = text != nullptr ? text : "";
  const size_t end = line.find('\n');
  if (end != std::string::npos) line.resize(end);
  while (!line.empty() && (line.back() == ' ' || line.back() == '\t')) line.pop_back();
  constexpr std::string_view kFatal = "FATAL:  ";
  if (line.starts_with(kFatal)) line.erase(0, kFatal.size());
  return line.empty() ? "the server gave no reason" : line;
}

// Sorts SQLSTATEs into what a caller can do about them. Deadlocks (40P01) and serialization
// failures (40001) count as locked along with a lock timeout (55P03), since in each case another
// transaction stood in the way. A statement cancelled by statement_timeout has a code not listed
// here, so it answers failed.
StoreStatus status_of_sqlstate(std::string_view state) {
  if (state.starts_with("08") || state == "57P01" || state == "57P02" || state == "57P03") return StoreStatus::lost;
  if (state == "55P03" || state == "40P01" || state == "40001") return StoreStatus::locked;
  if (state == "23505") return StoreStatus::duplicate;
  if (state == "42P01" || state == "3F000") return StoreStatus::missing;
  return StoreStatus::failed;
}

using Options = std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)>;

std::map<std::string, std::string> option_values(PQconninfoOption* options) {
  std::map<std::string, std::string> values;
  for (PQconninfoOption* o = options; o != nullptr && o->keyword != nullptr; ++o) {
    // Unset and empty options are left out, so that laying one map over another never blanks a
    // value already there.
    if (o->val != nullptr && *o->val != '\0') values[o->keyword] = o->val;
  }
  return values;
}

// The server's notices (a ROLLBACK with nothing to undo, say) tell the user nothing: they never
// reach the terminal.
void ignore_notice(void*, const char*) {}

std::string login_name() {
  const passwd* entry = ::getpwuid(::geteuid());
  return entry != nullptr ? entry->pw_name : "";
}

}  // namespace

// The value must fit the column's type, because the cast keeps only the low bits: 70000 passed to
// pg_int2 would be sent as 4464.
PgParam pg_int2(std::int64_t value) { return big_endian(kInt2, static_cast<std::int16_t>(value)); }
PgParam pg_int4(std::int64_t value) { return big_endian(kInt4, static_cast<std::int32_t>(value)); }
PgParam pg_int8(std::int64_t value) { return big_endian(kInt8, value); }
// Rounds to float first, then sends the bit pattern as an integer of the same width: 1.0 becomes
// 0x3F800000, sent as 3F 80 00 00.
PgParam pg_float4(double value) { return big_endian(kFloat4, std::bit_cast<std::int32_t>(static_cast<float>(value))); }
PgParam pg_float8(double value) { return big_endian(kFloat8, std::bit_cast<std::int64_t>(value)); }
PgParam pg_bytea(std::string_view bytes) { return {kBytea, std::string(bytes)}; }
PgParam pg_text(std::string_view text) { return {kText, std::string(text)}; }

// The width of the column decides the cast, which restores the sign: the two bytes FF FE read as
// 65534 and become -2. An SQL NULL has length 0 and reads as 0, so a caller that must tell them
// apart has to ask libpq first.
std::int64_t pg_integer(const PGresult* result, int row, int column) {
  const int length = PQgetlength(result, row, column);
  const std::uint64_t bits = read_big_endian(PQgetvalue(result, row, column), length);
  switch (length) {
    case 2: return static_cast<std::int16_t>(bits);
    case 4: return static_cast<std::int32_t>(bits);
    default: return static_cast<std::int64_t>(bits);
  }
}

double pg_real(const PGresult* result, int row, int column) {
  const int length = PQgetlength(result, row, column);
  const std::uint64_t bits = read_big_endian(PQgetvalue(result, row, column), length);
  if (length == 4) return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
  return std::bit_cast<double>(bits);
}

// The length is passed explicitly so that zero bytes inside a bytea survive. An SQL NULL comes
// back as an empty string.
std::string pg_bytes(const PGresult* result, int row, int column) {
  return std::string(PQgetvalue(result, row, column), static_cast<size_t>(PQgetlength(result, row, column)));
}

// Prefers the server's own error fields and falls back on the connection's text when there is no
// result. The state of the connection is looked at last and wins: an error that also closed the
// session answers lost, whatever its SQLSTATE says.
PgFailure pg_failure(const PGresult* result, PGconn* conn) {
  PgFailure failure;
  failure.error.source = "PostgreSQL";
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  const char* primary = result != nullptr ? PQresultErrorField(result, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
  failure.error.message = first_line(primary != nullptr ? primary : PQerrorMessage(conn));
  if (state != nullptr) {
    failure.error.code = state;
    failure.status = status_of_sqlstate(state);
  }
  // A connection that broke on the way answers no SQLSTATE of its own.
  if (conn == nullptr || PQstatus(conn) == CONNECTION_BAD) {
    failure.status = StoreStatus::lost;
    if (failure.error.code.empty()) failure.error.code = "08006";
  } else if (failure.error.code.empty()) {
    failure.error.code = "XX000";
  }
  return failure;
}

std::unique_ptr<PgConnection> PgConnection::connect(const std::string& conninfo, PgFailure& failure) {
  // The program's defaults come first, so that the connection string may set each of them; the
  // string itself is read by libpq as a database name that is a connection string.
  const std::string connect_timeout = std::to_string(kConnectTimeoutSeconds);
  const std::string user_timeout = std::to_string(kAnswerWaitMs);
  const std::string limits = session_limits();
  const char* keywords[] = {"connect_timeout", "keepalives",       "keepalives_idle",  "keepalives_interval",
                            "keepalives_count", "tcp_user_timeout", "application_name", "options",
                            "dbname",          nullptr};
  // Later entries override earlier ones, and the final argument 1 makes libpq expand dbname, so
  // the connection string has to stay last for its settings to beat these defaults.
  const char* values[] = {connect_timeout.c_str(), "1", "10", "5", "3", user_timeout.c_str(), "tarvelin",
                          limits.c_str(), conninfo.c_str(), nullptr};
  PGconn* conn = PQconnectdbParams(keywords, values, 1);
  if (conn == nullptr || PQstatus(conn) != CONNECTION_OK) {
    // The failure copies its text out of conn, so it must be built before PQfinish frees it. A
    // failed connection still has to be finished.
    failure = pg_failure(nullptr, conn);
    failure.status = StoreStatus::lost;
    PQfinish(conn);
    return nullptr;
  }
  PQsetNoticeProcessor(conn, ignore_notice, nullptr);
  std::unique_ptr<PgConnection> connection(new PgConnection(conn, conninfo));
  // Nonblocking mode comes before the first statement because wait_for_result relies on PQflush
  // returning 1 instead of blocking. From here on the unique_ptr owns conn, so a failure closes
  // it.
  if (PQsetnonblocking(conn, 1) != 0 || !connection->run_plain(kSessionSettings, failure)) return nullptr;
  return connection;
}

PgConnection::~PgConnection() { PQfinish(conn_); }

bool PgConnection::connected() const { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }

// Gives up the whole session, since a late answer to the abandoned statement could otherwise be
// taken for the answer to the next one. It leaves conn_ null, so callers must return without
// touching it, and the next usable call reconnects.
void PgConnection::fail_lost(const std::string& why, PgFailure& failure) {
  failure.status = StoreStatus::lost;
  failure.error = {"PostgreSQL", "08006", why};
  PQfinish(conn_);
  conn_ = nullptr;
  prepared_.clear();
}

// One command may make several calls: when a try to connect again has just failed, the calls
// right after it fail at once for the same reason, rather than each waiting for its own try.
bool PgConnection::reconnect(PgFailure& failure) {
  const auto now = std::chrono::steady_clock::now();
  // Only a failed try sets last_try_, so a session that drops soon after a good reconnect is not
  // held back by this pause.
  if (now - last_try_ < std::chrono::milliseconds(kReconnectPauseMs)) {
    failure = last_try_failure_;
    return false;
  }
  PgFailure connect_failure;
  std::unique_ptr<PgConnection> fresh = connect(conninfo_, connect_failure);
  if (!fresh) {
    last_try_ = now;
    last_try_failure_ = connect_failure;
    failure = connect_failure;
    return false;
  }
  PQfinish(conn_);
  conn_ = fresh->conn_;
  // The handle now belongs to this object; without this the destructor of fresh would close it.
  fresh->conn_ = nullptr;
  // Prepared statements live in the server session, so the old names mean nothing in the new one.
  // A transaction open on the old session is gone as well.
  prepared_.clear();
  return true;
}

bool PgConnection::usable(PgFailure& failure) { return connected() || reconnect(failure); }

bool PgConnection::wait(bool for_writing, std::chrono::steady_clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd fd{PQsocket(conn_), static_cast<short>(for_writing ? POLLOUT : POLLIN), 0};
  int ready = 0;
  do {
    ready = ::poll(&fd, 1, static_cast<int>(left.count()));
  } while (ready < 0 && errno == EINTR);
  // An error or hang-up on the socket also counts as ready, which lets the next libpq call find
  // out what happened. Timeout and a failed poll both give false.
  return ready > 0;
}

// Sends what is queued and collects the statement's results, never waiting past the deadline.
// The last result is kept, or the first that failed.
PgResult PgConnection::wait_for_result(PgFailure& failure) {
  // One deadline covers sending the request and reading all its results, so a server that trickles
  // its answer gets no fresh allowance for each piece.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAnswerWaitMs);
  int flushed = 0;
  while ((flushed = PQflush(conn_)) == 1) {
    if (!wait(true, deadline)) {
      fail_lost("the server took no request for " + std::to_string(kAnswerWaitMs / 1000) + " seconds", failure);
      return nullptr;
    }
  }
  PgResult kept;
  bool failed = false;
  if (flushed != 0) {
    failure = pg_failure(nullptr, conn_);
    failed = true;
  }
  // Every result up to the end is read, so that the connection is free for the next statement.
  while (PQstatus(conn_) != CONNECTION_BAD) {
    while (PQisBusy(conn_)) {
      if (!wait(false, deadline)) {
        fail_lost("no answer from the server for " + std::to_string(kAnswerWaitMs / 1000) + " seconds", failure);
        return nullptr;
      }
      // On a read error, leave the inner loop and let PQgetResult and the connection status report
      // it.
      if (PQconsumeInput(conn_) == 0) break;
    }
    PgResult result(PQgetResult(conn_));
    if (!result) break;
    const ExecStatusType status = PQresultStatus(result.get());
    if (status == PGRES_FATAL_ERROR || status == PGRES_BAD_RESPONSE || status == PGRES_NONFATAL_ERROR) {
      // The first failure is kept, because later errors are often only its consequences.
      if (!failed) failure = pg_failure(result.get(), conn_);
      failed = true;
      kept.reset();
    } else if (!failed) {
      kept = std::move(result);
    }
  }
  if (PQstatus(conn_) == CONNECTION_BAD) {
    if (!failed) failure = pg_failure(nullptr, conn_);
    // A break part way discards even a good result already collected, since the statement's answer
    // never reached its end. An earlier server error keeps its message and code, but the status
    // becomes lost.
    failure.status = StoreStatus::lost;
    return nullptr;
  }
  if (failed || !kept) {
    if (!failed) failure = pg_failure(nullptr, conn_);
    return nullptr;
  }
  return kept;
}

// Statements are cached by their SQL text alone, and the parameter types are fixed by the first
// call, so the same text must always come with the same types.
bool PgConnection::prepare(const std::string& sql, const std::vector<PgParam>& params, std::string& name,
                           PgFailure& failure) {
  auto known = prepared_.find(sql);
  if (known != prepared_.end()) {
    name = known->second;
    return true;
  }
  // Names run s1, s2 and so on. They stay unique because entries are never removed singly, and a
  // statement that failed to prepare is not recorded, so its name is used again.
  name = "s" + std::to_string(prepared_.size() + 1);
  std::vector<Oid> types;
  for (const PgParam& p : params) types.push_back(p.type);
  if (PQsendPrepare(conn_, name.c_str(), sql.c_str(), static_cast<int>(types.size()), types.data()) == 0) {
    failure = pg_failure(nullptr, conn_);
    return false;
  }
  if (!wait_for_result(failure)) return false;
  prepared_[sql] = name;
  return true;
}

PgResult PgConnection::run(const std::string& sql, const std::vector<PgParam>& params, PgFailure& failure) {
  if (!usable(failure)) return nullptr;
  std::string name;
  if (!prepare(sql, params, name, failure)) return nullptr;
  std::vector<const char*> values;
  std::vector<int> lengths, formats;
  for (const PgParam& p : params) {
    // An empty string still has a non-null data pointer, so it is sent as an empty value and not
    // as SQL NULL. The pointers refer into params, which must outlive the send.
    values.push_back(p.bytes.data());
    lengths.push_back(static_cast<int>(p.bytes.size()));
    formats.push_back(1);
  }
  // The closing 1 asks for binary results, which pg_integer and pg_real depend on.
  if (PQsendQueryPrepared(conn_, name.c_str(), static_cast<int>(params.size()), values.data(), lengths.data(),
                          formats.data(), 1) == 0) {
    failure = pg_failure(nullptr, conn_);
    return nullptr;
  }
  return wait_for_result(failure);
}

// Uses the simple protocol, so one text may hold several statements, as the session settings do;
// only the last result is returned. Values come back as text, so the binary readers do not fit
// them.
PgResult PgConnection::run_plain(const std::string& sql, PgFailure& failure) {
  if (!usable(failure)) return nullptr;
  if (PQsendQuery(conn_, sql.c_str()) == 0) {
    failure = pg_failure(nullptr, conn_);
    return nullptr;
  }
  return wait_for_result(failure);
}

std::string describe_server(const std::string& conninfo) {
  char* error = nullptr;
  Options parsed(PQconninfoParse(conninfo.c_str(), &error), PQconninfoFree);
  // libpq's reason may quote the string, which may hold a password: it is never shown.
  PQfreemem(error);
  if (!parsed) return "a connection string that cannot be read";
  Options defaults(PQconndefaults(), PQconninfoFree);
  std::map<std::string, std::string> values = option_values(defaults.get());
  // What the string sets wins over libpq's defaults, which include the environment. For "host=db1
  // dbname=desk" the port comes from the defaults, and with 5432 there the answer is "desk on
  // db1:5432".
  for (const auto& [keyword, value] : option_values(parsed.get())) values[keyword] = value;
  auto value_of = [&values](const char* keyword, std::string otherwise) {
    auto found = values.find(keyword);
    return found != values.end() ? found->second : otherwise;
  };
  const std::string user = value_of("user", login_name());
  const std::string host = value_of("host", value_of("hostaddr", DEFAULT_PGSOCKET_DIR));
  // Without a dbname the user name stands in, as in libpq itself. Only named, harmless options are
  // picked out, so a password in the map never reaches the text.
  return value_of("dbname", user) + " on " + host + ":" + value_of("port", DEF_PGPORT_STR);
}

}  // namespace tarvelin
