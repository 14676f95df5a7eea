/*
 * Chooses between two forms of the same upsert by the product name that the connection's server
 * reports. Both texts take six positional parameters in the same order, so a caller binds them
 * alike whichever it gets, and a change to the columns has to be made in both.
 */
#include "TeskDBJobRegister/odbc/SqlDialect.h"

SqlDialect SqlDialectOf(OdbcConnectionHandle connection) {
  return OdbcServerName(connection) == L"PostgreSQL" ? SqlDialect::PostgreSql : SqlDialect::SqlServer;
}

const wchar_t* CommonSettingUpsert(SqlDialect dialect) {
  if (dialect == SqlDialect::PostgreSql)
    return L"INSERT INTO t_common_setting (setting_key, value1, value2, value3, value4, description)"
           L" VALUES (?, ?, ?, ?, ?, ?)"
           L" ON CONFLICT (setting_key) DO UPDATE SET value1 = EXCLUDED.value1, value2 = EXCLUDED.value2,"
           L" value3 = EXCLUDED.value3, value4 = EXCLUDED.value4, description = EXCLUDED.description";
  // Each parameter appears once, in the source row T2, and the update and insert branches take the
  // values from there by name. SQL Server requires the semicolon that ends a MERGE.
  return L"MERGE INTO    t_common_setting AS T1  USING    (SELECT          ? AS setting_key        , ? AS value1   "
         L"     , ? AS value2        , ? AS value3        , ? AS value4        , ? AS description    ) AS T2  ON      "
         L"T1.setting_key = T2.setting_key  WHEN MATCHED THEN    UPDATE      SET          value1 = T2.value1        , "
         L"value2 = T2.value2        , value3 = T2.value3        , value4 = T2.value4        , description = "
         L"T2.description  WHEN NOT MATCHED THEN    INSERT      (          setting_key        , value1        , value2 "
         L"       , value3        , value4        , description      )      VALUES      (          T2.setting_key     "
         L"   , T2.value1        , T2.value2        , T2.value3        , T2.value4        , T2.description      );";
}
