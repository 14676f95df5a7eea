#pragma once
// The job server's statements are written for SQL Server; where PostgreSQL
// spells a statement otherwise, the connection's server decides which
// text runs.

#include "TeskDBJobRegister/odbc/Odbc.h"

enum class SqlDialect { SqlServer, PostgreSql };

// By the server's product name; SQL Server's for any other server.
SqlDialect SqlDialectOf(OdbcConnectionHandle connection);

// Writes one t_common_setting row, replacing the one with its key.
// Parameters: key, value1 to value4, description.
const wchar_t* CommonSettingUpsert(SqlDialect dialect);
