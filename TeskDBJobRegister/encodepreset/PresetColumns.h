#pragma once
// What the encoded formats' preset tables share: optional column groups,
// the audio columns and their records, and the file columns.

#include <string>

#include "TeskDBJobRegister/encodersetting/CDBEncoderSetting.h"
#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"

// ", columns" when present, else ", literals".
std::wstring OptionalColumns(INT present, const wchar_t* columns, const wchar_t* literals);

// Eleven columns: audio format, level, channel map, fade and level control.
std::wstring PresetAudioColumns(const _TeskDBSchemaInfo& schema);

// Seven columns: split size and duration, destination, extension,
// post-action switch, file name template.
std::wstring PresetFileColumns(const _TeskDBSchemaInfo& schema);

// The audio records of one row; fresh for every row, so a NULL never takes
// the previous row's value.
struct PresetAudio {
  INT level = 0;
  _TeskEncodeAudioFormatInfo format;
  _TeskEncodeAudioChannelMappingInfo mapping;
  _TeskEncodeAudioFadeInfo fade;
  _TeskEncodeAudioLevelControlInfo levelControl;
  bool mappingParsed = true;

  // The columns of PresetAudioColumns from first.
  void Read(OdbcRow& row, int first);
  void SetFields(CDBEncoderSetting::Fields& fields, INT code, const void* record) const;
};

// The container record's fields that the file columns fill.
struct PresetContainerFile {
  INT& splitSizeMB;
  INT& splitDurationSec;
  wchar_t (&fileExt)[TESK_FILE_EXT_LENGTH];
};

// The columns of PresetFileColumns from first: the split values and the
// extension into the container record (a NULL extension keeps the
// default). False when a text does not fit.
bool ReadPresetFileColumns(OdbcRow& row, int first, const PresetContainerFile& container,
                           _TeskEncodeFileDestInfo& fileDest, CDBEncoderSetting::Fields& fields, INT& usePostActions);

// Logs "<table> is not exited" at the info level for a missing table.
bool HasPresetTable(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table);

void LogUnparsedMapping(ITeskLogger* logger, const wchar_t* table, INT id);
