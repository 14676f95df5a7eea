#pragma once
// The ODBC calls of the job database over unixODBC. unixODBC's headers
// declare Windows types of their own (a 16-bit WCHAR, a 64-bit ULONG) that
// clash with the platform's, so they stay inside Odbc.cpp: handles are
// opaque here, texts cross as UTF-16, and results as the few answers
// callers act on.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// An ODBC connection handle (SQLHDBC), or null.
using OdbcConnectionHandle = void*;

struct OdbcStatementDeleter {
  void operator()(void* statement) const;
};
// A statement that frees itself.
using OdbcStatement = std::unique_ptr<void, OdbcStatementDeleter>;

// An environment and one connection in it, disconnected and freed at the
// end.
class OdbcConnection {
 public:
  OdbcConnection() = default;
  ~OdbcConnection();
  OdbcConnection(const OdbcConnection&) = delete;
  OdbcConnection& operator=(const OdbcConnection&) = delete;

  // The steps before connecting, in order; the first that fails is named.
  enum class Setup { Ready, NoEnvironment, NoVersion, NoConnection };
  Setup Allocate();
  // The installed drivers' names, in the driver manager's order. True when
  // the list was read to its end, false when the walk failed on the way.
  [[nodiscard]] bool ListDrivers(std::vector<std::wstring>& names);
  // SQL Server's driver runs several statements at once only when asked.
  [[nodiscard]] bool EnableMultipleActiveResultSets();
  // Bounds the login and every later wait of the driver on the server.
  [[nodiscard]] bool SetTimeouts(std::uint32_t seconds);
  // Connects with a driver connection text ("Driver={...};Server=...;").
  // False, and the driver's message in failure, when it cannot. The
  // driver's copy of the text is wiped before returning.
  [[nodiscard]] bool Connect(std::wstring_view text, std::wstring& failure);
  // Disconnects and frees both handles; the object may connect again.
  void Close();
  // Where the handle lives, for objects that read it at each call.
  const OdbcConnectionHandle* HandleLocation() const { return &connection_; }

 private:
  void* environment_ = nullptr;
  OdbcConnectionHandle connection_ = nullptr;
};

// A wide text as the driver takes it: UTF-16, terminated.
class OdbcText {
 public:
  explicit OdbcText(std::wstring_view text);
  // Secrets pass through these texts: none outlives its use.
  ~OdbcText();
  OdbcText(const OdbcText&) = delete;
  OdbcText& operator=(const OdbcText&) = delete;
  char16_t* Data() { return text_.data(); }
  std::size_t Length() const { return text_.size(); }

 private:
  std::u16string text_;
};

// The local time as the driver's timestamp record, milliseconds as its
// fraction.
struct OdbcTimestamp {
  std::int16_t year;
  std::uint16_t month, day, hour, minute, second;
  std::uint32_t fraction;  // nanoseconds
};

// A new statement on the connection, or null. Every statement gives up
// after kOdbcQueryTimeoutSeconds.
inline constexpr std::uint32_t kOdbcQueryTimeoutSeconds = 30;
OdbcStatement AllocateOdbcStatement(OdbcConnectionHandle connection);

// The connection's commit mode: nothing when the driver cannot say.
std::optional<bool> OdbcAutocommit(OdbcConnectionHandle connection);
[[nodiscard]] bool SetOdbcAutocommit(OdbcConnectionHandle connection, bool on);
// Commits or rolls back the open transaction; true only when the driver
// reported that it did.
[[nodiscard]] bool EndOdbcTransaction(OdbcConnectionHandle connection, bool commit);
// The message of the connection's first diagnostic record; empty when it
// has none.
std::wstring FirstOdbcConnectionDiagnostic(OdbcConnectionHandle connection);

// Each step answers whether the driver reported success; a statement whose
// step failed takes no further step.
[[nodiscard]] bool PrepareOdbcStatement(void* statement, std::wstring_view text);
[[nodiscard]] bool BindOdbcInteger(void* statement, int number, std::int32_t& value);
[[nodiscard]] bool BindOdbcBigInt(void* statement, int number, std::int64_t& value);
// As a one-byte integer.
[[nodiscard]] bool BindOdbcByte(void* statement, int number, std::uint8_t& value);
// As WVARCHAR, with a column size of its length and terminator, or 0 (no
// limit) when it is longer than longest characters.
[[nodiscard]] bool BindOdbcText(void* statement, int number, OdbcText& text, std::size_t longest);
// As a timestamp with seven fraction digits.
[[nodiscard]] bool BindOdbcTimestamp(void* statement, int number, OdbcTimestamp& stamp);
[[nodiscard]] bool ExecuteOdbcStatement(void* statement);
// The rows the statement changed, or nothing when the driver cannot say.
std::optional<std::int64_t> OdbcRowCount(void* statement);

// The first column of the first row as text (up to 2048 characters);
// nothing for no row, a NULL, or a failure.
std::optional<std::wstring> FetchOdbcText(void* statement);

// The columns of the next row as 32-bit integers, a NULL as nothing.
enum class OdbcFetch { Row, NoData, Failed };
OdbcFetch FetchOdbcIntegers(void* statement, std::optional<std::int32_t>* values, int count);

// Moves to the statement's next row, whose columns are then read one by
// one. Each read asks the driver afresh, so a NULL reads as nothing, never
// as an earlier row's value. A read answers false when the driver cannot
// give the value or it does not fit: a one-byte column outside 0 to 255, a
// text longer than longest UTF-16 units.
OdbcFetch FetchOdbcRow(void* statement);
[[nodiscard]] bool ReadOdbcInteger(void* statement, int number, std::optional<std::int32_t>& value);
[[nodiscard]] bool ReadOdbcByte(void* statement, int number, std::optional<std::uint8_t>& value);
[[nodiscard]] bool ReadOdbcBigInt(void* statement, int number, std::optional<std::int64_t>& value);
[[nodiscard]] bool ReadOdbcDouble(void* statement, int number, std::optional<double>& value);
[[nodiscard]] bool ReadOdbcText(void* statement, int number, std::size_t longest, std::optional<std::wstring>& value);

// The message of the statement's first diagnostic record (1024 characters
// at most); empty when it has none.
std::wstring FirstOdbcDiagnostic(void* statement);

// The server's product name ("PostgreSQL", "Microsoft SQL Server").
std::wstring OdbcServerName(OdbcConnectionHandle connection);
