#pragma once
// The sub-records a preset row names by id. Each query appends fresh
// records, shared with the list, to the caller's list; records appended
// before a failure stay. A NULL column gives the fresh record's value (a
// watermark without its composite row keeps the fresh overlay); a row with
// a value that does not fit its field is skipped with an error line naming
// only its table and id. Driver failures log the driver's first message at
// the error level (when a logger is given) and give E_FAIL; E_FAIL without
// a line when no statement can be made.
//
// Threads: the preset query's; one statement at a time on the connection.

#include <memory>
#include <vector>

#include "TeskDBJobRegister/odbc/Odbc.h"
#include "TeskDBJobRegister/postaction/CEncoderSettingPostActionEnumerator.h"
#include "TeskDBPresetRecords.h"
#include "TeskLogger.h"

// S_FALSE when read, with or without rows. Every watermark is a picture
// file over the whole output.
[[nodiscard]] HRESULT QueryEncodeWatermarkInfo(ITeskLogger* logger, OdbcConnectionHandle connection, INT watermarkId,
                                               std::vector<std::shared_ptr<_TeskEncodeWatermarkInfo>>& watermarks);

// S_FALSE when read, with or without rows.
[[nodiscard]] HRESULT QueryEncodeThumbnailInfo(ITeskLogger* logger, OdbcConnectionHandle connection, INT thumbnailId,
                                               std::vector<std::shared_ptr<_TeskEncodeThumbnailInfo>>& thumbnails);

// The stages by stage_id. A stage of a processor table other than 0 logs
// "Unknown image process type found.\n", is dropped and ends the read with
// E_FAIL. S_OK when read.
[[nodiscard]] HRESULT QueryEncodeImageProcessInfo(ITeskLogger* logger, OdbcConnectionHandle connection,
                                                  INT imageProcessId,
                                                  std::vector<std::shared_ptr<_TeskEncodeImageProcessInfo>>& stages);

// Fills the stage's enhancement parameters from its row (the last row
// wins; none leaves them zero); never logs. A row with a value outside its
// range is not taken. Releases the caller's share of stage. S_OK, E_FAIL
// when no statement can be made.
[[nodiscard]] HRESULT QueryEncodeImageEnhancementInfo(OdbcConnectionHandle connection, INT imageProcessorId,
                                                      std::shared_ptr<_TeskEncodeImageProcessInfo> stage);

// The image manipulators applied to the preset, by apply_index, with a
// count line at the info level. Their modules are only names here: nothing
// of this library loads a module named by the database. S_FALSE when read.
[[nodiscard]] HRESULT QueryEncodeImageManipulatorInfo(
    ITeskLogger* logger, OdbcConnectionHandle connection, INT encoderTable, INT encoderId,
    std::vector<std::shared_ptr<_TeskEncodeImageManipulatorInfo>>& manipulators);

// The preset's post actions by action_index, each the first of allActions
// of its kind and id; rows naming none of them (a disabled action) are
// left out. The list is made whenever the statement ran, also empty; the
// result is its creation's, or E_FAIL after a driver failure (a list made
// stays in out).
[[nodiscard]] HRESULT QueryEncoderPostActionSetting(ITeskDBPostActionSettingEnumerator** out, ITeskLogger* logger,
                                                    OdbcConnectionHandle connection, INT encoderTable, INT encoderId,
                                                    const PostActionList& allActions);
