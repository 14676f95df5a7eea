// The preset store on real files, looked into with the sqlite3 tool.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "CatalogStoreFixture.h"
#include "RefusedCommits.h"
#include "ScopedVariable.h"
#include "YolFileBrowser/catalog/CCatalogInfoManager.h"
#include "YolFileBrowser/settings/CAesCryptString.h"
#include "YolFileBrowser/store/CByteBuffer.h"
#include "YolFileBrowser/store/CCatalogInfo.h"
#include "YolFileBrowser/store/CWatchFolderSetting.h"
#include "YolFileBrowser/store/GuidText.h"
#include "platform/crypto/Base64.h"
#include "platform/text/Path.h"
#include "platform/text/Utf.h"
#include "support/RecordingLogWriter.h"
#include "support/RunProgram.h"
#include "support/TemporaryFolder.h"
#include "support/WholeFile.h"

using platform::ComPtr;
using platform::QueryAs;

// The second round reopens the files of the first, whose store is released at the end of the loop
// body. Presets inserted again would show up as extra rows in the queries after the loop.
TEST_F(CatalogStore, ANewDataFolderGetsTheTwoBuiltInPresetsOnce) {
  for (int open = 0; open < 2; ++open) {
    auto store = Open();
    ASSERT_EQ(store->IsOpen(), 1);
    ComPtr<IYolCatalogInfo> library, favorites;
    ASSERT_EQ(store->GetLibraryCatalogInfo(library.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_STREQ(library->GetCatalogName(), L"Library");
    SYSTEMTIME created{};
    EXPECT_EQ(QueryAs<IYolCatalogInfo2>(library.Get())->GetCreateDate(&created), S_OK);
    EXPECT_GE(created.wYear, 2026);
    ASSERT_EQ(store->GetFavoritesCatalogInfo(favorites.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(favorites->GetCatalogType(), kCatalogKindFavorites);
    EXPECT_EQ(*favorites->GetCatalogGuid(), *library->GetCatalogGuid()) << "a smart preset carries its base's GUID";
    EXPECT_EQ(QueryAs<IYolCatalogInfoCondition>(favorites.Get())->GetConditionCount(), 1u);
    EXPECT_EQ(store->GetSmartCatalogInfoCount(), 0u) << "the favourites preset is not counted as smart";
  }
  // The last column is the result of IS NULL: the 1 says that a built-in preset has no place in
  // the user's order. Favorites differs from Library only in its two flags, favourite and smart.
  EXPECT_EQ(Sql("SELECT CatalogName, CatalogType, CatalogTypeFavorite, CatalogTypeSmart, OrderIndex IS NULL FROM "
                "t_catalog ORDER BY rowid;"),
            "Library|1|0|0|1\nFavorites|1|1|1|1\n");
  const std::string data = Sql("SELECT ConditionData FROM t_condition WHERE CatalogName = 'Favorites';");
  // The stored text has two layers: deciphering gives Base64, and decoding that gives the
  // condition's bytes.
  const auto bytes = platform::crypto::Base64Decode(Deciphered(data));
  ASSERT_TRUE(bytes);
  EXPECT_EQ(*bytes, (std::vector<std::uint8_t>{1, 0, 0, 0}));
  // Without a WHERE clause this also proves that two openings left a single condition row.
  EXPECT_EQ(Sql("SELECT ConditionGuid FROM t_condition;"), "b26ad95c-1b7e-4efa-94da-86e45aa75dc8\n");
}

// A new user preset goes one place above the highest one in use. In an empty order that is 1, then
// 2; after the sort has numbered from 0, the highest is 1 and the third preset gets 2.
TEST_F(CatalogStore, UserPresetsTakeTheNextPlaceAndKeepTheirFolderEnciphered) {
  auto store = Open();
  for (const wchar_t* name : {L"Surgery A", L"Surgery B"})
    ASSERT_EQ(store->AddCatalogInfo(UserPreset(store.Get(), name, L"/mnt/records").Get()), S_OK);
  EXPECT_EQ(Sql("SELECT CatalogName, OrderIndex FROM t_catalog WHERE CatalogType = 2 ORDER BY OrderIndex;"),
            "Surgery A|1\nSurgery B|2\n");
  // The third name belongs to no preset. The sort still succeeds and numbers the other two by
  // their position in the array.
  const LPCWSTR order[] = {L"Surgery B", L"Surgery A", L"Not stored"};
  EXPECT_EQ(store->SortUserCatalogInfo(3, order), S_OK);
  ASSERT_EQ(store->AddCatalogInfo(UserPreset(store.Get(), L"Surgery C", L"/mnt/c").Get()), S_OK);
  EXPECT_EQ(Sql("SELECT CatalogName, OrderIndex FROM t_catalog WHERE CatalogType = 2 ORDER BY OrderIndex;"),
            "Surgery B|0\nSurgery A|1\nSurgery C|2\n");

  ASSERT_EQ(store->GetUserCatalogInfoCount(), 3u);
  ComPtr<IYolCatalogInfo> first;
  ASSERT_EQ(store->GetUserCatalogInfo(0, first.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_STREQ(first->GetCatalogName(), L"Surgery B");
  // Valid indexes run from 0 to count - 1, so with three presets 3 is the first one refused.
  EXPECT_EQ(store->GetUserCatalogInfo(3, first.ReleaseAndGetAddressOf()), E_INVALIDARG);

  // The user name is kept in plain text; only the two passwords must not be found in the row.
  const std::string stored = Sql("SELECT UserName, Password, UserEncryptionPassword FROM t_folder;");
  EXPECT_NE(stored.find("viewer"), std::string::npos);
  EXPECT_EQ(stored.find("s3cret-share"), std::string::npos);
  EXPECT_EQ(stored.find("file-key"), std::string::npos);
  // The passwords have to come back in plain text from a preset read out of the store, which shows
  // that the enciphered columns can be turned back.
  ComPtr<IYolCatalogInfo> read;
  ASSERT_EQ(store->GetCatalogInfo(L"Surgery A", read.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IYolWatchFolderSetting> setting;
  ASSERT_EQ(read->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
  LPCWSTR user = nullptr, password = nullptr;
  ASSERT_EQ(setting->GetUserNamePassword(&user, &password), S_OK);
  EXPECT_STREQ(password, L"s3cret-share");
  EXPECT_STREQ(setting->GetUserEncryptionPassword(), L"file-key");
  EXPECT_FALSE(log_->Mentions(L"s3cret-share"));
}

// The preset's name holds both kinds of quote and a whole SQL statement. It has to be stored as
// mere text, and the same name has to be recognised when it is added again.
TEST_F(CatalogStore, ADuplicateNameFailsAndLeavesNoStrayRows) {
  auto store = Open();
  auto base = UserPreset(store.Get(), L"O'Brien\"; DROP TABLE t_catalog; --", L"/mnt/a");
  ASSERT_EQ(store->AddCatalogInfo(base.Get()), S_OK);
  ASSERT_EQ(store->AddCatalogInfo(SmartOf(base.Get(), L"Smart", {7}).Get()), S_OK);
  // Counted after the two valid additions. The refused ones bring a condition row and a folder row
  // of their own, so equal counts in all three tables show that no part of them stayed.
  const std::string before =
      Sql("SELECT count(*) FROM t_catalog; SELECT count(*) FROM t_condition; "
          "SELECT count(*) FROM t_folder;");
  EXPECT_EQ(store->AddCatalogInfo(SmartOf(base.Get(), L"Smart", {8, 9}).Get()), E_FAIL);
  EXPECT_EQ(store->AddCatalogInfo(UserPreset(store.Get(), L"O'Brien\"; DROP TABLE t_catalog; --", L"/x").Get()),
            E_FAIL);
  EXPECT_EQ(Sql("SELECT count(*) FROM t_catalog; SELECT count(*) FROM t_condition; SELECT count(*) FROM t_folder;"),
            before);
  BOOL exists = FALSE;
  EXPECT_EQ(store->IsCatalogNameExistsIgnoreCase(L"SMART", &exists), S_OK);
  EXPECT_TRUE(exists);
}

// A store that answered S_OK for work SQLite did not keep would show a
// preset, an order or a parse state that is gone at the next start.
TEST_F(CatalogStore, WorkThatWasNotKeptIsAFailureAndLeavesTheRowsAsTheyWere) {
  // Each case runs one piece of work on a filled store while SQLite refuses either a certain row
  // or the COMMIT. The work must answer E_FAIL and leave the rows as they were.
  struct Case {
    const char* what;
    // A trigger planted behind the store's back; null: the COMMIT fails.
    const char* refusingTrigger;
    std::function<HRESULT(IYolCatalogInfoManager*)> work;
  };
  const auto addPreset = [this](IYolCatalogInfoManager* store) {
    return store->AddCatalogInfo(UserPreset(store, L"M\u00fcller \u5c71\u7530", L"/mnt/new").Get());
  };
  const auto sort = [](IYolCatalogInfoManager* store) {
    const LPCWSTR order[] = {L"Surgery B", L"Surgery A"};
    return store->SortUserCatalogInfo(2, order);
  };
  const auto resetParse = [](IYolCatalogInfoManager* store) { return store->ResetParseStatus(); };
  // SetCatalogName changes only the object in memory. The row is found by the old name, which is
  // therefore passed to UpdateCatalogInfo.
  const auto renameUserPreset = [](IYolCatalogInfoManager* store) {
    ComPtr<IYolCatalogInfo> preset;
    EXPECT_EQ(store->GetCatalogInfo(L"Surgery B", preset.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(preset->SetCatalogName(L"Surgery C"), S_OK);
    return store->UpdateCatalogInfo(L"Surgery B", preset.Get());
  };
  // The favourites preset is used because it owns a condition row, which a rename has to move. The
  // user presets here have no conditions, so their rename would never fire the trigger on
  // t_condition.
  const auto renameFavorites = [](IYolCatalogInfoManager* store) {
    ComPtr<IYolCatalogInfo> favorites;
    EXPECT_EQ(store->GetFavoritesCatalogInfo(favorites.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(favorites->SetCatalogName(L"Starred"), S_OK);
    return store->UpdateCatalogInfo(L"Favorites", favorites.Get());
  };
  const auto remove = [](IYolCatalogInfoManager* store) { return store->DeleteCatalogInfo(L"Surgery B"); };
  // RAISE(ABORT) undoes only the statement that fired the trigger and leaves the transaction open.
  // Rows written earlier in the same work go away only if the store rolls back itself.
  const char* refuseFolder = "CREATE TRIGGER refuse BEFORE INSERT ON t_folder BEGIN SELECT RAISE(ABORT, 'full'); END;";
  // Fires for the second name of the order: Surgery B passes with place 0, then Surgery A is
  // refused at place 1. The first update must be undone too, back to A at 1 and B at 2.
  const char* refuseSecondPlace =
      "CREATE TRIGGER refuse BEFORE UPDATE ON t_catalog WHEN NEW.OrderIndex = 1 BEGIN SELECT RAISE(ABORT, 'full'); "
      "END;";
  // UPDATE OF limits the trigger to statements that set ParseDone, so other changes to t_catalog
  // pass.
  const char* refuseParse =
      "CREATE TRIGGER refuse BEFORE UPDATE OF ParseDone ON t_catalog BEGIN SELECT RAISE(ABORT, 'full'); END;";
  const char* refuseFolderUpdate =
      "CREATE TRIGGER refuse BEFORE UPDATE ON t_folder BEGIN SELECT RAISE(ABORT, 'full'); END;";
  const char* refuseConditionMove =
      "CREATE TRIGGER refuse BEFORE UPDATE ON t_condition BEGIN SELECT RAISE(ABORT, 'full'); END;";
  const char* refuseFolderRemoval =
      "CREATE TRIGGER refuse BEFORE DELETE ON t_folder BEGIN SELECT RAISE(ABORT, 'full'); END;";
  const Case cases[] = {
      {"a preset whose COMMIT failed", nullptr, addPreset},
      {"a preset whose folder row was refused", refuseFolder, addPreset},
      {"an order whose COMMIT failed", nullptr, sort},
      {"an order whose second row was refused", refuseSecondPlace, sort},
      {"a parse reset whose COMMIT failed", nullptr, resetParse},
      {"a parse reset whose rows were refused", refuseParse, resetParse},
      {"a rename whose folder row was refused", refuseFolderUpdate, renameUserPreset},
      {"a rename whose conditions could not move", refuseConditionMove, renameFavorites},
      {"a removal whose folder row was refused", refuseFolderRemoval, remove},
  };
  // Called before the first store of this test is opened, since it concerns new connections only.
  RefusedCommits::InstallOnNewConnections();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Triggers live in the database file, so removing the folder also clears the one planted by
    // the case before. That case's store is already released at this point.
    std::filesystem::remove_all(dataFolder_);
    auto store = Open();
    for (const wchar_t* name : {L"Surgery A", L"Surgery B"})
      ASSERT_EQ(store->AddCatalogInfo(UserPreset(store.Get(), name, L"/mnt/records").Get()), S_OK);
    ComPtr<IYolCatalogInfo> parsed;
    ASSERT_EQ(store->GetCatalogInfo(L"Surgery A", parsed.ReleaseAndGetAddressOf()), S_OK);
    // Gives the parse reset something to change. With ParseDone at 0 everywhere, a reset that was
    // wrongly kept would leave the same rows as one that was undone.
    parsed->SetParseDone(1);
    ASSERT_EQ(store->UpdateCatalogInfo(L"Surgery A", parsed.Get()), S_OK);
    // Name, place and parse state together cover what the cases try to change: a rename, an order,
    // a reset, an added or a removed preset. The folder count catches a folder row left behind or
    // lost.
    const std::string query =
        "SELECT CatalogName, OrderIndex, ParseDone FROM t_catalog ORDER BY CatalogName; "
        "SELECT count(*) FROM t_folder;";
    const std::string before = Sql(query);
    if (c.refusingTrigger) {
      // Planted only after the set-up, whose own insertions and updates some of these triggers
      // would refuse. The store is open meanwhile; SQLite notices the changed schema at its next
      // statement.
      Sql(c.refusingTrigger);
      EXPECT_EQ(c.work(store.Get()), E_FAIL);
    } else {
      // Lives only for this block, so it is gone before the rows are read again.
      RefusedCommits refused;
      EXPECT_EQ(c.work(store.Get()), E_FAIL);
    }
    EXPECT_EQ(Sql(query), before);
  }
}

// A smart preset's conditions hold what was searched for, a patient's name
// among it: nothing of it may be read from the file without the key.
TEST_F(CatalogStore, SearchConditionsAreStoredEncipheredAndOldPlainOnesStillLoad) {
  // The name mixes ASCII, an umlaut and Japanese characters. Its 14 characters take 4 bytes each
  // as wchar_t on Linux, so the condition is 56 bytes long.
  const std::wstring patient = L"M\u00fcller \u5c71\u7530 4711";
  const auto* first = reinterpret_cast<const BYTE*>(patient.c_str());
  const std::vector<BYTE> bytes(first, first + patient.size() * sizeof(wchar_t));
  {
    // The block closes the store, so the raw file read below is the finished one and the later
    // Open has to load everything from disk.
    auto store = Open();
    auto base = UserPreset(store.Get(), L"Base", L"/mnt/a");
    ASSERT_EQ(store->AddCatalogInfo(base.Get()), S_OK);
    ASSERT_EQ(store->AddCatalogInfo(SmartOf(base.Get(), L"Patient", bytes).Get()), S_OK);
  }
  const std::string stored = Sql("SELECT ConditionData FROM t_condition WHERE CatalogName = 'Patient';");
  EXPECT_EQ(platform::crypto::Base64Decode(Deciphered(stored)), bytes);
  // The sqlite3 tool would show only live rows as text. The raw bytes also cover free space in the
  // file where a plain copy might linger.
  const std::string file = RunProgram({"cat", file_.string()}).output;
  // The file keeps its texts as UTF-16LE.
  const auto plainBase64 =
      platform::WideToUtf16LeBytes(platform::Utf8ToWide(platform::crypto::Base64Encode(bytes).substr(0, 40)));
  // The first 40 characters of Base64 stand for 30 of the 56 bytes, which is enough to recognise
  // the condition. In the file they would take 80 bytes.
  EXPECT_EQ(file.find(std::string(plainBase64.begin(), plainBase64.end())), std::string::npos)
      << "the condition is not in the file as plain Base64";
  EXPECT_EQ(file.find(std::string(bytes.begin(), bytes.end())), std::string::npos) << "nor as its bytes";

  // A row an earlier version wrote, and a marked row of another key.
  Sql("INSERT INTO t_catalog (CatalogGuid, CatalogName, CatalogType, CatalogTypeFavorite, CatalogTypeSmart, "
      "ParseDone, OrderIndex, CreateDate) SELECT CatalogGuid, 'Old', CatalogType, 0, 1, 0, 9, CreateDate FROM "
      "t_catalog WHERE CatalogName = 'Patient';");
  // The preset Old gets two conditions: one in Base64 without the mark, which must load as it
  // stands, and one with the mark that the cipher cannot open.
  Sql("INSERT INTO t_condition VALUES ('Old', '11111111-2222-3333-4444-555555555555', '" +
      platform::crypto::Base64Encode(bytes) +
      "'), ('Old', '11111111-2222-3333-4444-555555555555', "
      "'aes:AAAAAAAAAAAAAAAAAAAAAA==');");
  // Opened after the rows were planted, and with the same registry folder as the first store of
  // this test.
  auto store = Open();
  for (const wchar_t* name : {L"Patient", L"Old"}) {
    ComPtr<IYolCatalogInfo> read;
    ASSERT_EQ(store->GetCatalogInfo(name, read.ReleaseAndGetAddressOf()), S_OK);
    const auto conditions = QueryAs<IYolCatalogInfoCondition>(read.Get());
    // Old has two rows but yields one condition: the unreadable one is left out, and the preset
    // still loads with the other.
    ASSERT_EQ(conditions->GetConditionCount(), 1u) << platform::WideToUtf8(name);
    IByteBuffer* data = conditions->GetCondition(0)->conditionData.Get();
    EXPECT_EQ(std::vector<BYTE>(data->GetData(), data->GetData() + data->GetLength()), bytes);
  }
  // Each preset is read once, so exactly one warning means that neither the enciphered row nor the
  // plain one caused any.
  EXPECT_EQ(log_->Count(RecordingLogWriter::Level::Warn, L"could not be deciphered"), 1);
}

// Condition rows are tied to a preset by its name, while a smart preset shares its base's GUID. A
// rename therefore has to move the conditions, and a removal of the base has to find the smart
// presets as well.
TEST_F(CatalogStore, RenamesCarryConditionsAndRemovalsTakeSmartPresetsAlong) {
  auto store = Open();
  auto base = UserPreset(store.Get(), L"Base", L"/mnt/a");
  ASSERT_EQ(store->AddCatalogInfo(base.Get()), S_OK);
  auto smart = SmartOf(base.Get(), L"Abc", {1, 2, 3});
  ASSERT_EQ(store->AddCatalogInfo(smart.Get()), S_OK);

  ASSERT_EQ(smart->SetCatalogName(L"ABC"), S_OK);
  // Succeeds although nothing is written: the names differ only in case, so the row keeps the old
  // spelling.
  ASSERT_EQ(store->UpdateCatalogInfo(L"Abc", smart.Get()), S_OK);
  EXPECT_EQ(Sql("SELECT CatalogName FROM t_catalog WHERE CatalogTypeSmart = 1 AND CatalogTypeFavorite = 0;"), "Abc\n")
      << "a change of case alone is not written";

  ASSERT_EQ(smart->SetCatalogName(L"Renamed"), S_OK);
  // The object was called ABC in between, but the row is still Abc, and that is the name to look
  // for.
  ASSERT_EQ(store->UpdateCatalogInfo(L"Abc", smart.Get()), S_OK);
  ComPtr<IYolCatalogInfo> read;
  ASSERT_EQ(store->GetCatalogInfo(L"Renamed", read.ReleaseAndGetAddressOf()), S_OK);
  auto conditions = QueryAs<IYolCatalogInfoCondition>(read.Get());
  ASSERT_EQ(conditions->GetConditionCount(), 1u) << "the conditions moved with the name";
  EXPECT_EQ(conditions->GetCondition(0)->conditionData->GetLength(), 3u);
  ComPtr<IYolWatchFolderSetting> setting;
  // The smart preset was never given a folder of its own; the one it answers with comes from its
  // base.
  EXPECT_EQ(read->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK) << "the base's folder";

  ASSERT_EQ(store->DeleteCatalogInfo(L"Base"), S_OK);
  EXPECT_EQ(store->GetSmartCatalogInfoCount(), 0u);
  // The condition of the built-in favourites preset is left out of the count, because it does not
  // depend on Base and stays.
  EXPECT_EQ(Sql("SELECT count(*) FROM t_condition WHERE CatalogName <> 'Favorites'; SELECT count(*) FROM t_folder;"),
            "0\n0\n");
  // A new preset of the old smart name inherits nothing.
  ASSERT_EQ(store->AddCatalogInfo(UserPreset(store.Get(), L"Renamed", L"/mnt/b").Get()), S_OK);
  // Since conditions go by name, a row left over from the removed smart preset would turn up in
  // this new one.
  ASSERT_EQ(store->GetCatalogInfo(L"Renamed", read.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(QueryAs<IYolCatalogInfoCondition>(read.Get())->GetConditionCount(), 0u);
  EXPECT_EQ(store->DeleteCatalogInfo(L"Nothing"), E_FAIL);
}

// The clip cache is a file of its own: it may forget a preset only once the
// preset's removal is kept.
TEST_F(CatalogStore, APresetWhoseRemovalWasNotKeptStaysInTheClipCache) {
  RefusedCommits::InstallOnNewConnections();
  auto store = Open();
  auto preset = UserPreset(store.Get(), L"Surgery B", L"/mnt/records");
  ASSERT_EQ(store->AddCatalogInfo(preset.Get()), S_OK);
  // The clip cache lists presets by GUID, so the query needs the GUID in the store's own text
  // form.
  const std::string cached = "SELECT count(*) FROM t_catalog_id WHERE CatalogGuid = '" +
                             platform::WideToUtf8(FormatGuidText(*preset->GetCatalogGuid())) + "';";
  // Asks the file through the sqlite3 tool, not through the store, so the answer is what has
  // really been written.
  const auto inClipCache = [&] {
    const ProgramResult result =
        RunProgram({"sqlite3", (dataFolder_ / "ClipCache" / "ClipCache.sqlite3").string(), cached});
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return result.output == "1\n";
  };
  // Without this the last check could pass for a preset that had never reached the cache.
  ASSERT_TRUE(inClipCache());
  {
    // The argument names the preset store's file alone, so the refusal is aimed at that store and
    // not at the clip cache. A cache cleared too early would then have lost the preset for good.
    RefusedCommits refused("/Catalog.sqlite3");
    EXPECT_EQ(store->DeleteCatalogInfo(L"Surgery B"), E_FAIL);
  }
  ComPtr<IYolCatalogInfo> kept;
  EXPECT_EQ(store->GetCatalogInfo(L"Surgery B", kept.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_TRUE(inClipCache()) << "the clip cache forgot a preset the store kept";
  // The same removal works once commits are accepted again, so the failed attempt has left the
  // store usable.
  ASSERT_EQ(store->DeleteCatalogInfo(L"Surgery B"), S_OK);
  EXPECT_FALSE(inClipCache()) << "the clip cache kept a removed preset";
}

TEST_F(CatalogStore, AnOldFileOpensWithoutLoss) {
  // The sqlite3 tool creates a missing database file, but not the folder it belongs in.
  std::filesystem::create_directories(file_.parent_path());
  // These tables lack the creation date, the user name and both passwords, and there is no
  // condition table at all. Opening has to cope with that and keep the row that is there.
  Sql("CREATE TABLE t_catalog (CatalogName TEXT UNIQUE, CatalogGuid TEXT, CatalogType INTEGER, "
      "CatalogTypeFavorite INTEGER, CatalogTypeSmart INTEGER, ParseDone INTEGER, OrderIndex INTEGER);"
      "CREATE TABLE t_folder (CatalogGuid UNIQUE, ImporterName TEXT, ImporterGuid TEXT, FolderPath TEXT, "
      "SearchSubFolder INTEGER);"
      "INSERT INTO t_catalog VALUES ('Old', '0a1b2c3d-0000-4000-8000-000000000001', 2, 0, 0, 1, 5);"
      "INSERT INTO t_folder VALUES ('0a1b2c3d-0000-4000-8000-000000000001', 'Movie', NULL, '/mnt/old', 1);");
  auto store = Open();
  ComPtr<IYolCatalogInfo> old;
  ASSERT_EQ(store->GetCatalogInfo(L"Old", old.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(old->GetParseDone(), 1);
  SYSTEMTIME created{};
  EXPECT_NE(QueryAs<IYolCatalogInfo2>(old.Get())->GetCreateDate(&created), S_OK) << "old rows have no date";
  ComPtr<IYolWatchFolderSetting> setting;
  ASSERT_EQ(old->GetWatchFolderSetting(setting.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_STREQ(setting->GetFolderPath(), L"/mnt/old");
  LPCWSTR user = nullptr, password = nullptr;
  ASSERT_EQ(setting->GetUserNamePassword(&user, &password), S_OK);
  // Accepts a null pointer as well as an empty text, as the old row has no password.
  EXPECT_STREQ(password ? password : L"", L"");
  // One old preset plus the two built-in ones makes three.
  EXPECT_EQ(Sql("SELECT count(*) FROM t_catalog;"), "3\n") << "the built-in presets joined the old one";
}

TEST_F(CatalogStore, TheStoresAreTheOwnersAloneFromTheStartNotOnlyAfterAClose) {
  // The usual umask, under which SQLite would make files everyone may read.
  const mode_t umaskBefore = umask(022);
  // The umask counts for the whole process, so it is put back straight after the opening and
  // before any assertion can leave the test.
  auto store = Open();
  umask(umaskBefore);
  // As a crash would leave them: the stores are still open.
  const std::filesystem::path clipCache = dataFolder_ / "ClipCache" / "ClipCache.sqlite3";
  for (const std::filesystem::path& file : {file_, clipCache}) {
    struct stat status {};
    ASSERT_EQ(stat(file.c_str(), &status), 0) << file;
    // The mask drops the file type bits. Under umask 022 a plain creation would give 0644 for a
    // file and 0755 for a folder, instead of the 0600 and 0700 wanted here.
    EXPECT_EQ(status.st_mode & 0777, 0600u) << file;
    ASSERT_EQ(stat(file.parent_path().c_str(), &status), 0) << file;
    EXPECT_EQ(status.st_mode & 0777, 0700u) << file.parent_path();
  }
}

TEST_F(CatalogStore, AFileDeletedWhileOpenLeavesAClosedStore) {
  auto store = Open();
  // On Linux this removes only the name: an open connection could go on working on the nameless
  // file, and whatever it wrote would vanish on closing. The store has to notice that the path is
  // gone.
  std::filesystem::remove(file_);
  EXPECT_EQ(store->GetUserCatalogInfoCount(), 0u);
  EXPECT_EQ(store->IsOpen(), 0);
  ComPtr<IYolCatalogInfo> library;
  // A closed store still hands out a library preset, but a disabled one, so a caller gets an
  // object and not an error.
  ASSERT_EQ(store->GetLibraryCatalogInfo(library.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(library->GetEnabled(), 0);
  EXPECT_EQ(store->AddCatalogInfo(UserPreset(store.Get(), L"X", L"/x").Get()), E_FAIL);
  EXPECT_FALSE(std::filesystem::exists(file_)) << "a closed store makes no new file";
}

TEST_F(CatalogStore, ThePlaceholderStoreNeverOpens) {
  auto store = Open(true);
  EXPECT_EQ(store->IsOpen(), 0);
  ComPtr<IYolCatalogInfo> first, second;
  ASSERT_EQ(store->GetLibraryCatalogInfo(first.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(store->GetLibraryCatalogInfo(second.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(first->GetEnabled(), 0);
  // Each call makes a preset with a GUID of its own, so these cannot be matched by GUID from one
  // call to the next.
  EXPECT_NE(*first->GetCatalogGuid(), *second->GetCatalogGuid());
  EXPECT_EQ(store->GetUserCatalogInfoCount(), 0u);
  EXPECT_EQ(store->GetFavoritesCatalogInfo(first.ReleaseAndGetAddressOf()), E_FAIL);
  // Starts as TRUE to show that the call sets it to FALSE even though it fails.
  BOOL exists = TRUE;
  EXPECT_EQ(store->IsCatalogNameExistsIgnoreCase(L"Library", &exists), E_FAIL);
  EXPECT_FALSE(exists);
  ComPtr<IYolClipCacheControl> cache;
  EXPECT_EQ(store->QueryInterface(IID_IYolClipCacheControl, reinterpret_cast<void**>(cache.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
  // Creating and questioning the placeholder must not even make the data folder.
  EXPECT_FALSE(std::filesystem::exists(dataFolder_));

  ComPtr<IYolSaveStillSetting> folders;
  ASSERT_EQ(store->GetSaveStillSetting(folders.ReleaseAndGetAddressOf()), S_OK);
  wchar_t buffer[64] = {};
  ULONG length = 64;
  EXPECT_EQ(folders->GetStillFolder(buffer, &length), S_OK);
  EXPECT_STREQ(buffer, L"Still");
  // The length goes in as the capacity of the buffer and may come back changed, so it is set anew
  // before each call.
  length = 64;
  EXPECT_EQ(folders->GetThumbnailFolder(buffer, &length), S_OK);
  EXPECT_STREQ(buffer, L"/thumbs");
}

TEST_F(CatalogStore, FolderQueriesReportTheCapacityARetryNeeds) {
  auto store = Open();
  ComPtr<IYolSaveStillSetting> folders;
  ASSERT_EQ(store->GetSaveStillSetting(folders.ReleaseAndGetAddressOf()), S_OK);
  const std::wstring still = platform::WideFromPath(dataFolder_) + L"/Still";
  // Exactly one character short, as the terminating null needs a place too. For a path of 20
  // characters a capacity of 20 fails and reports 21, and a second call with 21 succeeds.
  ULONG length = static_cast<ULONG>(still.size());
  std::vector<wchar_t> buffer(length);
  EXPECT_EQ(folders->GetStillFolder(buffer.data(), &length), E_FAIL);
  EXPECT_EQ(length, still.size() + 1);
  buffer.resize(length);
  EXPECT_EQ(folders->GetStillFolder(buffer.data(), &length), S_OK);
  EXPECT_EQ(std::wstring(buffer.data()), still);

  // Most categories map to themselves, but 2 gives 4 and 6 gives 10. The values -1 and 10 lie just
  // outside the range and fall back to 0.
  const struct {
    INT category;
    INT local;
  } images[] = {{0, 0}, {1, 1}, {2, 4}, {6, 10}, {8, 8}, {9, 9}, {10, 0}, {-1, 0}};
  for (const auto& image : images) EXPECT_EQ(store->GetImageIndex(image.category), image.local) << image.category;
}

namespace {

// Writes count bytes of junk at the start of the file's page page (0 for
// the file's header).
void Overwrite(const std::filesystem::path& file, int page, std::size_t count) {
  const std::string bytes = ReadWholeFile(file);
  // A SQLite file starts with a header of 100 bytes, which must be there before the page size is
  // read from it. The assertion leaves only this helper, not the test that called it.
  ASSERT_GT(bytes.size(), 100u);
  // The page size is stored with its high byte first: 0x10 and 0x00 give 4096. The casts keep a
  // byte above 0x7F from turning negative. Page 1 is then the second page, at offset 4096.
  const int pageSize = static_cast<unsigned char>(bytes[16]) << 8 | static_cast<unsigned char>(bytes[17]);
  // Opening for reading as well keeps the contents; with out alone the file would be emptied
  // first.
  std::fstream out(file, std::ios::binary | std::ios::in | std::ios::out);
  out.seekp(static_cast<std::streamoff>(page) * pageSize);
  const std::string junk(count, '\xa5');
  out.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}

// Damaged store files (a torn write, a bad sector, a tool that wrote over
// them) are kept aside as they were, and the store works on with new ones:
// the user can add presets again and the clip cache fills anew.
TEST_F(CatalogStore, DamagedFilesAreKeptAsideAndTheStoreWorksOnWithNewOnes) {
  struct Case {
    const char* what;
    int page;
    std::size_t count;
  };
  // The first case destroys the 16 bytes by which SQLite knows its files. The second leaves the
  // header intact and hits the start of the second page, so the damage shows only when the
  // contents are looked at.
  const Case cases[] = {{"a header that is not a database's", 0, 16}, {"a table page written over", 1, 64}};
  const std::filesystem::path clipCache = dataFolder_ / "ClipCache" / "ClipCache.sqlite3";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(dataFolder_);
    {
      // The store is closed before the junk is written; an open connection could still hold good
      // pages in memory.
      auto store = Open();
      ASSERT_EQ(store->AddCatalogInfo(UserPreset(store.Get(), L"Knee", L"/knee").Get()), S_OK);
    }
    for (const auto& file : {file_, clipCache}) Overwrite(file, c.page, c.count);
    // Read before the store is opened again, so that the files set aside can be compared byte for
    // byte with what the opening found.
    const std::string damaged = ReadWholeFile(file_);
    const std::string damagedCache = ReadWholeFile(clipCache);

    ComPtr<IYolCatalogInfoManager> store;
    StoreFilesSetAside setAside;
    const CatalogInfoManagerArguments arguments{CLSID_YolLocalCatalogInfoManager, platform::WideFromPath(dataFolder_),
                                                L"Library", L"Favorites", L"/thumbs"};
    // Called directly because Open does not pass the last argument, through which the paths of the
    // files set aside come back.
    ASSERT_EQ(CreateCatalogInfoManager(store.ReleaseAndGetAddressOf(), arguments, log_.Get(), &setAside), S_OK);
    ASSERT_FALSE(setAside.presets.empty());
    ASSERT_FALSE(setAside.clipCache.empty());
    EXPECT_EQ(ReadWholeFile(platform::PathFromWide(setAside.presets)), damaged) << "the damaged file is kept as it was";
    EXPECT_EQ(ReadWholeFile(platform::PathFromWide(setAside.clipCache)), damagedCache);
    EXPECT_EQ(platform::PathFromWide(setAside.presets).parent_path(), file_.parent_path());

    BOOL exists = TRUE;
    // The old preset was in the damaged file and is not carried over, which is why its name is
    // free to be added again.
    EXPECT_EQ(store->IsCatalogNameExistsIgnoreCase(L"Knee", &exists), S_OK);
    EXPECT_FALSE(exists);
    EXPECT_EQ(store->AddCatalogInfo(UserPreset(store.Get(), L"Knee", L"/knee").Get()), S_OK);
    EXPECT_EQ(store->GetUserCatalogInfoCount(), 1u);
    EXPECT_EQ(Sql("pragma quick_check;"), "ok\n");
    auto cache = QueryAs<IYolClipCacheControl>(store.Get());
    ASSERT_TRUE(cache);
    ComPtr<IYolCatalogInfo> knee;
    ASSERT_EQ(store->GetCatalogInfo(L"Knee", knee.ReleaseAndGetAddressOf()), S_OK);
    YolClipInfoList clips;
    EXPECT_EQ(cache->LoadCatalogClipInfoList(knee.Get(), clips), S_OK) << "the new clip cache knows the preset";
    EXPECT_TRUE(log_->Mentions(L"damaged store file set aside"));
  }
}

// A sound file is opened as it is, and nothing is set aside.
TEST_F(CatalogStore, SoundFilesAreNotSetAside) {
  // The returned store is dropped at once, which leaves sound, closed files behind for the second
  // opening.
  Open();
  ComPtr<IYolCatalogInfoManager> store;
  // Filled beforehand to show that the call clears both paths when nothing is set aside.
  StoreFilesSetAside setAside{L"stale", L"stale"};
  const CatalogInfoManagerArguments arguments{CLSID_YolLocalCatalogInfoManager, platform::WideFromPath(dataFolder_),
                                              L"Library", L"Favorites", L"/thumbs"};
  ASSERT_EQ(CreateCatalogInfoManager(store.ReleaseAndGetAddressOf(), arguments, log_.Get(), &setAside), S_OK);
  EXPECT_TRUE(setAside.presets.empty());
  EXPECT_TRUE(setAside.clipCache.empty());
  // The database is the only entry in its folder: there is no file set aside beside it, even while
  // the store is open.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(file_.parent_path()), {}), 1);
}

}  // namespace
