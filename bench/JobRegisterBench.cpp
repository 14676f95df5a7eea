// Job registrations per second, with the median and 99th percentile of one
// registration, for a small job (one source) and a large one (4 sources x
// 10 composites x 2 thumbnails, 3 post actions, 2 network connections),
// beside pgbench running the same INSERT ... RETURNING transaction, one
// client on one connection, against the same server in the same run. The
// two take turns in 5 rounds for each job, the side that goes first changing
// from round to round; each figure is the median of the rounds' figures,
// with their spread, and the target is judged on the median ratio.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "AlternatingRounds.h"
#include "BenchRequire.h"
#include "BenchTable.h"
#include "TeskDBJobRegister/jobregister/CDBJobRegister.h"
#include "platform/text/Utf.h"
#include "support/PostgresTestServer.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"

namespace {

using platform::ComPtr;

// Also pgbench's transaction count, so both sides do equal work in a round. With 1000 samples the
// 99th percentile rests on about the ten slowest.
constexpr int kRegistrations = 1000;
constexpr int kRounds = 5;
// Holds a semicolon and a closing brace, which are special characters in ODBC connection strings.
// main puts it unescaped between single quotes in CREATE ROLE, so it must not contain a single
// quote.
constexpr const char* kWriterPassword = "bench;writer}";

// Composites and thumbnails count per source, the other numbers per job. MakeJob and PeerScript
// both read a shape, so a new field needs handling in both or the two sides no longer do the same
// work. For the large job the peer runs 1 + 4 + 4x10x2 + 4x2x2 + 3 + 2x2 + 1 = 109 statements
// between BEGIN and COMMIT; for the small one, 3.
struct Shape {
  const char* name;
  int sources;
  int composites;
  int thumbnails;
  int postActions;
  int netConnections;
};

constexpr Shape kShapes[] = {
    {"small job (1 source)", 1, 0, 0, 0, 0},
    {"large job (4x10x2, 3 actions, 2 shares)", 4, 10, 2, 3, 2},
};

// Fills the job through the registrar's own interfaces, with literals that mirror those in
// PeerScript; change them together. A failing call wrapped in Require is reported under the name
// given beside it.
ComPtr<ITeskDBRegisterJobInfo> MakeJob(ITeskDBJobRegister& registrar, const Shape& shape) {
  ComPtr<ITeskDBRegisterJobInfo> job;
  bench::Require(registrar.CreateJobInfo(job.ReleaseAndGetAddressOf()), "CreateJobInfo");
  bench::Require(job->SetName(L"bench job"), "SetName");
  job->SetEncoder(2, 17);
  bench::Require(job->SetDestination(L"\\\\nas\\out\\movie.mp4", 1), "SetDestination");
  for (int s = 0; s < shape.sources; ++s) {
    ComPtr<ITeskDBRegisterSourceInfo> source;
    bench::Require(job->CreateSourceInfo(source.ReleaseAndGetAddressOf()), "CreateSourceInfo");
    bench::Require(source->SetFilePath(L"D:\\clips\\source.mxf"), "SetFilePath");
    // One second: the peer's columns for these two values count in 27 MHz units.
    source->SetInOut(0, 27000000);
    const auto composites = platform::QueryAs<ITeskDBRegisterSourceCompositeWithTimingInfo>(source.Get());
    for (int c = 0; c < shape.composites; ++c) {
      _TeskEncComposite composite;
      composite.type = TeskEncComposite_GrayMask;
      composite.layer_index = c;
      bench::Require(composites->AddCompositeWithTiming(&composite, 1), "AddCompositeWithTiming");
    }
    const auto thumbnails = platform::QueryAs<ITeskDBRegisterSourceThumbnailInfo>(source.Get());
    for (int t = 0; t < shape.thumbnails; ++t) {
      _TeskEncThumbnail thumbnail;
      bench::Require(thumbnails->AddThumbnail(&thumbnail), "AddThumbnail");
    }
    // The source is handed over only after its composites and thumbnails are in place, so the job
    // gets it complete.
    bench::Require(job->AddSourceInfo(source.Get()), "AddSourceInfo");
  }
  for (int p = 0; p < shape.postActions; ++p) bench::Require(job->AddPostAction(0, p), "AddPostAction");
  // Each share gets its own host name, server0 and server1 for the large job, matching the names
  // the peer looks up.
  for (int n = 0; n < shape.netConnections; ++n) {
    ComPtr<ITeskDBRegisterNetConnectionInfo> connection;
    bench::Require(job->CreateNetConnectionInfo(connection.ReleaseAndGetAddressOf()), "CreateNetConnectionInfo");
    bench::Require(
        connection->SetConnection((L"\\\\server" + std::to_wstring(n) + L"\\share").c_str(), L"user", L"secret"),
        "SetConnection");
    bench::Require(job->AddNetConnectionInfo(connection.Get()), "AddNetConnectionInfo");
  }
  return job;
}

// The same transaction as pgbench runs it: each id comes back by
// RETURNING into a variable the link rows use.
std::string PeerScript(const Shape& shape) {
  std::ostringstream script;
  // BEGIN and COMMIT make one pgbench transaction equal one whole job. \gset ends a statement in
  // place of the semicolon and stores each returned column under its own name, so job_id is read
  // back as :job_id.
  script << "BEGIN;\n"
            "INSERT INTO t_job (job_name, job_comment, job_user_data, encoder_table, encoder_id, dest_file_path,"
            " dest_file_overwrite, registration_from_addr) VALUES ('bench job', '', '', 2, 17,"
            " '\\\\nas\\out\\movie.mp4', 1, '10.0.0.1') RETURNING job_id \\gset\n";
  // Each turn overwrites :file_id, so the link rows of a source must be written before the next
  // source is inserted. The same holds for :composite_id and :still_id inside the inner loops.
  for (int s = 0; s < shape.sources; ++s) {
    script << "INSERT INTO t_source_file (job_id, file_path, file_index, in_time_27MHz, out_time_27MHz,"
              " source_filter_id) VALUES (:job_id, 'D:\\clips\\source.mxf', "
           << s << ", 0, 27000000, -1) RETURNING file_id \\gset\n";
    for (int c = 0; c < shape.composites; ++c)
      script << "INSERT INTO t_composite (composite_name, composite_comment, file_path, pos_x, pos_y, width, height,"
                " fit, opacity, timing, in_time_27MHz, out_time_27MHz) VALUES ('MASK', '', '<GRAY>', -1, -1, -1, -1,"
                " 1, 100, 1, -1, -1) RETURNING composite_id \\gset\n"
                "INSERT INTO t_composite_application (file_id, composite_id, layer_index) VALUES (:file_id,"
                " :composite_id, "
             << c << ");\n";
    for (int t = 0; t < shape.thumbnails; ++t)
      script << "INSERT INTO t_still (still_name, still_comment, file_path, width, height, filter,"
                " offset_time_27MHz, span_time_27MHz) VALUES ('Thumbnail', '', '', 0, 0, 0, 0, 0)"
                " RETURNING still_id \\gset\n"
                "INSERT INTO t_still_application (file_id, still_id) VALUES (:file_id, :still_id);\n";
  }
  for (int p = 0; p < shape.postActions; ++p)
    script << "INSERT INTO t_post_action_application (job_id, post_action_table, post_action_id, action_index)"
              " VALUES (:job_id, 0, "
           << p << ", " << p << ");\n";
  for (int n = 0; n < shape.netConnections; ++n)
    script << "SELECT net_connection_id FROM t_net_connection WHERE hostname = '\\\\server" << n
           << "\\share' AND username = 'user' AND password = 'x';\n"
              "INSERT INTO t_net_connection_application (job_id, net_connection_id) VALUES (:job_id, 1);\n";
  // The queue row comes last and can still use :job_id, since no statement after the first insert
  // sets it again.
  script << "INSERT INTO t_queue (job_id, job_priority) VALUES (:job_id, 3) RETURNING queue_id \\gset\n"
            "COMMIT;\n";
  return script.str();
}

// What one pgbench run yields: the rate comes from its printed summary, the two percentiles from
// its transaction log.
struct Figures {
  double jobsPerSecond = 0;
  double p50Ms = 0;
  double p99Ms = 0;
};

// Runs one round of the peer. On failure it returns false before figures is touched, and the
// caller turns that into a failed round.
bool RunPeer(const PostgresTestServer& server, const TemporaryFolder& folder, const Shape& shape, Figures& figures) {
  const std::string script = folder.File("peer.sql").string();
  // The temporary stream closes at the end of this statement, so the script is fully on disk
  // before pgbench opens it. Truncation matters because the same file name serves each round and
  // both shapes.
  std::ofstream(script, std::ios::trunc) << PeerScript(shape);
  const std::string prefix = folder.File("peer-log").string();
  // -n leaves out the vacuum of pgbench's standard tables, which this script does not use; -l
  // writes a log line per transaction, the source of the percentiles.
  const ProgramResult peer = RunProgram({"pgbench", "-n", "-c", "1", "-j", "1", "-t", std::to_string(kRegistrations),
                                         "-l", "--log-prefix=" + prefix, "-f", script, server.ConnectionText()});
  std::smatch match;
  if (peer.exitCode != 0 || !std::regex_search(peer.output, match, std::regex(R"(tps = ([0-9.]+))"))) {
    std::fprintf(stderr, "pgbench failed: %s%s\n", peer.output.c_str(), peer.errors.c_str());
    return false;
  }
  figures.jobsPerSecond = std::stod(match[1]);
  std::vector<double> latencies;
  for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
    // pgbench adds its process id to the log prefix, so the file is found by how its name starts.
    // The script, peer.sql, does not match.
    if (entry.path().filename().string().rfind("peer-log", 0) != 0) continue;
    std::ifstream log(entry.path());
    long client = 0, transaction = 0, micros = 0;
    // A log line starts with client, transaction number and latency in microseconds; 1234 becomes
    // 1.234 ms. The remaining columns are skipped up to the line end, or they would be read as the
    // start of the next record.
    while (log >> client >> transaction >> micros) {
      latencies.push_back(static_cast<double>(micros) / 1000);
      log.ignore(1 << 16, '\n');
    }
    // Removed so that the next round does not count these latencies again.
    std::filesystem::remove(entry.path());
  }
  figures.p50Ms = bench::Percentile(latencies, 0.5);
  figures.p99Ms = bench::Percentile(latencies, 0.99);
  return true;
}

}  // namespace

int main() {
  std::string failure;
  std::unique_ptr<PostgresTestServer> server = PostgresTestServer::StartNew(failure);
  if (!server) {
    std::fprintf(stderr, "no PostgreSQL server: %s\n", failure.c_str());
    return 1;
  }
  TemporaryFolder folder;
  // Set before the psql calls below and before the connector exists. libpq reads the root
  // certificate's path from the first variable; the other two point into the temporary folder.
  setenv("PGSSLROOTCERT", server->CertificatePath().c_str(), 1);
  setenv("VYRA_REGISTRY_FOLDER", folder.File("registry").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", folder.Path().c_str(), 1);
  const ProgramResult made = server->PsqlFile(JOB_TABLES);
  // The GRANT needs a role named tesk to exist already, so this runs after the schema file.
  const ProgramResult role = server->Psql(std::string("CREATE ROLE job_writer LOGIN PASSWORD '") + kWriterPassword +
                                          "'; GRANT tesk TO job_writer; CREATE TABLE t_log (log_id bigserial,"
                                          " queue_id integer, log_type integer, log_msg text,"
                                          " registration_date timestamp)");
  if (made.exitCode != 0 || role.exitCode != 0) {
    std::fprintf(stderr, "no tables: %s%s\n", made.errors.c_str(), role.errors.c_str());
    return 1;
  }

  ComPtr<ITeskDBConnector> connector;
  // Nothing here creates none.xml; the connection details are given by SetConnectInfo below.
  bench::Require(CDBJobRegister::Create(connector.ReleaseAndGetAddressOf(),
                                        platform::Utf8ToWide(folder.File("none.xml").string())),
                 "Create");
  // Host and port are joined by a comma, not a colon: port 5433 gives a text ending in ",5433".
  const std::wstring host = L"127.0.0.1," + std::to_wstring(server->Port());
  bench::Require(connector->SetConnectInfo(host.c_str(), L"tesk_jobs", L"job_writer",
                                           platform::Utf8ToWide(kWriterPassword).c_str()),
                 "SetConnectInfo");
  ComPtr<ITeskDBAccessor> accessor;
  // Compared with S_OK rather than tested with FAILED, so another success code such as S_FALSE
  // also counts as not connected.
  if (connector->Connect(accessor.ReleaseAndGetAddressOf()) != S_OK) {
    std::fprintf(stderr, "the connection object did not connect\n");
    return 1;
  }
  // Two interfaces of the one connector object: this one registers jobs, the next one creates the
  // job descriptions.
  const auto registrar = platform::QueryAs<ITeskDBJobRegister3>(connector.Get());
  const auto creator = platform::QueryAs<ITeskDBJobRegister>(connector.Get());

  std::printf("%d registrations of each job a round, one connection\n", kRegistrations);
  const bench::RoundsTable table("", kRounds, 48);
  for (const Shape& shape : kShapes) {
    // Built once per shape, outside the timing, and registered again in every round, so the
    // figures cover registration and not the filling of the job.
    const ComPtr<ITeskDBRegisterJobInfo> job = MakeJob(*creator.Get(), shape);
    // Filled as a side effect of the two lambdas below, one value per successful round on each
    // side. A failed round adds none, which is why Failed is checked before these are printed.
    bench::Rounds p50;
    bench::Rounds p99;
    // Each side's round gives the milliseconds of all its registrations.
    const bench::Rounds rounds = bench::Alternate(
        kRounds,
        [&] {
          std::vector<double> latencies;
          const auto begin = bench::Clock::now();
          for (int i = 0; i < kRegistrations; ++i) {
            INT jobId = -1;
            INT queueId = -1;
            const auto start = bench::Clock::now();
            // The -1 marks the round as failed for rounds.Failed(); one failed registration is
            // enough to end the benchmark.
            if (registrar->RegisterJob(job.Get(), &jobId, &queueId) != S_OK) {
              std::fprintf(stderr, "a registration failed\n");
              return -1.0;
            }
            latencies.push_back(bench::Milliseconds(bench::Clock::now() - start));
          }
          const double ms = bench::Milliseconds(bench::Clock::now() - begin);
          p50.ours.push_back(bench::Percentile(latencies, 0.5));
          p99.ours.push_back(bench::Percentile(latencies, 0.99));
          return ms;
        },
        [&] {
          Figures peer;
          if (!RunPeer(*server, folder, shape, peer)) return -1.0;
          p50.peer.push_back(peer.p50Ms);
          p99.peer.push_back(peer.p99Ms);
          // Turns pgbench's rate into the time our side reports: at 500 jobs/s, 1000 x 1000 / 500
          // = 2000 ms.
          return kRegistrations * 1000 / peer.jobsPerSecond;
        });
    if (rounds.Failed()) return 1;
    // Rates turn the ratio round: 4000 ms against the peer's 2000 ms is 250 against 500 jobs/s, a
    // ratio of 0.5, which just meets the target.
    const bench::Rounds rates = rounds.PerSecond(kRegistrations);
    const std::string name = shape.name;
    // Within 2x: the peer's rate at most twice ours.
    table.Row(name + ": jobs/s", rates, "pgbench -n -c 1, same transaction",
              rates.Ratio().median >= 0.5 ? "target (within 2x) met" : "target (within 2x) missed");
    // Latencies are shown without a verdict; the target is judged on the rate alone. Here, unlike
    // in the rate row, lower is better.
    table.Row(name + ": p50 ms", p50, "pgbench -n -c 1");
    table.Row(name + ": p99 ms", p99, "pgbench -n -c 1");
  }
  server->Stop();
  return 0;
}
