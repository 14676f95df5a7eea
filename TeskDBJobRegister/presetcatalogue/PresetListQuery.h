#pragma once
// The list of every enabled preset of the job database: one query per
// preset table, then ordered by display priority. Presets of equal
// priority keep the order of the tables and, within a table, of its rows,
// so the list comes out the same on every read.
//
// A table that is missing or whose query fails adds what it read before
// (its lines are in the log) and never stops the list. Always S_OK.
//
// Threads: the caller's; one statement at a time on the connection.

#include "TeskDBJobRegister/presetlist/PresetQuery.h"

HRESULT QueryEncoderSettingList(ITeskLogger* logger, OdbcConnectionHandle connection, PresetList& presets);
