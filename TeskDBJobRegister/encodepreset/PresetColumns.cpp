/*
 * Turns rows of the preset tables into records by way of constant column tables, one for each
 * group: audio, AAC, MP4 and file. PresetSelectList walks a table to write the SELECT list and
 * ReadPresetColumns walks the same table to read the row, so names and positions cannot drift
 * apart. A column the schema lacks is replaced by a literal, which keeps the column count fixed.
 * The small row structs bundle references to the caller's objects where a group fills more than
 * one.
 */
#include "TeskDBJobRegister/encodepreset/PresetColumns.h"

#include "TeskDBJobRegister/encodepreset/PresetColumnTable.h"
#include "TeskDBJobRegister/presetquery/AudioChannelMapping.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"
#include "TeskDBJobRegister/schema/SchemaProbe.h"

namespace {

// The limit passed when reading the channel mapping, the work folder and the file name template;
// the destination folder and the extension are read with the lengths of their own fields.
constexpr std::size_t kLongestText = 2048;

using AudioColumn = PresetColumn<PresetAudio>;

// A literal is read like a stored value, so it replaces the record's start value, while a NULL
// keeps it: without the fade columns both fades become 100. One flag can stand for several
// columns, as avcAacAudioLevelControlMode does for the last three, whose literals are 2, -240 (in
// tenths, -24.0 LUFS) and -10 (-1.0 dBFS).
constexpr AudioColumn kAudioColumns[] = {
    {L"audio_channels", nullptr, nullptr,
     IntegerColumn<&PresetAudio::format, &_TeskEncodeAudioFormatInfo::audio_channels>},
    {L"audio_samples_per_sec", nullptr, nullptr,
     IntegerColumn<&PresetAudio::format, &_TeskEncodeAudioFormatInfo::audio_samples_per_sec>},
    {L"audio_bits_per_sample", nullptr, nullptr,
     IntegerColumn<&PresetAudio::format, &_TeskEncodeAudioFormatInfo::audio_bits_per_sample>},
    {L"audio_level_db_x10", nullptr, nullptr, IntegerColumn<&PresetAudio::level>},
    {L"use_audio_channel_mapping", &_TeskDBSchemaInfo::avcAacUseAudioChannelMapping, L"0",
     ByteColumn<&PresetAudio::mapping, &_TeskEncodeAudioChannelMappingInfo::use_audio_channel_mapping>},
    {L"audio_channel_mapping", &_TeskDBSchemaInfo::avcAacUseAudioChannelMapping, L"''",
     [](OdbcRow& row, int column, PresetAudio& audio) {
       // A NULL skips the parser and leaves mappingParsed at its initial true; only a text for
       // which the parser answers something other than S_OK clears it. The failure is kept as a
       // flag because a column read returns nothing, and the row's caller decides what to do.
       if (const auto text = row.OptionalText(column, kLongestText))
         audio.mappingParsed = ParseAudioChannelMapping(audio.mapping, *text) == S_OK;
     }},
    {L"audio_fade_in_msec", &_TeskDBSchemaInfo::avcAacAudioFadeInMsec, L"100",
     IntegerColumn<&PresetAudio::fade, &_TeskEncodeAudioFadeInfo::audio_fade_in_msec>},
    {L"audio_fade_out_msec", &_TeskDBSchemaInfo::avcAacAudioFadeInMsec, L"100",
     IntegerColumn<&PresetAudio::fade, &_TeskEncodeAudioFadeInfo::audio_fade_out_msec>},
    {L"audio_level_control_mode", &_TeskDBSchemaInfo::avcAacAudioLevelControlMode, L"2",
     ByteColumn<&PresetAudio::levelControl, &_TeskEncodeAudioLevelControlInfo::audio_level_control_mode>},
    {L"audio_target_loudness_lufs_x10", &_TeskDBSchemaInfo::avcAacAudioLevelControlMode, L"-240",
     IntegerColumn<&PresetAudio::levelControl, &_TeskEncodeAudioLevelControlInfo::audio_target_loudness_lufs_x10>},
    {L"audio_normalize_peak_dbfs_x10", &_TeskDBSchemaInfo::avcAacAudioLevelControlMode, L"-10",
     IntegerColumn<&PresetAudio::levelControl, &_TeskEncodeAudioLevelControlInfo::audio_normalize_peak_dbfs_x10>},
};

constexpr PresetColumn<TeskAacEncodeParam> kAacColumns[] = {
    {L"audio_bitrate", nullptr, nullptr, IntegerColumn<&TeskAacEncodeParam::Bitrate>},
    {L"audio_aac_profile", nullptr, nullptr, ByteColumn<&TeskAacEncodeParam::Profile>},
    {L"audio_aac_stereo_mode", nullptr, nullptr, ByteColumn<&TeskAacEncodeParam::StereoMode>},
};

// A column read takes a single record, so the two targets are bundled here. The members are
// references, to which C++ has no member pointers; that is why this table uses lambdas instead of
// IntegerColumn or ByteColumn.
struct PresetMp4Row {
  TeskMp4ContainerParam& container;
  std::wstring& workFolder;
};

constexpr PresetColumn<PresetMp4Row> kMp4Columns[] = {
    {L"fast_start_moov", &_TeskDBSchemaInfo::avcAacFastStartMoov, L"0",
     [](OdbcRow& row, int column, PresetMp4Row& mp4) {
       mp4.container.bFastStartMoov = row.Byte(column, mp4.container.bFastStartMoov);
     }},
    {L"work_folder_path", &_TeskDBSchemaInfo::avcAacWorkFolderPath, L"''",
     [](OdbcRow& row, int column, PresetMp4Row& mp4) { mp4.workFolder = row.Text(column, kLongestText); }},
};

// What the file columns of one row fill.
struct PresetFileRow {
  // Holds references itself, so the split values and the extension can be written through it
  // although it is const.
  const PresetContainerFile& container;
  _TeskEncodeFileDestInfo& fileDest;
  CDBEncoderSetting::Fields& fields;
  INT& usePostActions;
  // False once a text does not fit.
  bool& fits;
};

using FileColumn = PresetColumn<PresetFileRow>;

// The order here fixes the seven positions that ReadPresetFileColumns passes over. The post-action
// switch reads as 0 both for a NULL and for a schema without the post-action table.
constexpr FileColumn kFileColumns[] = {
    {L"file_split_size_mb", nullptr, nullptr,
     [](OdbcRow& row, int column, PresetFileRow& file) {
       file.container.splitSizeMB = row.Integer(column, file.container.splitSizeMB);
     }},
    {L"file_split_duration_sec", &_TeskDBSchemaInfo::avcAacFileSplitDurationSec, L"0",
     [](OdbcRow& row, int column, PresetFileRow& file) {
       file.container.splitDurationSec = row.Integer(column, file.container.splitDurationSec);
     }},
    {L"file_dest_folder", nullptr, nullptr,
     [](OdbcRow& row, int column, PresetFileRow& file) {
       // CopyField stands first so that the copy is attempted even after an earlier text failed.
       // The && can only turn fits from true to false, so a later text that fits does not hide the
       // failure.
       file.fits = CopyField(file.fileDest.file_dest_folder, row.Text(column, TESK_PRESET_FOLDER_LENGTH)) && file.fits;
     }},
    {L"file_dest_net_connection_id", nullptr, nullptr,
     [](OdbcRow& row, int column, PresetFileRow& file) {
       file.fileDest.file_dest_net_connection_id = row.Integer(column, file.fileDest.file_dest_net_connection_id);
     }},
    // A NULL extension keeps the container's default.
    {L"file_ext", nullptr, nullptr,
     [](OdbcRow& row, int column, PresetFileRow& file) {
       if (const auto text = row.OptionalText(column, TESK_FILE_EXT_LENGTH))
         file.fits = CopyField(file.container.fileExt, *text) && file.fits;
     }},
    {L"use_encoder_preset_post_action", &_TeskDBSchemaInfo::postActionApplicationTable, L"0",
     [](OdbcRow& row, int column, PresetFileRow& file) { file.usePostActions = row.Byte(column, 0); }},
    {L"file_name_template", &_TeskDBSchemaInfo::avcAacFileNameTemplate, L"''",
     [](OdbcRow& row, int column, PresetFileRow& file) {
       file.fields.fileNameTemplate = row.Text(column, kLongestText);
     }},
};

}  // namespace

// Both texts must hold the same number of columns, or every column read after them shifts. With
// present 0, "a, b" and "0, 1" give ", 0, 1". The leading comma means the result can only follow
// another column.
std::wstring OptionalColumns(INT present, const wchar_t* columns, const wchar_t* literals) {
  return std::wstring(L", ") + (present ? columns : literals);
}

std::wstring PresetAudioColumns(const _TeskDBSchemaInfo& schema) {
  // The record type is spelled out, here and in the calls below, because it cannot be deduced from
  // an array passed as a span.
  return PresetSelectList<PresetAudio>(kAudioColumns, schema);
}

std::wstring PresetFileColumns(const _TeskDBSchemaInfo& schema) {
  return PresetSelectList<PresetFileRow>(kFileColumns, schema);
}

int PresetAudio::Read(OdbcRow& row, int first) {
  return ReadPresetColumns<PresetAudio>(kAudioColumns, row, first, *this);
}

// An empty schema is enough: every AAC column has a null flag, so no schema field is looked at.
std::wstring PresetAacColumns() { return PresetSelectList<TeskAacEncodeParam>(kAacColumns, {}); }

int ReadPresetAacColumns(OdbcRow& row, int first, TeskAacEncodeParam& aac) {
  return ReadPresetColumns<TeskAacEncodeParam>(kAacColumns, row, first, aac);
}

std::wstring PresetMp4Columns(const _TeskDBSchemaInfo& schema) {
  return PresetSelectList<PresetMp4Row>(kMp4Columns, schema);
}

// Fills the string only; the caller must point the container's pWorkFolderPath at it afterwards.
int ReadPresetMp4Columns(OdbcRow& row, int first, TeskMp4ContainerParam& container, std::wstring& workFolder) {
  PresetMp4Row mp4{container, workFolder};
  return ReadPresetColumns<PresetMp4Row>(kMp4Columns, row, first, mp4);
}

// Stores addresses of this object's own members, so the PresetAudio and record must outlive every
// use of fields. record is null for a format without an audio record, such as PCM.
void PresetAudio::SetFields(CDBEncoderSetting::Fields& fields, INT code, const void* record) const {
  fields.audioCode = code;
  fields.audioParam = record;
  fields.audioFormat = &format;
  fields.audioLevel = &level;
  fields.audioChannelMapping = &mapping;
  fields.audioFade = &fade;
  fields.audioLevelControl = &levelControl;
}

int ReadPresetFileColumns(OdbcRow& row, int first, const PresetContainerFile& container,
                          _TeskEncodeFileDestInfo& fileDest, CDBEncoderSetting::Fields& fields, INT& usePostActions,
                          bool& fits) {
  // Discards whatever the caller had in fits, so the result covers this row's file columns alone.
  fits = true;
  PresetFileRow file{container, fileDest, fields, usePostActions, fits};
  const int next = ReadPresetColumns<PresetFileRow>(kFileColumns, row, first, file);
  // Taken after the read, when fileExt holds the extension in force: the row's own, or the
  // container's default for a NULL.
  fields.containerText = container.fileExt;
  return next;
}

// A probe that fails counts as a missing table and gives the same info line, so a caller cannot
// tell the two apart.
bool HasPresetTable(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table) {
  INT exists = 0;
  (void)IsTableExist(logger, connection, table, &exists);  // a failed probe leaves it 0
  if (!exists && logger) logger->InfoLog(L"%ls is not exited", table);
  return exists != 0;
}

// Names the row by table and id and leaves out the text that did not parse.
void LogUnparsedMapping(ITeskLogger* logger, const wchar_t* table, INT id) {
  if (logger) logger->ErrorLog(L"%ls row of encoder_id %d: audio_channel_mapping does not parse", table, id);
}
