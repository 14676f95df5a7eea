#pragma once
// Makes COMMIT fail, as a COMMIT that waited out the busy limit or met a
// full disk does, on every SQLite connection the process opens after the
// first object was made, while an object lives. SQLite then rolls the
// transaction back.

#include <sqlite3.h>

#include <atomic>

class RefusedCommits {
 public:
  // Connections opened from now on can be refused; none is yet.
  static void InstallOnNewConnections() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Install)); }

  RefusedCommits() { Refusing() = true; }
  ~RefusedCommits() { Refusing() = false; }
  RefusedCommits(const RefusedCommits&) = delete;
  RefusedCommits& operator=(const RefusedCommits&) = delete;

 private:
  static std::atomic<bool>& Refusing() {
    static std::atomic<bool> refusing{false};
    return refusing;
  }
  static int Install(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(
        db, [](void*) { return Refusing().load() ? 1 : 0; }, nullptr);
    return SQLITE_OK;
  }
};
