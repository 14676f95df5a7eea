#include "TeskDBJobRegister/odbc/Odbc.h"

#include <sql.h>
#include <sqlext.h>

#include <iterator>

#include "platform/text/Utf.h"

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the driver's wide texts are UTF-16");
static_assert(sizeof(OdbcTimestamp) == sizeof(SQL_TIMESTAMP_STRUCT));

namespace {

bool Succeeded(SQLRETURN result) { return result == SQL_SUCCESS || result == SQL_SUCCESS_WITH_INFO; }

SQLWCHAR* Wide(char16_t* text) { return reinterpret_cast<SQLWCHAR*>(text); }

std::wstring FromDriver(const SQLWCHAR* text) {
  return platform::Utf16ToWide(std::u16string(reinterpret_cast<const char16_t*>(text)));
}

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

void OdbcStatementDeleter::operator()(void* statement) const {
  SQLFreeStmt(statement, SQL_CLOSE);
  SQLFreeStmt(statement, SQL_RESET_PARAMS);
  SQLFreeHandle(SQL_HANDLE_STMT, statement);
}

OdbcConnection::~OdbcConnection() {
  if (connection_) {
    SQLDisconnect(connection_);
    SQLFreeHandle(SQL_HANDLE_DBC, connection_);
  }
  if (environment_) SQLFreeHandle(SQL_HANDLE_ENV, environment_);
}

bool OdbcConnection::Connect(std::wstring_view text, std::wstring& failure) {
  if (!environment_) {
    if (!Succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &environment_))) {
      failure = L"no ODBC environment";
      return false;
    }
    SQLSetEnvAttr(environment_, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
  }
  if (!connection_ && !Succeeded(SQLAllocHandle(SQL_HANDLE_DBC, environment_, &connection_))) {
    failure = L"no ODBC connection handle";
    return false;
  }
  OdbcText connectText(text);
  SQLSMALLINT length = 0;
  if (Succeeded(SQLDriverConnectW(connection_, nullptr, Wide(connectText.Data()), SQL_NTS, nullptr, 0, &length,
                                  SQL_DRIVER_NOPROMPT)))
    return true;
  failure = Diagnostic(SQL_HANDLE_DBC, connection_);
  return false;
}

OdbcText::OdbcText(std::wstring_view text) : text_(platform::WideToUtf16(text)) {}

OdbcStatement AllocateOdbcStatement(OdbcConnectionHandle connection) {
  SQLHSTMT statement = SQL_NULL_HSTMT;
  if (!connection || !Succeeded(SQLAllocHandle(SQL_HANDLE_STMT, connection, &statement))) return nullptr;
  return OdbcStatement(statement);
}

bool PrepareOdbcStatement(void* statement, std::wstring_view text) {
  OdbcText prepared(text);
  return Succeeded(SQLPrepareW(statement, Wide(prepared.Data()), static_cast<SQLINTEGER>(prepared.Length())));
}

bool BindOdbcInteger(void* statement, int number, std::int32_t& value) {
  return Succeeded(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, SQL_C_SLONG,
                                    SQL_INTEGER, 0, 0, &value, 0, nullptr));
}

bool BindOdbcText(void* statement, int number, OdbcText& text, std::size_t longest) {
  static SQLLEN terminated = SQL_NTS;
  const SQLULEN columnSize = text.Length() <= longest ? text.Length() + 1 : 0;
  return Succeeded(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, SQL_C_WCHAR,
                                    SQL_WVARCHAR, columnSize, 0, Wide(text.Data()), 0, &terminated));
}

bool BindOdbcTimestamp(void* statement, int number, OdbcTimestamp& stamp) {
  return Succeeded(SQLBindParameter(statement, static_cast<SQLUSMALLINT>(number), SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP,
                                    SQL_TYPE_TIMESTAMP, 27, 7, &stamp, 0, nullptr));
}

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

std::wstring FirstOdbcDiagnostic(void* statement) { return Diagnostic(SQL_HANDLE_STMT, statement); }

std::wstring OdbcServerName(OdbcConnectionHandle connection) {
  char name[64] = {};
  SQLSMALLINT length = 0;
  if (!connection || !Succeeded(SQLGetInfo(connection, SQL_DBMS_NAME, name, sizeof name, &length))) return {};
  return std::wstring(name, name + std::char_traits<char>::length(name));
}
