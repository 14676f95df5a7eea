#pragma once
// Reads the enabled post actions of the job database, by kind and then by
// display priority within a kind.
//
// Threads: the caller's; one statement at a time on the connection.

#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskDBJobRegister/postaction/CEncoderSettingPostActionEnumerator.h"
#include "TeskLogger.h"

// The table of a post-action kind, or null for a kind outside 0 to 3.
const wchar_t* PostActionTableName(INT kind);

// Appends the enabled post actions of one kind to actions. The last
// object's creation result, S_FALSE when no row was read, E_FAIL after an
// ODBC error (its first diagnostic message logged at the error level;
// rows read before stay) or for an unknown kind (logged, list unchanged).
// A row with a NULL action_id, or a value that does not fit (a name or
// comment over 2048 characters, an action_type outside 0 to 255), is
// skipped with an error line naming only its table and id; other NULLs
// read as -1 (numbers), 255 (action_type) and empty texts. logger may be
// null.
[[nodiscard]] HRESULT QueryPostActionSetting(ITeskLogger* logger, OdbcConnectionHandle connection, INT kind,
                                             PostActionList& actions);

// Empties actions, then appends kinds 0 to 3 in order whatever each
// answers. S_OK.
HRESULT QueryPostActionSettingList(ITeskLogger* logger, OdbcConnectionHandle connection, PostActionList& actions);
