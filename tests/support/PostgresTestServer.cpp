/*
 * Builds a PostgreSQL cluster in a temporary folder, runs it and offers psql access to it. Start
 * does the work in a fixed order: initdb, certificate, access rules, port, server, password file,
 * database. Shared keeps one server per program, while StartNew hands out separate ones. Most
 * later calls derive their arguments from the port, folder and password that Start leaves behind,
 * so they need a successful start first.
 */
#include "support/PostgresTestServer.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>

#include "platform/text/Utf.h"

namespace {

// The trailing slash matters, since program names are appended directly.
const std::string kBin = "/usr/lib/postgresql/15/bin/";

// Draws 24 characters from 57 letters and digits, without the look-alikes l, I, O, 0 and 1. None
// of them is a separator, so the password goes unescaped into the colon-separated password file
// and the semicolon-separated ODBC text. The -1 leaves out the terminating null character.
std::string RandomPassword() {
  static constexpr char kAlphabet[] = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
  std::random_device random;
  std::string password;
  for (int i = 0; i < 24; ++i) password += kAlphabet[random() % (sizeof kAlphabet - 1)];
  return password;
}

// A file only its owner reads.
void WritePrivateFile(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// The outcome of the one shared start. The tried flag also remembers a failure, so later calls
// return null at once and the reason stays available.
struct ServerHolder {
  std::unique_ptr<PostgresTestServer> server;
  std::string failure;
  bool tried = false;
};

// Kept out of the static destructors: the server goes in an exit handler
// registered once it is made, which runs before the temporary folders'
// own bookkeeping is destroyed.
ServerHolder& Holder() {
  static ServerHolder* const holder = new ServerHolder;
  return *holder;
}

void StopSharedServer() { Holder().server.reset(); }

}  // namespace

PostgresTestServer* PostgresTestServer::Shared() {
  ServerHolder& holder = Holder();
  if (!holder.tried) {
    holder.tried = true;
    holder.server = StartNew(holder.failure);
    // Registered after a failed start too, where resetting the empty pointer does nothing.
    std::atexit(StopSharedServer);
  }
  return holder.server.get();
}

std::unique_ptr<PostgresTestServer> PostgresTestServer::StartNew(std::string& failure) {
  // The constructor is private, so std::make_unique cannot be used. When Start fails, leaving this
  // function destroys the object, which also stops a server that had come up before a later step
  // failed.
  std::unique_ptr<PostgresTestServer> server(new PostgresTestServer);
  failure = server->Start();
  if (!failure.empty()) return nullptr;
  return server;
}

const std::string& PostgresTestServer::StartFailure() { return Holder().failure; }

PostgresTestServer::~PostgresTestServer() { Stop(); }

// Prefixes the command with runuser only when the tests run as root. The "--" ends runuser's own
// options, so that flags such as -D reach the program.
std::vector<std::string> PostgresTestServer::AsServerUser(std::vector<std::string> arguments) const {
  if (asPostgres_) arguments.insert(arguments.begin(), {"runuser", "-u", "postgres", "--"});
  return arguments;
}

// Returns an empty string on success, otherwise the reason of the first step that failed.
std::string PostgresTestServer::Start() {
  namespace fs = std::filesystem;
  asPostgres_ = geteuid() == 0;
  const fs::path data = folder_.Path() / "data";
  const fs::path sockets = folder_.Path() / "sockets";
  fs::create_directories(sockets);
  password_ = RandomPassword();
  WritePrivateFile(folder_.Path() / "password", password_ + "\n");
  if (asPostgres_) {
    const passwd* postgres = getpwnam("postgres");
    if (!postgres) return "no postgres system user to run the server as";
    // The postgres user must own the folder to create the data directory in it, and the password
    // file to read it.
    for (const fs::path& path : {folder_.Path(), sockets, folder_.Path() / "password"})
      if (chown(path.c_str(), postgres->pw_uid, postgres->pw_gid) != 0) return "cannot hand the folder to postgres";
  }

  ProgramResult result = RunProgram(AsServerUser({kBin + "initdb", "-D", data.string(), "-U", kUser,
                                                  "--pwfile=" + (folder_.Path() / "password").string(),
                                                  "--auth=scram-sha-256", "-E", "UTF8", "--locale=C.UTF-8"}));
  if (result.exitCode != 0) return "initdb failed: " + result.errors;

  // Comes after initdb, which refuses a data directory that is not empty. The file names are the
  // server's defaults, so ssl=on needs no paths, and -nodes leaves the key without a passphrase
  // that the start would have to ask for.
  result =
      RunProgram({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                  "-keyout", (data / "server.key").string(), "-out", (data / "server.crt").string()});
  if (result.exitCode != 0) return "no certificate: " + result.errors;
  // The server refuses to start with a private key that it owns and others can access.
  fs::permissions(data / "server.key", fs::perms::owner_read | fs::perms::owner_write);
  if (asPostgres_) {
    const passwd* postgres = getpwnam("postgres");
    for (const char* name : {"server.key", "server.crt"})
      if (chown((data / name).c_str(), postgres->pw_uid, postgres->pw_gid) != 0) return "cannot hand the key over";
  }
  // Over TCP only with TLS; the socket folder is the cluster's own.
  std::ofstream(data / "pg_hba.conf", std::ios::trunc) << "local all all scram-sha-256\n"
                                                          "hostssl all all 127.0.0.1/32 scram-sha-256\n";

  // A port of its own, and another when the start fails: a program outside
  // the tests may still bind a port between its draw and the server's bind.
  constexpr int kTries = 3;
  // Each attempt draws a new port; the third failure is reported with pg_ctl's output.
  for (int attempt = 1;; ++attempt) {
    reservedPort_ = ReservedPort::Free();
    if (reservedPort_.Number() == 0) return "no free port for the server";
    port_ = reservedPort_.Number();
    // fsync=off skips flushing to disk; the cluster need not survive a crash because its folder is
    // temporary.
    const std::string options = "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " +
                                sockets.string() + " -c ssl=on -c fsync=off -c max_connections=40";
    // With -w, pg_ctl returns once the server accepts connections, or fails after 60 seconds.
    result = RunProgram(AsServerUser({kBin + "pg_ctl", "start", "-w", "-t", "60", "-D", data.string(), "-l",
                                      (folder_.Path() / "server.log").string(), "-o", options}));
    if (result.exitCode == 0) break;
    if (attempt == kTries) return "pg_ctl start failed: " + result.output + result.errors;
  }
  // Set before the remaining steps, so that the destructor stops the server if one of them fails.
  started_ = true;

  // psql takes the password from a password file of this server's own.
  WritePrivateFile(folder_.Path() / "pgpass",
                   "127.0.0.1:" + std::to_string(port_) + ":*:" + kUser + ":" + password_ + "\n");
  // Connects to the built-in postgres database because the tests' own does not exist yet. The
  // password file must already be written, as ConnectionText points to it.
  result = RunProgram({"psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-d", ConnectionText("postgres"), "-c",
                       std::string("CREATE DATABASE ") + kDatabase});
  if (result.exitCode != 0) return "cannot make the database: " + result.errors;
  return {};
}

std::string PostgresTestServer::ConnectionText(const std::string& database) const {
  return "host=127.0.0.1 port=" + std::to_string(port_) + " user=" + kUser + " dbname=" + database +
         " sslmode=require passfile=" + (folder_.Path() / "pgpass").string();
}

std::wstring PostgresTestServer::OdbcConnectionText() const {
  return platform::Utf8ToWide("Driver={PostgreSQL Unicode};Server=127.0.0.1;Port=" + std::to_string(port_) +
                              ";Database=" + kDatabase + ";UID=" + kUser + ";PWD=" + password_ +
                              ";SSLmode=require;UseServerSidePrepare=0;");
}

std::string PostgresTestServer::CertificatePath() const { return (folder_.Path() / "data" / "server.crt").string(); }

// -X ignores a user's psqlrc, which could change the output, and ON_ERROR_STOP turns a failed
// statement into a nonzero exit code.
std::vector<std::string> PostgresTestServer::PsqlArguments() const {
  return {"psql", "-X", "-At", "-v", "ON_ERROR_STOP=1", "-d", ConnectionText(kDatabase)};
}

ProgramResult PostgresTestServer::Psql(const std::string& sql) const {
  std::vector<std::string> arguments = PsqlArguments();
  arguments.insert(arguments.end(), {"-c", sql});
  return RunProgram(arguments);
}

ProgramResult PostgresTestServer::PsqlFile(const std::string& path) const {
  std::vector<std::string> arguments = PsqlArguments();
  arguments.insert(arguments.end(), {"-f", path});
  return RunProgram(arguments);
}

// pg_ctl status exits with 0 only for a running server, so any other result counts as not running.
bool PostgresTestServer::Running() const {
  return RunProgram(AsServerUser({kBin + "pg_ctl", "status", "-D", (folder_.Path() / "data").string()})).exitCode == 0;
}

// The flag makes a second call, such as the destructor's after an explicit stop, return at once.
// Immediate mode skips the shutdown checkpoint, and -w waits for the server to end before folder_
// is destroyed.
void PostgresTestServer::Stop() {
  if (!started_) return;
  started_ = false;
  RunProgram(
      AsServerUser({kBin + "pg_ctl", "stop", "-w", "-m", "immediate", "-D", (folder_.Path() / "data").string()}));
}
