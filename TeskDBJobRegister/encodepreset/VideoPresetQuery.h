#pragma once
// What every preset table of an encoded video format shares: the output
// picture, range and colour description, audio, removed audio, watermark
// and thumbnail, file and burn-in time code columns, their sub-queries and
// the making of the preset. Each table adds only its codec and container
// columns, selected after the shared ones, and the records they fill.

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>

#include "TeskDBEncoderSetting.h"
#include "TeskDBJobRegister/encodepreset/PresetColumns.h"
#include "TeskDBJobRegister/presetlist/PresetQuery.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"

struct VideoPresetTable {
  const wchar_t* name;
  TeskEncoderTable number;
  const wchar_t* countName;  // of the count line
  const wchar_t* defaultExt;
  // A newer table: asked for first, missing in older schemas.
  bool tested = false;
  // The H.264 tables hold video_range_full as a plain column; the others
  // hold it in one optional group with convert_video_range_full.
  bool rangeFullPlain = false;
};

// The range and colour description fields every video record holds.
struct PresetColour {
  INT convertRange = 0;
  INT rangeFull = 0;
  INT convertColour = 0;
  INT primaries = 2;
  INT transfer = 2;
  INT matrix = 2;

  template <typename Record>
  void CopyTo(Record& record) const {
    record.bConvertVideoRange = convertRange;
    record.VideoRangeFull = rangeFull;
    record.bConvertColorDescription = convertColour;
    record.ColorPrimaries = primaries;
    record.TransferCharacteristics = transfer;
    record.MatrixCoefficients = matrix;
  }
};

// The file values that go into the table's container record.
struct PresetFile {
  INT splitSizeMB = 0;
  INT splitDurationSec = 0;
  wchar_t fileExt[TESK_FILE_EXT_LENGTH] = {};

  template <typename Container>
  void CopyTo(Container& container) const {
    container.FileSplitSizeMB = splitSizeMB;
    container.FileSplitDurationSec = splitDurationSec;
    std::copy(std::begin(fileExt), std::end(fileExt), std::begin(container.FileExt));
  }
};

// The shared values of one row; the table's reader copies colour and file
// into its own records.
struct VideoPresetRow {
  PresetColour colour;
  PresetFile file;
};

// The table's codec and container records, by format code; null for a
// format without a record.
struct VideoPresetRecords {
  INT videoCode;
  const void* video;
  INT audioCode;
  const void* audio;
  INT containerCode;
  const void* container;
};

// Makes the preset from the shared values and records; the reader calls it
// once, while its records live, and returns its result.
using VideoPresetMake = std::function<HRESULT(const VideoPresetRecords& records)>;

// Reads the table's own columns from first, in the order of its own
// columns, into records of its own that it fills from shared too, then
// calls make.
using VideoPresetReader =
    std::function<HRESULT(OdbcRow& row, int first, const VideoPresetRow& shared, const VideoPresetMake& make)>;

// The shared columns, in select order after the common ones, each
// preceded by ", "; QueryVideoPreset reads them in that order.
std::wstring VideoPresetSharedColumns(const VideoPresetTable& table, const _TeskDBSchemaInfo& schema);

// ownColumns start with ", ". With remove_audio_stream set the preset has
// no audio at all; a burn-in record only when burn_in_timecodes is set.
// The results of RunPresetQuery, and S_FALSE for a tested table that is
// missing.
[[nodiscard]] HRESULT QueryVideoPreset(const VideoPresetTable& table, const std::wstring& ownColumns,
                                       const VideoPresetReader& readOwn, ITeskLogger* logger,
                                       OdbcConnectionHandle connection, const _TeskDBSchemaInfo& schema,
                                       PresetList& presets, const PostActionList& allActions);

// The schema as the newest tables see it: a database that has one of them
// has every column group that came before (not the bit depth, slice count,
// level control, work folder, burn-in and file name template groups).
_TeskDBSchemaInfo NewestTableSchema(const _TeskDBSchemaInfo& schema);
