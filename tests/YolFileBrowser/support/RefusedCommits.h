#pragma once
// Makes COMMIT fail, as a COMMIT that waited out the busy limit or met a
// full disk does, on the SQLite connections the process opens after the
// first object was made, while an object lives. SQLite then rolls the
// transaction back.

#include <sqlite3.h>

#include <atomic>
#include <string>
#include <string_view>
#include <utility>

class RefusedCommits {
 public:
  // Connections opened from now on can be refused; none is yet.
  static void InstallOnNewConnections() { sqlite3_auto_extension(reinterpret_cast<void (*)()>(&Install)); }

  // Refuses the COMMITs of every connection, or with a fileName only those
  // of connections on a file whose path ends with it.
  explicit RefusedCommits(std::string fileName = {}) : fileName_(std::move(fileName)) { Refusing() = this; }
  ~RefusedCommits() { Refusing() = nullptr; }
  RefusedCommits(const RefusedCommits&) = delete;
  RefusedCommits& operator=(const RefusedCommits&) = delete;

 private:
  static std::atomic<const RefusedCommits*>& Refusing() {
    static std::atomic<const RefusedCommits*> refusing{nullptr};
    return refusing;
  }
  static int Install(sqlite3* db, char**, const sqlite3_api_routines*) {
    sqlite3_commit_hook(
        db,
        [](void* connection) {
          const RefusedCommits* refusing = Refusing().load();
          return refusing && refusing->Refuses(static_cast<sqlite3*>(connection)) ? 1 : 0;
        },
        db);
    return SQLITE_OK;
  }
  bool Refuses(sqlite3* db) const {
    const char* file = sqlite3_db_filename(db, "main");
    return fileName_.empty() || (file && std::string_view(file).ends_with(fileName_));
  }

  const std::string fileName_;
};
