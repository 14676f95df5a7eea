// Rows per second that 4 threads write into t_log through one job logger,
// beside pgbench running the same insert against the same server in the
// same run. The logger holds one lock for the whole write on its one
// connection, so its rows go to the server one at a time; pgbench's peer is
// therefore one client on one connection, inserting row after row. The two
// take turns in 5 rounds, the side that goes first changing from round to
// round; each side's time per row is the median of its rounds, with their
// spread, and the target is judged on the median ratio.

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <latch>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchTable.h"
#include "TeskDBJobRegister/logger/CDBLogger.h"
#include "TeskDBJobRegister/odbc/Odbc.h"
#include "platform/text/Utf.h"
#include "support/PostgresTestServer.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

constexpr int kThreads = 4;
constexpr int kRowsPerThread = 2000;
constexpr int kRounds = 5;

// Stands in for the connection object that owns the logger.
struct Owner : IUnknown {
  HRESULT QueryInterface(REFIID, void** out) noexcept override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() noexcept override { return 2; }
  ULONG Release() noexcept override { return 1; }
};

}  // namespace

int main() {
  std::string failure;
  std::unique_ptr<PostgresTestServer> server = PostgresTestServer::StartNew(failure);
  if (!server) {
    std::fprintf(stderr, "no PostgreSQL server: %s\n", failure.c_str());
    return 1;
  }
  const ProgramResult made = server->PsqlFile(JOB_SERVER_SCHEMA);
  if (made.exitCode != 0) {
    std::fprintf(stderr, "no tables: %s\n", made.errors.c_str());
    return 1;
  }
  OdbcConnection connection;
  std::wstring connectFailure;
  if (!connection.Connect(server->OdbcConnectionText(), connectFailure)) {
    std::fprintf(stderr, "no ODBC connection: %s\n", platform::WideToUtf8(connectFailure).c_str());
    return 1;
  }

  Owner owner;
  CDBLogger logger(&owner, connection.HandleLocation(), nullptr);
  logger.SetQueueId(7);
  TemporaryFolder folder;
  std::ofstream(folder.File("insert.sql"))
      << "INSERT INTO t_log (queue_id, log_type, log_msg, registration_date) "
         "VALUES (7, 1, 'bench row 1 of thread 1: an ordinary log message', localtimestamp);\n";
  // Each side's round gives its microseconds per row.
  const bench::Rounds rounds = bench::Alternate(
      kRounds,
      [&] {
        std::latch start(kThreads + 1);
        std::vector<std::thread> threads;
        std::vector<int> failures(kThreads, 0);
        for (int t = 0; t < kThreads; ++t) {
          threads.emplace_back([&, t] {
            start.arrive_and_wait();
            for (int i = 0; i < kRowsPerThread; ++i)
              if (logger.InfoLog(L"bench row %d of thread %d: %s", i, t, L"an ordinary log message") != S_OK)
                ++failures[static_cast<std::size_t>(t)];
          });
        }
        const auto begin = bench::Clock::now();
        start.arrive_and_wait();
        for (std::thread& thread : threads) thread.join();
        const double ms = bench::Milliseconds(bench::Clock::now() - begin);
        for (int count : failures)
          if (count) {
            std::fprintf(stderr, "rows the logger did not write: %d\n", count);
            return -1.0;
          }
        return ms * 1000 / (kThreads * kRowsPerThread);
      },
      [&] {
        const ProgramResult peer =
            RunProgram({"pgbench", "-n", "-c", "1", "-j", "1", "-t", std::to_string(kThreads * kRowsPerThread), "-f",
                        folder.File("insert.sql").string(), server->ConnectionText()});
        std::smatch match;
        if (peer.exitCode != 0 || !std::regex_search(peer.output, match, std::regex(R"(tps = ([0-9.]+))"))) {
          std::fprintf(stderr, "pgbench failed: %s%s\n", peer.output.c_str(), peer.errors.c_str());
          return -1.0;
        }
        return 1e6 / std::stod(match[1]);
      });
  if (rounds.Failed()) return 1;
  const std::string rows = server->Psql("SELECT count(*) FROM t_log").output;
  server->Stop();

  std::printf("job logger, %d threads x %d rows a round; t_log holds %s", kThreads, kRowsPerThread, rows.c_str());
  const bench::RoundsTable table("us", kRounds, 22);
  table.Row("one row", rounds, "pgbench -n, one client, same insert",
            rounds.Ratio().median <= 2 ? "target (within 2x) met" : "target (within 2x) missed");
  return 0;
}
