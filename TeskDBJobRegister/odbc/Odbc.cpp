/*
 * Wraps the ODBC driver manager behind opaque handles, reducing its return codes to bools,
 * optionals and small enums. A connection goes from Allocate, through attributes set on its
 * handle, to Connect, and Close releases both handles. A statement is allocated on that
 * connection, prepared, bound, executed, and then counted or fetched, in that order. Binding
 * passes the driver addresses that it reads at execution, so the caller's variables must stay
 * alive and in place until then. Diagnostics belong to a handle and are replaced by later calls on
 * it, so they must be read right after the failure.
 */
#include "TeskDBJobRegister/odbc/Odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <string.h>

#include <iterator>

#include "platform/text/Utf.h"

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver's wide texts are UTF-16");
// BindOdbcTimestamp hands the caller's record to the driver as it is, so its layout must match the
// driver's own.
static_assert(sizeof(OdbcTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT));

namespace {

// Success with information also covers cut texts, so readers that must not accept a cut value
// compare with SQL_SUCCESS instead.
bool Succeeded(SQLRETURN result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

SQLWCHAR* Wide(char16_t* text) { return reinterpret_cast<SQLWCHAR*>(text); }

std::wstring FromDriver(const SQLWCHAR* text) {
  return platform::Utf16ToWide(std::u16string(reinterpret_cast<const char16_t*>(text)));
}

// Asks for record 1 only. A message longer than 1023 characters comes back cut and is still
// returned; the state and native error are dropped.
std::wstring Diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
  SQLWCHAR state[6] = {};
  SQLINTEGER nativeError = 0;
  SQLWCHAR message[1024] = {};
  SQLSMALLINT length = 0;
  if (!Succeeded(SQLGetDiagRecW(type, handle, 1, state, &nativeError, message,
                                static_cast<SQLSMALLINT>(std::size(message)), &length)))
    return {};
  return FromDriver(message);
}

}  // namespace

// Must run while the connection is still open, because SQLDisconnect frees the connection's
// remaining statements itself.
void OdbcStatementDeleter::operator()(void* statement) const {
  SQLFreeStmt(statement, SQL_CLOSE);
  SQLFreeStmt(statement, SQL_RESET_PARAMS);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

OdbcConnection::~OdbcConnection() { Close(); }

// The order is fixed: a connection handle can be freed only after disconnecting, and the
// environment only after its connection. Nulling the handles makes a second call do nothing and
// lets Allocate start again.
void OdbcConnection::Close() {
  if (connection_) {
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
    connection_ = nullptr;
  }
  if (environment_) {
    SQLFreeHandle(SQL_HANDLE_ENV, environment_);
    environment_ = nullptr;
  }
}

// Creates only what is absent, so it may be called repeatedly; attributes already set on the
// connection handle survive.
OdbcConnection::Setup OdbcConnection::Allocate() {
  if (!environment_) {
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
      environment_ = nullptr;
      return Setup::NoEnvironment;
    }
    // ODBC wants the version declared before a connection is allocated. On failure the environment
    // is freed, or the next call would take it as ready.
    if (!Succeeded(SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0))) {
      SQLFreeHandle(SQL_HANDLE_ENV, environment_);
      environment_ = nullptr;
      return Setup::NoVersion;
    }
  }
  if (!connection_ && !Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_))) {
    connection_ = nullptr;
    return Setup::NoConnection;
  }
  return Setup::Ready;
}

// Needs the environment from Allocate. Names are appended to whatever the vector holds, and those
// read before a failure stay in it.
bool OdbcConnection::ListDrivers(std::vector<std::wstring>& names) {
  SQLWCHAR description[257] = {};
  SQLWCHAR attributes[1024] = {};
  SQLSMALLINT descriptionLength = 0;
  SQLSMALLINT attributesLength = 0;
  SQLUSMALLINT direction = SQL_FETCH_FIRST;
  for (;;) {
    const SQLRETURN result =
        SQLDriversW(environment_, direction, description, static_cast<SQLSMALLINT>(std::size(description)),
                    &descriptionLength, attributes, static_cast<SQLSMALLINT>(std::size(attributes)), &attributesLength);
    if (result == SQL_NO_DATA) return true;
    if (!Succeeded(result)) return false;
    names.push_back(FromDriver(description));
    direction = SQL_FETCH_NEXT;
  }
}

// Needs the handle from Allocate and must come before Connect, as the attribute takes effect at
// login.
bool OdbcConnection::EnableMultipleActiveResultSets() {
  // The SQL Server driver's attribute and its "yes".
  constexpr SQLINTEGER kMarsEnabled = 1224;
  constexpr SQLULEN kMarsYes = 1;
  return Succeeded(
      SQLSetConnectAttr(connection_, kMarsEnabled, reinterpret_cast<SQLPOINTER>(kMarsYes), SQL_IS_UINTEGER));
}

// Call between Allocate and Connect, since a login timeout set afterwards comes too late. If the
// first attribute is refused, the second is not tried.
bool OdbcConnection::SetTimeouts(std::uint32_t seconds) {
  const auto value = reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(seconds));
  return Succeeded(SQLSetConnectAttr(connection_, SQL_ATTR_LOGIN_TIMEOUT, value, SQL_IS_UINTEGER)) &&
         Succeeded(SQLSetConnectAttr(connection_, SQL_ATTR_CONNECTION_TIMEOUT, value, SQL_IS_UINTEGER));
}

bool OdbcConnection::Connect(std::wstring_view text, std::wstring& failure) {
  if (Allocate() != Setup::Ready) {
    failure = L"no ODBC connection handle";
    return false;
  }
  OdbcText connectText(text);
  SQLSMALLINT length = 0;
  // SQL_DRIVER_NOPROMPT makes an incomplete connection text fail instead of opening a dialog.
  if (Succeeded(SQLDriverConnectW(connection_, nullptr, Wide(connectText.Data()), SQL_NTS, nullptr, 0, &length,
                                  SQL_DRIVER_NOPROMPT)))
    return true;
  failure = Diagnostic(SQL_HANDLE_DBC, connection_);
  return false;
}

OdbcText::OdbcText(std::wstring_view text) : text_(platform::WideToUtf16(text)) {}

// A plain memset on a buffer about to be freed may be optimised away; explicit_bzero may not.
OdbcText::~OdbcText() { explicit_bzero(text_.data(), text_.size() * sizeof(char16_t)); }

OdbcStatement AllocateOdbcStatement(OdbcConnectionHandle connection) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  if (!connection || !Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return nullptr;
  // Owned before the timeout is set, so a refused attribute frees the statement on return.
  OdbcStatement owned(statement);
  if (!Succeeded(SQLSetStmtAttr(statement, SQL_ATTR_QUERY_TIMEOUT,
                                reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(kOdbcQueryTimeoutSeconds)),
                                SQL_IS_UINTEGER)))
    return nullptr;
  return owned;
}

std::optional<bool> OdbcAutocommit(OdbcConnectionHandle connection) {
  // Starts at zero because the driver may write only 32 of these 64 bits.
  SQLULEN mode = 0;
  if (!connection || !Succeeded(SQLGetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, &mode, SQL_IS_UINTEGER, nullptr)))
    return std::nullopt;
  return mode == SQL_AUTOCOMMIT_ON;
}

// Switching autocommit from off to on commits a transaction that is still open, so roll back first
// if its work must not stay.
bool SetOdbcAutocommit(OdbcConnectionHandle connection, bool on) {
  const SQLULEN mode = on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF;
  return connection && Succeeded(SQLSetConnectAttr(connection, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(mode),
                                                   SQL_IS_UINTEGER));
}

// ODBC has no call to begin a transaction: with autocommit off, the next statement opens one after
// this ends the last.
bool EndOdbcTransaction(OdbcConnectionHandle connection, bool commit) {
  return connection && Succeeded(SQLEndTran(SQL_HANDLE_DBC, connection, commit ? SQL_COMMIT : SQL_ROLLBACK));
}

std::wstring FirstOdbcConnectionDiagnostic(OdbcConnectionHandle connection) {
  return connection ? Diagnostic(SQL_HANDLE_DBC, connection) : std::wstring();
}

bool PrepareOdbcStatement(void* statement, std::wstring_view text) {
  OdbcText prepared(text);
  return Succeeded(SQLPrepareW(statement, Wide(prepared.Data()), static_cast<SQLINTEGER>(prepared.Length())));
}

// The driver keeps the address of value, not its content: a change made before execution is what
// gets sent. Parameter numbers start at 1.
bool BindOdbcInteger(void* statement, int number, std::int32_t& value) {
  return Succeeded(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, SQL_C_SLONG,
                                    SQL_INTEGER, 0, 0, &value, 0, nullptr));
}

bool BindOdbcBigInt(void* statement, int number, std::int64_t& value) {
  return Succeeded(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, SQL_C_SBIGINT,
                                    SQL_BIGINT, 0, 0, &value, 0, nullptr));
}

bool BindOdbcByte(void* statement, int number, std::uint8_t& value) {
  return Succeeded(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, SQL_C_UTINYINT,
                                    SQL_TINYINT, 0, 0, &value, 0, nullptr));
}

bool BindOdbcText(void* statement, int number, OdbcText& text, std::size_t longest) {
  // Static because the driver reads this length indicator at execution, after this function has
  // returned. SQL_NTS tells it to find the text's end by its terminator.
  static SQLLEN terminated = SQL_NTS;
  // With longest at 3999, a text of 3999 units gets size 4000, while one of 4000 gets 0.
  const SQLULEN columnSize = text.Length() <= longest ? text.Length() + 1 : 0;
  return Succeeded(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, SQL_C_WCHAR,
                                    SQL_WVARCHAR, columnSize, 0, Wide(text.Data()), 0, &terminated));
}

// Size 27 is the printed width: 19 characters to the seconds, the point and seven digits.
bool BindOdbcTimestamp(void* statement, int number, OdbcTimestamp& stamp) {
  return Succeeded(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                    SQL_TYPE_TIMESTAMP, 27, 7, &stamp, 0, nullptr));
}

// SQL_NO_DATA counts as failure here; ODBC 3 returns it for an UPDATE or DELETE that touches no
// row.
bool ExecuteOdbcStatement(void* statement) { return Succeeded(SQLExecute(statement)); }

std::optional<std::int64_t> OdbcRowCount(void* statement) {
  SQLLEN rows = 0;
  if (!Succeeded(SQLRowCount(statement, &rows))) return std::nullopt;
  return static_cast<std::int64_t>(rows);
}

std::optional<std::wstring> FetchOdbcText(void* statement) {
  SQLWCHAR value[2049] = {};
  SQLLEN length = 0;
  if (!Succeeded(SQLBindCol(statement, 1, SQL_C_WCHAR, value, sizeof value, &length)) ||
      !Succeeded(SQLFetch(statement)) || length == SQL_NULL_DATA)
    return std::nullopt;
  return FromDriver(value);
}

// The values array must have room for count entries, and it is written only when the answer is
// Row.
OdbcFetch FetchOdbcIntegers(void* statement, std::optional<std::int32_t>* values, int count) {
  std::vector<SQLINTEGER> numbers(static_cast<std::size_t>(count));
  std::vector<SQLLEN> lengths(static_cast<std::size_t>(count));
  for (std::size_t i = 0; i < numbers.size(); ++i)
    if (!Succeeded(SQLBindCol(statement, static_cast<SQLUSMALLINT>(i + 1), SQL_C_SLONG, &numbers[i], 0, &lengths[i])))
      return OdbcFetch::Failed;
  const SQLRETURN result = SQLFetch(statement);
  // The columns are bound to this call's local vectors, so they are released before return; a
  // later fetch would otherwise write into freed memory.
  SQLFreeStmt(statement, SQL_UNBIND);
  if (result == SQL_NO_DATA) return OdbcFetch::NoData;
  if (!Succeeded(result)) return OdbcFetch::Failed;
  for (std::size_t i = 0; i < numbers.size(); ++i)
    values[i] = lengths[i] == SQL_NULL_DATA ? std::nullopt : std::optional<std::int32_t>(numbers[i]);
  return OdbcFetch::Row;
}

OdbcFetch FetchOdbcRow(void* statement) {
  const SQLRETURN result = SQLFetch(statement);
  if (result == SQL_NO_DATA) return OdbcFetch::NoData;
  return Succeeded(result) ? OdbcFetch::Row : OdbcFetch::Failed;
}

namespace {

// Reads one column of the current row. Anything but plain success is refused, so a number the
// driver had to cut is not passed on, and value stays untouched.
template <typename Number>
bool ReadNumber(void* statement, int number, SQLSMALLINT type, std::optional<Number>& value) {
  Number read{};
  SQLLEN length = 0;
  if (SQLGetData(statement, static_cast<SQLUSMALLINT>(number), type, &read, sizeof read, &length) != SQL_SUCCESS)
    return false;
  value = length == SQL_NULL_DATA ? std::nullopt : std::optional<Number>(read);
  return true;
}

}  // namespace

bool ReadOdbcInteger(void* statement, int number, std::optional<std::int32_t>& value) {
  return ReadNumber(statement, number, SQL_C_SLONG, value);
}

bool ReadOdbcByte(void* statement, int number, std::optional<std::uint8_t>& value) {
  // Read wide and checked here: a driver may cut a wider server value to a
  // byte without a word.
  std::optional<std::int32_t> wide;
  if (!ReadNumber(statement, number, SQL_C_SLONG, wide)) return false;
  // A server value of 256 fails here instead of turning into 0.
  if (wide && (*wide < 0 || *wide > 255)) return false;
  value = wide ? std::optional<std::uint8_t>(static_cast<std::uint8_t>(*wide)) : std::nullopt;
  return true;
}

bool ReadOdbcBigInt(void* statement, int number, std::optional<std::int64_t>& value) {
  return ReadNumber(statement, number, SQL_C_SBIGINT, value);
}

bool ReadOdbcDouble(void* statement, int number, std::optional<double>& value) {
  return ReadNumber(statement, number, SQL_C_DOUBLE, value);
}

bool ReadOdbcText(void* statement, int number, std::size_t longest, std::optional<std::wstring>& value) {
  // One unit more than longest leaves room for the terminator. With longest 10 the buffer is 22
  // bytes: ten units fit, and eleven come back cut and are refused.
  std::vector<SQLWCHAR> text(longest + 1);
  SQLLEN length = 0;
  const SQLRETURN result = SQLGetData(statement, static_cast<SQLUSMALLINT>(number), SQL_C_WCHAR, text.data(),
                                      static_cast<SQLLEN>(text.size() * sizeof(SQLWCHAR)), &length);
  // A text cut to the buffer comes with information and its full length.
  if (result != SQL_SUCCESS) return false;
  if (length == SQL_NULL_DATA) {
    value.reset();
    return true;
  }
  // The driver reports bytes, hence the division. A negative length, such as the one for an
  // unknown total, is refused as well.
  if (length < 0 || static_cast<std::size_t>(length) / sizeof(SQLWCHAR) > longest) return false;
  value = FromDriver(text.data());
  return true;
}

std::wstring FirstOdbcDiagnostic(void* statement) { return Diagnostic(SQL_HANDLE_STMT, statement); }

std::wstring OdbcServerName(OdbcConnectionHandle connection) {
  char name[64] = {};
  SQLSMALLINT length = 0;
  if (!connection || !Succeeded(SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length))) return {};
  // Each byte is widened on its own, which is right for ASCII names.
  return std::wstring(name, name + std::char_traits<char>::length(name));
}
