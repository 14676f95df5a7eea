// The job server's common settings: what each setter stores, each getter's
// default for a missing row and its rule over a stored value, checked in
// the table itself with psql.

#include "TeskDBJobRegister/configsetting/CDBConfigSetting.h"

#include <climits>
#include <functional>
#include <string>

#include "JobDatabaseTest.h"

namespace {

// One setting's setter and getter, whichever face they are on.
struct Setting {
  const char* name;
  int key;
  // The text the setter is expected to write beside the value, compared exactly.
  const char* description;
  // Holds a pointer to a member function; std::function takes the object as its first argument, so
  // setters of different interfaces fit one table.
  std::function<HRESULT(CDBConfigSetting&, INT)> set;
  std::function<HRESULT(CDBConfigSetting&, INT*)> get;
};

// Builds the setter's and the getter's names from the one given and keeps that name as text for
// Find, so a new setting needs a single line in the table.
#define SETTING(Name, key, description) \
  Setting { #Name, key, description, &CDBConfigSetting::Set##Name, &CDBConfigSetting::Get##Name }

// Keys are not unique here: FileReaderType and FileReaderType2 share row 1014, which is why
// settings are looked up by name.
const Setting kSettings[] = {
    SETTING(MaxErrorRetryCount, 1001, "max error retry count"),
    SETTING(MaxEncodeProcessCount, 1002, "max encode process count"),
    SETTING(UseSurveillanceMail, 1006, "use surveillance mail"),
    SETTING(FileReaderType, 1014, "file reader type"),
    SETTING(EncodeProcessPriority, 1013, "encode process priority"),
    SETTING(EncodeFileOverwriteRule, 1022, "encode file overwrite rule"),
    SETTING(DeleteFileWhenErrorOccurred, 1023, "delete file or not when error occurred"),
    SETTING(RetryOnDecodeError, 1024, "retry on decode error"),
    SETTING(AllowIndexModeOnOpeningFile, 1025, "allow to use index mode on opening file"),
    SETTING(FileReaderType2, 1014, "file reader type"),
    SETTING(CpuUsageLimitation, 1026, "CPU usage limitation"),
    SETTING(UseNativeApiInFileReader, 1027, "use native API in file reader"),
    SETTING(MaxFileReaderCacheCount, 1028, "max file reader cache count"),
    SETTING(UseTimestampsForFramePosition, 1029, "use timestamps to determine frame position"),
    SETTING(UseSuitableNetworkConnections, 1030, "use suitable network connections when reading files"),
};

// A misspelt name throws, which GoogleTest reports as a failure, so a case can't be skipped
// unnoticed.
const Setting& Find(const std::string& name) {
  for (const Setting& setting : kSettings)
    if (name == setting.name) return setting;
  throw std::logic_error("no setting " + name);
}

class ConfigSetting : public JobDatabaseTest {
 protected:
  // psql puts "|" between the columns and prints nothing for an empty one, so a row with only its
  // first value reads "3||||description" and a line feed.
  std::string Row(int key) {
    return Query("SELECT value1, value2, value3, value4, description FROM t_common_setting WHERE setting_key = " +
                 std::to_string(key));
  }
};

// The rules differ by setting. An error retry count outside 0 to 100 is replaced by 3, not moved
// to the nearest bound. UseSurveillanceMail turns -7 into 1, while DeleteFileWhenErrorOccurred
// turns 2 into 0. The CPU limit and the cache count are stored as given, even 250 or INT_MIN, and
// only their getters apply a rule.
TEST_F(ConfigSetting, SettersClampWhatTheyStore) {
  const struct {
    const char* setting;
    INT value;
    const char* stored;
  } cases[] = {
      {"MaxErrorRetryCount", 150, "3"},
      {"MaxErrorRetryCount", 100, "100"},
      {"MaxErrorRetryCount", 0, "0"},
      {"MaxErrorRetryCount", -1, "3"},
      {"MaxEncodeProcessCount", 0, "2"},
      {"MaxEncodeProcessCount", -1, "2"},
      {"MaxEncodeProcessCount", 100, "100"},
      {"UseSurveillanceMail", -7, "1"},
      {"UseSurveillanceMail", 0, "0"},
      {"FileReaderType", 5, "1"},
      {"EncodeProcessPriority", 5, "2"},
      {"EncodeProcessPriority", 4, "4"},
      {"EncodeFileOverwriteRule", 3, "0"},
      {"EncodeFileOverwriteRule", 2, "2"},
      {"DeleteFileWhenErrorOccurred", 2, "0"},
      {"DeleteFileWhenErrorOccurred", 1, "1"},
      {"RetryOnDecodeError", 9, "1"},
      {"AllowIndexModeOnOpeningFile", 0, "0"},
      {"FileReaderType2", 4, "4"},
      {"FileReaderType2", 9, "9"},
      {"CpuUsageLimitation", 250, "250"},
      {"UseNativeApiInFileReader", 3, "3"},
      {"MaxFileReaderCacheCount", INT_MIN, "-2147483648"},
      {"UseTimestampsForFramePosition", 2, "1"},
      {"UseSuitableNetworkConnections", 0, "0"},
  };
  CDBConfigSetting settings(&owner_, handle_);
  // The cases share one table, so several values for the same setting also check that a setter
  // replaces an existing row.
  for (const auto& c : cases) {
    const Setting& setting = Find(c.setting);
    ASSERT_EQ(setting.set(settings, c.value), S_OK) << c.setting << " " << c.value;
    EXPECT_EQ(Row(setting.key), std::string(c.stored) + "||||" + setting.description + "\n")
        << c.setting << " " << c.value;
  }
}

TEST_F(ConfigSetting, GettersGiveTheirDefaultWithoutARow) {
  const struct {
    const char* setting;
    INT fallback;
  } cases[] = {
      {"MaxErrorRetryCount", 3},
      {"MaxEncodeProcessCount", 2},
      {"UseSurveillanceMail", 0},
      {"FileReaderType", 0},
      {"EncodeProcessPriority", 2},
      {"EncodeFileOverwriteRule", 0},
      {"DeleteFileWhenErrorOccurred", 0},
      {"RetryOnDecodeError", 0},
      {"AllowIndexModeOnOpeningFile", 1},
      {"FileReaderType2", 0},
      {"CpuUsageLimitation", 100},
      {"UseNativeApiInFileReader", 0},
      {"MaxFileReaderCacheCount", 8},
      {"UseTimestampsForFramePosition", 0},
      {"UseSuitableNetworkConnections", 1},
  };
  CDBConfigSetting settings(&owner_, handle_);
  for (const auto& c : cases) {
    // None of the defaults is -99, so a getter that wrote nothing would be found out.
    INT value = -99;
    EXPECT_EQ(Find(c.setting).get(settings, &value), S_OK) << c.setting;
    EXPECT_EQ(value, c.fallback) << c.setting;
  }
  // Without the table every statement on it fails. Getters hide that behind their default and
  // S_OK, whereas setters report it, so a caller learns of a lost write but not of a failed read.
  Run("DROP TABLE t_common_setting");
  INT value = -99;
  EXPECT_EQ(settings.GetCpuUsageLimitation(&value), S_OK) << "a failed read keeps the default";
  EXPECT_EQ(value, 100);
  EXPECT_EQ(settings.SetCpuUsageLimitation(50), E_FAIL) << "a row that cannot be written";
  EXPECT_EQ(settings.GetCpuUsageLimitation(nullptr), E_INVALIDARG);
  // The server is shared between tests, so the dropped table is put back.
  MakeTables();
}

// Values are put in directly, past the setters, to show what a getter makes of a row it would not
// expect. An unusable value gives the default and not the nearest bound: a CPU limit of -5 reads
// as 100. MaxErrorRetryCount returns -5 unchanged, although its setter would store 3. Leading
// blanks and trailing text are tolerated, so "12abc" reads as 12, while text without a number or
// one too large for an INT falls back to the default.
TEST_F(ConfigSetting, GettersApplyTheirRuleToWhatIsStored) {
  const struct {
    const char* setting;
    // An SQL expression with its own quotes, pasted into the INSERT as it stands, so that NULL can
    // be a case too.
    const char* stored;
    INT read;
  } cases[] = {
      {"CpuUsageLimitation", "'250'", 100},
      {"CpuUsageLimitation", "'-5'", 100},
      {"CpuUsageLimitation", "' 42'", 42},
      {"MaxFileReaderCacheCount", "'0'", 8},
      {"MaxFileReaderCacheCount", "'100'", 100},
      {"FileReaderType2", "'7'", 0},
      {"FileReaderType2", "'5'", 5},
      {"MaxErrorRetryCount", "'-5'", -5},
      {"MaxErrorRetryCount", "'12abc'", 12},
      {"MaxErrorRetryCount", "'abc'", 3},
      {"MaxErrorRetryCount", "''", 3},
      {"MaxErrorRetryCount", "NULL", 3},
      {"MaxErrorRetryCount", "'99999999999'", 3},
      {"UseNativeApiInFileReader", "'3'", 1},
      {"AllowIndexModeOnOpeningFile", "'0'", 0},
  };
  CDBConfigSetting settings(&owner_, handle_);
  for (const auto& c : cases) {
    const Setting& setting = Find(c.setting);
    // Clears the previous case's row, so that the value inserted next is the only one to be found.
    Run("DELETE FROM t_common_setting");
    Run("INSERT INTO t_common_setting (setting_key, value1) VALUES (" + std::to_string(setting.key) + ", " + c.stored +
        ")");
    INT value = -99;
    EXPECT_EQ(setting.get(settings, &value), S_OK) << c.setting << " " << c.stored;
    EXPECT_EQ(value, c.read) << c.setting << " " << c.stored;
  }
}

TEST_F(ConfigSetting, TheFileReaderTypeIsOneRowOnBothFacesAndASetterEmptiesTheOtherValues) {
  CDBConfigSetting settings(&owner_, handle_);
  ASSERT_EQ(settings.SetFileReaderType(5), S_OK);
  INT value = -1;
  ASSERT_EQ(settings.GetFileReaderType2(&value), S_OK);
  // The first setter accepts only its own range and has stored 1 for the 5, and that is what the
  // second getter reads.
  EXPECT_EQ(value, 1);
  ASSERT_EQ(settings.SetFileReaderType2(4), S_OK);
  ASSERT_EQ(settings.GetFileReaderType(&value), S_OK);
  // The row now holds 4, a type that only the second interface knows; the older getter reports it
  // as 1.
  EXPECT_EQ(value, 1);
  // Fills the columns no setter uses, so the next call has something to empty and an old
  // description to replace.
  Run("UPDATE t_common_setting SET value2 = 'x', value3 = 'y', value4 = 'z', description = 'old'");
  ASSERT_EQ(settings.SetFileReaderType2(3), S_OK);
  EXPECT_EQ(Row(1014), "3||||file reader type\n");
  // Setters of both interfaces have written by now, and there must still be a single row.
  EXPECT_EQ(Query("SELECT count(*) FROM t_common_setting"), "1\n");
}

TEST_F(ConfigSetting, AnswersItsTenFacesAndLivesOnItsOwnersCount) {
  // The object lives on the stack, which works because its AddRef and Release go to the owner's
  // count and don't delete it.
  CDBConfigSetting settings(&owner_, handle_);
  const IID faces[] = {IID_IUnknown,
                       IID_ITeskDBConfigSetting,
                       IID_ITeskDBConfigSetting2,
                       IID_ITeskDBConfigSetting3,
                       IID_ITeskDBConfigSetting4,
                       IID_ITeskDBConfigSetting5,
                       IID_ITeskDBConfigSetting6,
                       IID_ITeskDBConfigSetting7,
                       IID_ITeskDBConfigSetting8,
                       IID_ITeskDBConfigSetting9,
                       IID_ITeskDBConfigSetting10};
  for (const IID& iid : faces) {
    void* face = nullptr;
    ASSERT_EQ(settings.QueryInterface(iid, &face), S_OK);
    // The owner starts at 1 and the query adds one. Finding 2 again on each turn also shows that
    // the previous Release was passed on.
    EXPECT_EQ(owner_.references.load(), 2u);
    static_cast<IUnknown*>(face)->Release();
  }
  // Starts as a non-null pointer, to show that a refused query sets it to null instead of leaving
  // it as it was.
  void* none = reinterpret_cast<void*>(0x1234);
  EXPECT_EQ(settings.QueryInterface(IID_IClassFactory, &none), E_NOINTERFACE);
  EXPECT_EQ(none, nullptr);
}

}  // namespace
