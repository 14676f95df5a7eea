#pragma once
// A clip cache in a folder of the test's own, opened and closed as the
// store does, with the password cipher's pair of a test installation, and
// the sqlite3 tool to look into the file or plant rows in it.

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>

#include "CipherTextSizes.h"
#include "ScopedVariable.h"
#include "YolFileBrowser/clipcache/CClipDatabaseImpl.h"
#include "YolFileBrowser/store/CDbTransaction.h"
#include "support/RecordingLogWriter.h"
#include "support/TemporaryFolder.h"

class ClipCacheFixture : public testing::Test {
 protected:
  // The pair the test installation's cipher uses; only tests show it.
  static constexpr char kKeyHex[] = "30313233343536373839616263646566";
  static constexpr char kIvHex[] = "66656463626139383736353433323130";

  ClipCacheFixture();
  ~ClipCacheFixture() override;

  // Opens the file and runs CreateTables in one transaction, as the store's
  // open does; the store object is store_.
  void Open();
  // Ends the store and closes the file.
  void Close();
  // Runs one store call in its own transaction.
  template <typename Call>
  auto InTransaction(Call call);

  // The sqlite3 tool's output for sql over the file; a failure fails the test.
  std::string Query(const std::string& sql) const;
  // Runs a script of statements with the sqlite3 tool.
  void Script(const std::string& sql) const;
  // The rows of every table, read by the sqlite3 tool: "catalog 1 links 2
  // clip 2 copy 4 movie 6 chapter 8 inout 12 tag 2 medical 2 dicom 2
  // steps 4".
  std::string RowCounts() const;
  // The sqlite3 tool finds the file sound: integrity_check passes and no
  // row refers to a clip number (or a link to a preset number) that is not
  // stored.
  void ExpectSoundFile() const;

  TemporaryFolder root_;
  TemporaryFolder registry_;
  TemporaryFolder runtime_;
  ScopedVariable registryVariable_{"VYRA_REGISTRY_FOLDER", registry_.Path().string()};
  ScopedVariable runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.Path().string()};
  std::filesystem::path dataFolder_ = root_.Path() / "Data";
  std::filesystem::path file_ = dataFolder_ / "ClipCache" / "ClipCache.sqlite3";
  platform::ComPtr<RecordingLogWriter> log_ = RecordingLogWriter::Create();
  sqlite3* db_ = nullptr;
  std::string path_;
  std::unique_ptr<CClipDatabaseImpl> store_;
};

// Interrupts the first run, on db, of the statement whose text begins with
// prefix, for as long as the object lives.
class StatementInterrupter {
 public:
  StatementInterrupter(sqlite3* db, std::string prefix);
  ~StatementInterrupter();
  StatementInterrupter(const StatementInterrupter&) = delete;
  StatementInterrupter& operator=(const StatementInterrupter&) = delete;
  bool Done() const { return done_; }

 private:
  sqlite3* db_;
  std::string prefix_;
  bool armed_ = false;
  bool done_ = false;
};

template <typename Call>
auto ClipCacheFixture::InTransaction(Call call) {
  CDbTransaction transaction(log_.Get(), db_);
  return call(*store_);
}
