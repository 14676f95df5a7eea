#pragma once
// The preset queries of re-multiplexing, DVD-Video disc images, stills and
// the dummy encoder:
// each appends one preset per enabled row of its table to presets, with
// its post actions resolved against allActions. Optional columns are read
// only where schema says the database has them, a literal otherwise. A
// NULL gives the fresh record's value (0 for a switch); a row whose text
// does not fit its field is skipped with an error line naming only table
// and id. S_OK, S_FALSE for a missing table, E_FAIL after a driver failure
// (logged); presets appended before stay.
//
// Threads: the caller's; one statement at a time on the connection.

#include "TeskDBJobRegister/presetlist/PresetQuery.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"

[[nodiscard]] HRESULT QueryEncoderSetting_DvdIso(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                 const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                 const PostActionList& allActions);

// A dummy preset that copies no file has no destination and produces no
// output file.
[[nodiscard]] HRESULT QueryEncoderSetting_DummyEncoder(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                       const PostActionList& allActions);

// The still tables are probed first: a missing one gives the Info line
// "<table> is not exited" and S_FALSE. Single stills never have post
// actions and take no schema record; the single-image table has no burn-in
// columns.
[[nodiscard]] HRESULT QueryEncoderSetting_Still(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                PresetList& presets, const PostActionList& allActions);
[[nodiscard]] HRESULT QueryEncoderSetting_SequenceStill(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                        const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                        const PostActionList& allActions);
[[nodiscard]] HRESULT QueryEncoderSetting_StillImage(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                     const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                     const PostActionList& allActions);

// Re-multiplexed MP4 and transport-stream partial copies: the audio is
// copied with its processing records, or removed with none. A channel map
// text that does not parse whole gives what it read and an error line
// naming only the table and id.
HRESULT QueryEncoderSetting_Mp4Remux(ITeskLogger* logger, OdbcConnectionHandle connection,
                                     const _TeskDBSchemaInfo& schema, PresetList& presets,
                                     const PostActionList& allActions);
[[nodiscard]] HRESULT QueryEncoderSetting_MptsPartialCopy(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                          const _TeskDBSchemaInfo& schema, PresetList& presets,
                                                          const PostActionList& allActions);
