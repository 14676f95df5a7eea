#include "TeskDBJobRegister/configsetting/CDBConfigSetting.h"

#include <cerrno>
#include <cwchar>
#include <optional>
#include <string>

#include "TeskDBJobRegister/odbc/SqlDialect.h"
#include "platform/com/Boundary.h"

// One setting: its row's key and description, what a setter stores for a
// value, the default of a missing row and what a getter makes of the stored
// value. Every comparison is on the unsigned value, so a negative number
// counts as a large one.
struct CommonSettingKey {
  // Not unique among the records: two of them share row 1014.
  INT key;
  const wchar_t* description;
  INT (*store)(UINT value);
  INT fallback;
  INT (*read)(UINT value);
};

namespace {

INT AsIs(UINT value) { return static_cast<INT>(value); }
INT OnOff(UINT value) { return value != 0 ? 1 : 0; }

// Longer texts are bound without a column size.
constexpr std::size_t kLongestSizedText = 3999;

// A value out of range is replaced by the default, not by the nearest bound: 100 is stored as 100,
// but 101 becomes 3, and so does -1, which is 4294967295 as unsigned.
constexpr CommonSettingKey kMaxErrorRetryCount{1001, L"max error retry count",
                                               [](UINT v) { return v <= 100 ? AsIs(v) : 3; }, 3, AsIs};
// Here 0 is out of range too and is stored as 2.
constexpr CommonSettingKey kMaxEncodeProcessCount{1002, L"max encode process count",
                                                  [](UINT v) { return v >= 1 && v <= 100 ? AsIs(v) : 2; }, 2, AsIs};
constexpr CommonSettingKey kUseSurveillanceMail{1006, L"use surveillance mail", OnOff, 0, OnOff};
// Uses the same row as kFileReaderType2. A 3 stored through that record reads as 1 here, and a
// setter call through this one overwrites it with 0 or 1.
constexpr CommonSettingKey kFileReaderType{1014, L"file reader type", OnOff, 0, OnOff};
constexpr CommonSettingKey kEncodeProcessPriority{1013, L"encode process priority",
                                                  [](UINT v) { return v <= 4 ? AsIs(v) : 2; }, 2, AsIs};
constexpr CommonSettingKey kEncodeFileOverwriteRule{1022, L"encode file overwrite rule",
                                                    [](UINT v) { return v <= 2 ? AsIs(v) : 0; }, 0, AsIs};
constexpr CommonSettingKey kDeleteFileWhenErrorOccurred{1023, L"delete file or not when error occurred",
                                                        [](UINT v) { return v <= 1 ? AsIs(v) : 0; }, 0, AsIs};
constexpr CommonSettingKey kRetryOnDecodeError{1024, L"retry on decode error", OnOff, 0, OnOff};
constexpr CommonSettingKey kAllowIndexMode{1025, L"allow to use index mode on opening file", OnOff, 1, OnOff};
// From this record on, some settings are stored unchanged and limited only when read: a 6 or a -1
// goes into the row as given and reads back as 0.
constexpr CommonSettingKey kFileReaderType2{1014, L"file reader type", AsIs, 0,
                                            [](UINT v) { return v > 5 ? 0 : AsIs(v); }};
// Too large a value reads as the upper bound: 250 gives 100. So does -5, since it is compared as
// unsigned.
constexpr CommonSettingKey kCpuUsageLimitation{1026, L"CPU usage limitation", AsIs, 100,
                                               [](UINT v) { return v > 100 ? 100 : AsIs(v); }};
constexpr CommonSettingKey kUseNativeApi{1027, L"use native API in file reader", AsIs, 0, OnOff};
// Both 0 and 101 read back as 8, though the row keeps what was set.
constexpr CommonSettingKey kMaxFileReaderCacheCount{1028, L"max file reader cache count", AsIs, 8,
                                                    [](UINT v) { return v >= 1 && v <= 100 ? AsIs(v) : 8; }};
constexpr CommonSettingKey kUseTimestamps{1029, L"use timestamps to determine frame position", OnOff, 0, OnOff};
constexpr CommonSettingKey kUseSuitableNetworkConnections{1030, L"use suitable network connections when reading files",
                                                          OnOff, 1, OnOff};

// A stored value as the C library's wide conversion reads it (blanks and a
// sign first, digits up to the first other character); nothing for a text
// without digits or out of the 32-bit range.
std::optional<INT> ParseStoredValue(const std::wstring& text) {
  const wchar_t* start = text.c_str();
  wchar_t* end = nullptr;
  // The conversion sets errno on overflow but does not clear it on success, so an old ERANGE would
  // make a good value look out of range.
  errno = 0;
  const long long value = std::wcstoll(start, &end, 10);
  // "12abc" gives 12. "abc" leaves end at start, and "3000000000" fits a long long but not 32
  // bits, so both give nothing.
  if (end == start || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
  return static_cast<INT>(value);
}

}  // namespace

HRESULT CDBConfigSetting::QueryInterface(REFIID iid, void** out) noexcept {
  if (!out) return E_POINTER;
  void* face = nullptr;
  if (iid == IID_IUnknown || iid == IID_ITeskDBConfigSetting)
    face = static_cast<ITeskDBConfigSetting*>(this);
  else if (iid == IID_ITeskDBConfigSetting2)
    face = static_cast<ITeskDBConfigSetting2*>(this);
  else if (iid == IID_ITeskDBConfigSetting3)
    face = static_cast<ITeskDBConfigSetting3*>(this);
  else if (iid == IID_ITeskDBConfigSetting4)
    face = static_cast<ITeskDBConfigSetting4*>(this);
  else if (iid == IID_ITeskDBConfigSetting5)
    face = static_cast<ITeskDBConfigSetting5*>(this);
  else if (iid == IID_ITeskDBConfigSetting6)
    face = static_cast<ITeskDBConfigSetting6*>(this);
  else if (iid == IID_ITeskDBConfigSetting7)
    face = static_cast<ITeskDBConfigSetting7*>(this);
  else if (iid == IID_ITeskDBConfigSetting8)
    face = static_cast<ITeskDBConfigSetting8*>(this);
  else if (iid == IID_ITeskDBConfigSetting9)
    face = static_cast<ITeskDBConfigSetting9*>(this);
  else if (iid == IID_ITeskDBConfigSetting10)
    face = static_cast<ITeskDBConfigSetting10*>(this);
  *out = face;
  if (!face) return E_NOINTERFACE;
  AddRef();
  return S_OK;
}

HRESULT CDBConfigSetting::WriteSetting(const CommonSettingKey& key, INT value) noexcept {
  return platform::GuardResult([&] {
    const OdbcConnectionHandle connection = connection_ ? *connection_ : nullptr;
    std::int32_t number = key.key;
    OdbcText stored(std::to_wstring(key.store(static_cast<UINT>(value))));
    OdbcText empty[3] = {OdbcText(L""), OdbcText(L""), OdbcText(L"")};
    OdbcText description(key.description);
    OdbcStatement statement = AllocateOdbcStatement(connection);
    if (!statement) return E_FAIL;
    void* const s = statement.get();
    const bool executed =
        PrepareOdbcStatement(s, CommonSettingUpsert(SqlDialectOf(connection))) && BindOdbcInteger(s, 1, number) &&
        BindOdbcText(s, 2, stored, kLongestSizedText) && BindOdbcText(s, 3, empty[0], kLongestSizedText) &&
        BindOdbcText(s, 4, empty[1], kLongestSizedText) && BindOdbcText(s, 5, empty[2], kLongestSizedText) &&
        BindOdbcText(s, 6, description, kLongestSizedText) && ExecuteOdbcStatement(s);
    const std::optional<std::int64_t> rows = executed ? OdbcRowCount(s) : std::nullopt;
    return rows && *rows != 0 ? S_OK : E_FAIL;
  });
}

HRESULT CDBConfigSetting::ReadSetting(const CommonSettingKey& key, INT* value) noexcept {
  if (!value) return E_INVALIDARG;
  *value = key.fallback;
  try {
    OdbcStatement statement = AllocateOdbcStatement(connection_ ? *connection_ : nullptr);
    if (!statement) return S_OK;
    std::int32_t number = key.key;
    void* const s = statement.get();
    if (!PrepareOdbcStatement(s,
                              L"SELECT      value1    , value2    , value3    , value4  FROM    t_common_setting  "
                              L"WHERE    setting_key = ?") ||
        !BindOdbcInteger(s, 1, number) || !ExecuteOdbcStatement(s))
      return S_OK;
    const std::optional<std::wstring> text = FetchOdbcText(s);
    const std::optional<INT> stored = text ? ParseStoredValue(*text) : std::nullopt;
    if (stored) *value = key.read(static_cast<UINT>(*stored));
  } catch (...) {
    // A getter keeps its default whatever went wrong.
  }
  return S_OK;
}

#define CONFIG_SETTING(Name, Type, key)                                                         \
  HRESULT CDBConfigSetting::Set##Name(Type value) noexcept { return WriteSetting(key, value); } \
  HRESULT CDBConfigSetting::Get##Name(Type* value) noexcept { return ReadSetting(key, value); }

// SetMaxErrorRetryCount(500) writes "3" and the getter returns 3, whereas
// SetCpuUsageLimitation(250) writes "250" and its getter returns 100.
CONFIG_SETTING(MaxErrorRetryCount, INT, kMaxErrorRetryCount)
CONFIG_SETTING(MaxEncodeProcessCount, INT, kMaxEncodeProcessCount)
CONFIG_SETTING(UseSurveillanceMail, BOOL, kUseSurveillanceMail)
CONFIG_SETTING(FileReaderType, BOOL, kFileReaderType)
CONFIG_SETTING(EncodeProcessPriority, INT, kEncodeProcessPriority)
CONFIG_SETTING(EncodeFileOverwriteRule, INT, kEncodeFileOverwriteRule)
CONFIG_SETTING(DeleteFileWhenErrorOccurred, INT, kDeleteFileWhenErrorOccurred)
CONFIG_SETTING(RetryOnDecodeError, BOOL, kRetryOnDecodeError)
CONFIG_SETTING(AllowIndexModeOnOpeningFile, BOOL, kAllowIndexMode)
CONFIG_SETTING(FileReaderType2, INT, kFileReaderType2)
CONFIG_SETTING(CpuUsageLimitation, INT, kCpuUsageLimitation)
CONFIG_SETTING(UseNativeApiInFileReader, BOOL, kUseNativeApi)
CONFIG_SETTING(MaxFileReaderCacheCount, INT, kMaxFileReaderCacheCount)
CONFIG_SETTING(UseTimestampsForFramePosition, BOOL, kUseTimestamps)
CONFIG_SETTING(UseSuitableNetworkConnections, BOOL, kUseSuitableNetworkConnections)
