#pragma once
// What the encoded formats' preset tables share: optional column groups,
// the audio columns and their records, the AAC and MP4 columns, and the
// file columns. Each read starts at its first column and answers the column
// after its last.

#include <string>

#include "TeskDBJobRegister/encodersetting/CDBEncoderSetting.h"
#include "TeskDBJobRegister/odbc/OdbcRow.h"
#include "TeskDBJobRegister/schema/SchemaInfo.h"
#include "TeskEncodeParam.h"

// ", columns" when present, else ", literals".
std::wstring OptionalColumns(INT present, const wchar_t* columns, const wchar_t* literals);

// Eleven columns: audio format, level, channel map, fade and level control.
std::wstring PresetAudioColumns(const _TeskDBSchemaInfo& schema);

// Three columns: AAC bit rate, profile and stereo mode.
std::wstring PresetAacColumns();
int ReadPresetAacColumns(OdbcRow& row, int first, TeskAacEncodeParam& aac);

// Two columns: MP4 fast start and work folder.
std::wstring PresetMp4Columns(const _TeskDBSchemaInfo& schema);
int ReadPresetMp4Columns(OdbcRow& row, int first, TeskMp4ContainerParam& container, std::wstring& workFolder);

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
  int Read(OdbcRow& row, int first);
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
// default). fits tells whether every text fits.
int ReadPresetFileColumns(OdbcRow& row, int first, const PresetContainerFile& container,
                          _TeskEncodeFileDestInfo& fileDest, CDBEncoderSetting::Fields& fields, INT& usePostActions,
                          bool& fits);

// Logs "<table> is not exited" at the info level for a missing table.
bool HasPresetTable(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table);

void LogUnparsedMapping(ITeskLogger* logger, const wchar_t* table, INT id);
