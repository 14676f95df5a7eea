/*
 * Runs the sqlite3 tool as a child process that opens a transaction and keeps it open, with one
 * pipe to its input and one from its output. The constructor sends the BEGIN and waits for the
 * reply that follows it; Release closes the input, at which the tool exits, and then collects the
 * process. A start that fails partway leaves its pipe ends and process id in the members, so
 * Release, which the destructor also calls, can clean up from there.
 */
#include "OtherSqliteTransaction.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

extern char** environ;

OtherSqliteTransaction::OtherSqliteTransaction(const std::filesystem::path& database, std::string_view begin) {
  int toTool[2];
  int fromTool[2];
  // Without O_CLOEXEC the tool would inherit the write end of its own input and never see it
  // close, and Release would wait forever. The copies made by dup2 do not carry the flag.
  if (pipe2(toTool, O_CLOEXEC) != 0) return;
  if (pipe2(fromTool, O_CLOEXEC) != 0) {
    close(toTool[0]);
    close(toTool[1]);
    return;
  }
  std::string file = database.string();
  std::vector<char*> argv{const_cast<char*>("sqlite3"), const_cast<char*>("-bail"), const_cast<char*>("-batch"),
                          file.data(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, toTool[0], STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, fromTool[1], STDOUT_FILENO);
  const int spawned = posix_spawnp(&pid_, "sqlite3", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent gives up the tool's ends, so that reading returns 0 when the tool exits early
  // instead of blocking.
  close(toTool[0]);
  close(fromTool[1]);
  input_ = toTool[1];
  output_ = fromTool[0];
  if (spawned != 0) {
    pid_ = -1;
    return;
  }
  // With -bail the tool stops at a BEGIN that fails, so "held" comes only
  // from a tool that holds the lock.
  const std::string script = std::string(begin) + ";\nSELECT 'held';\n";
  if (write(input_, script.data(), script.size()) != static_cast<ssize_t>(script.size())) return;
  std::string reply;
  char buffer[64];
  while (reply.find("held\n") == std::string::npos) {
    const ssize_t got = read(output_, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return;
    reply.append(buffer, static_cast<std::size_t>(got));
  }
  held_ = true;
}

OtherSqliteTransaction::~OtherSqliteTransaction() { Release(); }

void OtherSqliteTransaction::Release() {
  if (input_ >= 0) close(input_);
  input_ = -1;
  if (pid_ > 0) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  pid_ = -1;
  if (output_ >= 0) close(output_);
  output_ = -1;
  held_ = false;
}
