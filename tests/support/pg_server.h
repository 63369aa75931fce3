// A PostgreSQL server of the test program's own, for the tests of the server back end and its
// benchmark: started through tests/support/pg_server.sh (TARVELIN_PG_SERVER_SCRIPT) by the first
// test that asks for it, listening only on a Unix socket in a temporary folder, and stopped and removed when the test
// program ends, or by the script's watchdog should the program be killed. Where no server can be
// started a test fails with the reason in continuous integration (TARVELIN_CI=1) and is skipped
// with the reason elsewhere (TARVELIN_REQUIRE_SERVER). PgClient is another program's connection
// to it, for a test to look at or change what the server holds behind the program's back.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace tarvelin::test {

inline bool in_ci() {
  const char* ci = std::getenv("TARVELIN_CI");
  return ci != nullptr && std::string_view(ci) == "1";
}

class PgServer {
 public:
  // The program's server, started at the first call.
  static PgServer& instance() {
    static PgServer server;
    return server;
  }
  // A server of its own; a durable one waits for the disk at every commit, as a desk's does.
  explicit PgServer(bool durable = false) {
    const Answer started = script("start " + std::to_string(::getpid()) + (durable ? " durable" : ""));
    // The folder and the connection string are the last two lines.
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < started.output.size(); at = end + 1) {
      end = started.output.find('\n', at);
      if (end == std::string::npos) end = started.output.size();
      lines.push_back(started.output.substr(at, end - at));
    }
    if (!started.ok || lines.size() < 2) {
      reason_ = "no PostgreSQL server for the test: " + started.output;
      return;
    }
    folder_ = lines[lines.size() - 2];
    conninfo_ = lines.back();
  }
  ~PgServer() {
    if (!folder_.empty()) script("stop '" + folder_ + "'");
  }
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

  bool running() const { return !folder_.empty(); }
  const std::string& reason() const { return reason_; }
  const std::string& folder() const { return folder_; }
  // The connection string of the database "tarvelin" as the superuser "tarvelin".
  const std::string& conninfo() const { return conninfo_; }

  // Stops the server at once, as a crash would, and starts it again.
  bool halt() { return script("halt '" + folder_ + "'").ok; }
  bool resume() { return script("resume '" + folder_ + "'").ok; }

 private:
  struct Answer {
    bool ok;
    std::string output;
  };

  static Answer script(const std::string& arguments) {
    const std::string command = std::string("'") + TARVELIN_PG_SERVER_SCRIPT + "' " + arguments + " 2>&1";
    Answer answer{false, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return {false, "cannot run " + command};
    char buffer[512];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) answer.output.append(buffer, n);
    answer.ok = ::pclose(pipe) == 0;
    return answer;
  }

  std::string folder_;
  std::string conninfo_;
  std::string reason_;
};

// In a test's SetUp or body: skips the test, or fails it in continuous integration, when there is
// no server.
#define TARVELIN_REQUIRE_SERVER()                                                   \
  do {                                                                              \
    auto& required_server = ::tarvelin::test::PgServer::instance();                 \
    if (!required_server.running()) {                                               \
      if (::tarvelin::test::in_ci()) FAIL() << required_server.reason();            \
      GTEST_SKIP() << required_server.reason();                                     \
    }                                                                               \
  } while (false)

// Another program's connection to the server, through libpq with text results.
class PgClient {
 public:
  explicit PgClient(const std::string& conninfo) : conn_(PQconnectdb(conninfo.c_str())) {
    PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
  }
  ~PgClient() { PQfinish(conn_); }
  PgClient(const PgClient&) = delete;
  PgClient& operator=(const PgClient&) = delete;

  // Runs statements; the empty text on success, else the server's message.
  std::string exec(const std::string& sql) {
    PGresult* r = PQexec(conn_, sql.c_str());
    const ExecStatusType status = PQresultStatus(r);
    const bool ok = status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK;
    std::string error = ok ? "" : PQerrorMessage(conn_);
    if (!ok && error.empty()) error = "failed";
    PQclear(r);
    return error;
  }
  // The first column of every row of a query.
  std::vector<std::string> texts(const std::string& sql) {
    std::vector<std::string> values;
    PGresult* r = PQexec(conn_, sql.c_str());
    if (PQresultStatus(r) == PGRES_TUPLES_OK) {
      for (int row = 0; row < PQntuples(r); ++row) values.emplace_back(PQgetvalue(r, row, 0));
    }
    PQclear(r);
    return values;
  }
  // The first column of the first row as a number, or -1.
  long long integer(const std::string& sql) {
    const std::vector<std::string> values = texts(sql);
    return values.empty() || values[0].empty() ? -1 : std::stoll(values[0]);
  }
  int backend_pid() const { return PQbackendPID(conn_); }

 private:
  PGconn* conn_;
};

}  // namespace tarvelin::test
