/*
 * Gives a test a real cache file and two ways to reach it: through the store on connection db_,
 * and through the sqlite3 tool, a separate process that sees just what has been committed.
 * Construction plants the cipher pair in the registry, so it is there before a test can call Open.
 * Open fills db_, path_ and store_, and Close ends them in reverse. The interrupter below hooks
 * the same connection to make one chosen statement fail midway.
 */
#include "ClipCacheFixture.h"

#include "YolFileBrowser/clipcache/ClipCacheFile.h"
#include "YolFileBrowser/store/CDbTransaction.h"
#include "common/crypto/PasswordCipherKey.h"
#include "platform/text/Utf.h"
#include "platform/win/Registry.h"
#include "support/RunProgram.h"

// kKeyHex and kIvHex spell these same characters in hex, so a change to either pair must be made
// in both.
ClipCacheFixture::ClipCacheFixture() {
  platform::RegistryKey key;
  EXPECT_EQ(platform::RegistryKey::Create(platform::RegistryRoot::CurrentUser, kPasswordCipherRegistryKey, key), S_OK);
  EXPECT_EQ(key.SetString(kPasswordCipherKeyValue, L"0123456789abcdef"), S_OK);
  EXPECT_EQ(key.SetString(kPasswordCipherIvValue, L"fedcba9876543210"), S_OK);
}

ClipCacheFixture::~ClipCacheFixture() { Close(); }

void ClipCacheFixture::Open() {
  // Lets a test open again without a Close of its own; a second Close does nothing, as db_ is null
  // by then.
  Close();
  ASSERT_EQ(OpenClipCacheFile(platform::Utf8ToWide(dataFolder_.string()).c_str(), &db_, &path_), S_OK);
  store_ = std::make_unique<CClipDatabaseImpl>(db_, log_.Get());
  HRESULT begin = E_FAIL;
  CDbTransaction transaction(log_.Get(), db_, &begin);
  ASSERT_EQ(begin, S_OK);
  EXPECT_EQ(store_->CreateTables(), S_OK);
}

void ClipCacheFixture::Close() {
  if (!db_) return;
  // The store was given db_, so it goes before the connection is closed.
  store_.reset();
  CloseClipCacheFile(db_, path_, log_.Get());
  db_ = nullptr;
}

std::string ClipCacheFixture::Query(const std::string& sql) const {
  const ProgramResult result = RunProgram({"sqlite3", file_.string(), sql});
  EXPECT_EQ(result.exitCode, 0) << result.errors;
  return result.output;
}

void ClipCacheFixture::Script(const std::string& sql) const {
  // A test may plant a file before the first Open, and sqlite3 does not create missing folders.
  std::filesystem::create_directories(file_.parent_path());
  const ProgramResult result = RunProgram({"sqlite3", "-bail", file_.string(), sql});
  ASSERT_EQ(result.exitCode, 0) << result.errors;
}

std::string ClipCacheFixture::RowCounts() const {
  static constexpr std::pair<const char*, const char*> kTables[] = {
      {"catalog", "t_catalog_id"},
      {"links", "t_clip_cache"},
      {"clip", "t_clip"},
      {"copy", "t_clipcopy"},
      {"movie", "t_channel_movie"},
      {"chapter", "t_chapter"},
      {"inout", "t_inout"},
      {"tag", "t_tagtext"},
      {"medical", "t_medical3"},
      {"dicom", "t_dicom"},
      {"steps", "t_dicom_scheduled_procedure_step_sequence"}};
  std::string sql = "SELECT ''";
  for (const auto& [name, table] : kTables)
    sql += std::string(" || ' ") + name + " ' || (SELECT count(*) FROM " + table + ")";
  std::string counts = Query(sql + ";");
  // The leading blank and the line end.
  return counts.size() > 2 ? counts.substr(1, counts.size() - 2) : counts;
}

void ClipCacheFixture::ExpectSoundFile() const {
  EXPECT_EQ(Query("pragma integrity_check;"), "ok\n");
  // The counts are summed into one number, so 0 proves that each of them is 0.
  std::string orphans =
      "SELECT (SELECT count(*) FROM t_clip_cache WHERE CatalogId NOT IN (SELECT CatalogId FROM t_catalog_id))";
  for (const char* table : {"t_clip_cache", "t_clipcopy", "t_channel_movie", "t_chapter", "t_inout", "t_tagtext",
                            "t_medical3", "t_dicom", "t_dicom_scheduled_procedure_step_sequence"})
    orphans += std::string(" + (SELECT count(*) FROM ") + table + " WHERE ClipId NOT IN (SELECT ClipId FROM t_clip))";
  EXPECT_EQ(Query(orphans + ";"), "0\n") << "rows that refer to a missing clip or preset";
}

StatementInterrupter::StatementInterrupter(sqlite3* db, std::string prefix) : db_(db), prefix_(std::move(prefix)) {
  // The trace hook arms the object as a matching statement starts. The progress handler, called
  // after each virtual machine instruction, then returns 1 once, which ends that statement with
  // SQLITE_INTERRUPT.
  sqlite3_trace_v2(
      db_, SQLITE_TRACE_STMT,
      [](unsigned, void* context, void* statement, void*) {
        auto* self = static_cast<StatementInterrupter*>(context);
        const char* sql = sqlite3_sql(static_cast<sqlite3_stmt*>(statement));
        if (!self->done_ && sql && std::string_view(sql).starts_with(self->prefix_)) self->armed_ = true;
        return 0;
      },
      this);
  sqlite3_progress_handler(
      db_, 1,
      [](void* context) {
        auto* self = static_cast<StatementInterrupter*>(context);
        if (!self->armed_) return 0;
        self->armed_ = false;
        self->done_ = true;
        return 1;
      },
      this);
}

StatementInterrupter::~StatementInterrupter() {
  // Both hooks hold a pointer to this object, so they are removed while db_ is still open.
  sqlite3_progress_handler(db_, 0, nullptr, nullptr);
  sqlite3_trace_v2(db_, 0, nullptr, nullptr);
}
