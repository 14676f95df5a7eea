/*
 * Reads the presets that write still pictures, from three tables: single stills, still sequences
 * and single images. Each query probes for its table, then runs a select whose reader fills a
 * StillRecords, rejects the row if something did not fit, and only then sets the preset's fields
 * and runs the sub-queries. Sequences and single images share one reader, steered by StillKind;
 * single stills have a shorter column list and their own. The fields point into the StillRecords,
 * which must outlive the AppendPreset call.
 */
#include "RovaMediaFormat.h"
#include "TeskDBJobRegister/presetlist/PresetQueries.h"
#include "TeskDBJobRegister/presetquery/PresetSubQueries.h"
#include "TeskDBJobRegister/presetquery/SubQuery.h"
#include "TeskDBJobRegister/schema/SchemaProbe.h"

namespace {

constexpr INT kNoAudioCode = RovaAudio_None;
constexpr INT kStillContainerCode = RovaContainer_Still;
constexpr std::size_t kLongestText = 2048;

// Selects the codecs StillVideoCode accepts and, for the two kinds that share a reader, the table
// and whether burn-in columns are present.
enum class StillKind { Still, Sequence, Image };

// The video code of still_image_codec. The single-still table knows fewer
// codecs: for the others it starts again from a fresh PNG record.
INT StillVideoCode(StillKind kind, TeskStillEncodeParam& param) {
  switch (param.StillCodec) {
    case 0:
      return RovaVideo_Bitmap;
    case 1:
      return RovaVideo_Jpeg;
    case 2:
      return RovaVideo_Png;
    case 4:
      return RovaVideo_Tiff;
    case 5:
      return RovaVideo_Jpeg2000;
    default:
      break;
  }
  // A single still with codec 3, 255 or another value not listed above becomes PNG. The whole
  // record is replaced, so settings stored in it earlier would be lost; the single-still reader
  // has stored only the codec by then.
  if (kind == StillKind::Still) {
    param = TeskStillEncodeParam{};
    param.StillCodec = 2;
    return RovaVideo_Png;
  }
  if (param.StillCodec == 255) return 0x10001101;
  // Codec 3 is GIF for a single image only; a sequence with 3 falls through to StillUnknown.
  if (param.StillCodec == 3 && kind == StillKind::Image) return RovaVideo_Gif;
  return RovaVideo_StillUnknown;
}

// Returns false when the table is missing, after its line.
bool HasTable(ITeskLogger* logger, OdbcConnectionHandle connection, const wchar_t* table) {
  INT exists = 0;
  (void)IsTableExist(logger, connection, table, &exists);  // a failed probe leaves it 0
  // A failed probe also ends here, so the query then returns S_FALSE as for a missing table, not
  // E_FAIL.
  if (!exists && logger) logger->InfoLog(L"%ls is not exited", table);
  return exists != 0;
}

// The row's records, kept until its preset is made.
struct StillRecords {
  _TeskEncodeVideoFormatInfo format;
  TeskStillEncodeParam still;
  TeskStillContainerParam container;
  _TeskEncodeFileDestInfo fileDest;
  _TeskEncodeBurnInTimecodesInfo burnIn;
  // Covers the text copied into the fixed-size folder and extension arrays; misfits met while
  // reading columns are asked of row.Whole() separately, and a row needs both.
  bool fits = true;
};

void ReadFileColumns(OdbcRow& row, int first, StillRecords& records) {
  // Assigns the flag afresh instead of combining it, so an earlier false would be overwritten;
  // call this once per row.
  records.fits = CopyField(records.fileDest.file_dest_folder, row.Text(first, TESK_PRESET_FOLDER_LENGTH));
  records.fileDest.file_dest_net_connection_id = row.Integer(first + 1, records.fileDest.file_dest_net_connection_id);
  (void)CopyField(records.container.FileExt, L".png");  // fits
  // A NULL file_ext leaves .png whatever the codec is. The copy comes before && so that it runs
  // even after the folder failed to fit.
  if (const auto ext = row.OptionalText(first + 2, TESK_FILE_EXT_LENGTH))
    records.fits = CopyField(records.container.FileExt, *ext) && records.fits;
}

void SetStillFields(StillKind kind, StillRecords& records, CDBEncoderSetting::Fields& fields) {
  // Needs StillCodec to have been read. The call may reset the record, but it assigns in place, so
  // the pointer stored next stays valid and shows the final values.
  fields.videoCode = StillVideoCode(kind, records.still);
  fields.videoParam = &records.still;
  fields.videoFormat = &records.format;
  fields.audioCode = kNoAudioCode;
  fields.containerCode = kStillContainerCode;
  fields.containerParam = &records.container;
  fields.containerText = records.container.FileExt;
  fields.fileDest = &records.fileDest;
}

// The sequence and single-image tables: columns 1 to 25 are alike.
[[nodiscard]] HRESULT QuerySequenceLike(StillKind kind, ITeskLogger* logger, OdbcConnectionHandle connection,
                                        const _TeskDBSchemaInfo& schema, PresetList& presets,
                                        const PostActionList& allActions) {
  const bool sequence = kind == StillKind::Sequence;
  const wchar_t* const table = sequence ? L"t_encoder_sequence_still" : L"t_encoder_still_image";
  if (!HasTable(logger, connection, table)) return S_FALSE;
  // Positions: 5 to 7 size and field order, 8 to 13 codec settings, 14 watermark, 15 thumbnail, 16
  // to 18 file columns, 19 post action switch, 20 to 25 colour settings. The reader counts on this
  // order.
  std::wstring columns = std::wstring(kPresetCommonColumns) +
                         L", width, height, field_order, still_image_codec, image_quality, jpeg_subsampling,"
                         L" use_alpha, bit_depth_per_color, use_lossless, watermark_id, thumbnail_id,"
                         L" file_dest_folder, file_dest_net_connection_id, file_ext, use_encoder_preset_post_action,"
                         L" convert_video_range_full, video_range_full, convert_color_description, color_primaries,"
                         L" transfer_characteristics, matrix_coefficients";
  // Only sequences get columns 26 to 30. The five literals stand in for the five names, so the
  // name template is column 31 for a sequence either way, and 26 for a single image.
  if (sequence)
    columns += schema.avcAacBurnInTimecodes ? L", burn_in_timecodes, timecode_pos, timecode_generator,"
                                              L" timecode_regen_offset_27MHz, timecode_drop_frame"
                                            : L", 0, 7, 0, 0, 1";
  columns += schema.avcAacFileNameTemplate ? L", file_name_template" : L", ''";
  const INT encoderTable = sequence ? TeskEncoderTable_SequenceStill : TeskEncoderTable_StillImage;
  return RunPresetQuery(
      logger, connection, encoderTable, table,
      sequence ? L"QueryEncoderSetting_SequenceStill" : L"QueryEncoderSetting_StillImage", columns,
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        StillRecords records;
        records.format.width = row.Integer(5, records.format.width);
        records.format.height = row.Integer(6, records.format.height);
        records.format.field_order = row.Integer(7, records.format.field_order);
        TeskStillEncodeParam& still = records.still;
        still.StillCodec = row.Byte(8, still.StillCodec);
        // The codec settings wait in locals until the row is accepted, with the fresh record's
        // values as the fallback for NULL.
        const INT quality = row.Integer(9, still.JpegQuality);
        const INT subsampling = row.Byte(10, still.JpegSubSampling);
        const INT alpha = row.Byte(11, still.PngUseAlpha);
        const INT bitDepth = row.Byte(12, still.PngBitDepthPerColor);
        row.Byte(13, 0);  // use_lossless: the record has no field for it
        const INT watermarkId = row.Integer(14, -1);
        const INT thumbnailId = row.Integer(15, -1);
        ReadFileColumns(row, 16, records);
        const INT usePostActions = row.Byte(19, 0);
        // The order must match columns 20 to 25 of the select, because the loops pair the two by
        // index alone.
        INT* const colour[] = {&still.bConvertVideoRange,       &still.VideoRangeFull,
                               &still.bConvertColorDescription, &still.ColorPrimaries,
                               &still.TransferCharacteristics,  &still.MatrixCoefficients};
        INT read[6];
        // A running position from here on, because the burn-in columns exist for sequences only:
        // the template is read at 20 + 6 = 26 for an image and at 20 + 6 + 5 = 31 for a sequence.
        int column = 20;
        for (std::size_t i = 0; i < 6; ++i) read[i] = row.Byte(column++, *colour[i]);
        bool burnIn = false;
        if (sequence) {
          // The other burn-in columns are read even when this switch is 0, which keeps the
          // position right for the template.
          burnIn = row.Byte(column++, 0) != 0;
          records.burnIn.timecode_pos = row.Byte(column++, records.burnIn.timecode_pos);
          records.burnIn.timecode_generator = row.Byte(column++, records.burnIn.timecode_generator);
          records.burnIn.timecode_regen_offset_27MHz = row.BigInt(column++, records.burnIn.timecode_regen_offset_27MHz);
          records.burnIn.timecode_drop_frame = row.Byte(column++, records.burnIn.timecode_drop_frame);
        }
        fields.fileNameTemplate = row.Text(column, kLongestText);
        // Nothing has been put into the fields' record pointers yet, and no sub-query has run,
        // when a row is turned away here.
        if (!records.fits || !row.Whole()) return S_FALSE;

        SetStillFields(kind, records, fields);
        still.JpegQuality = quality;
        still.JpegSubSampling = subsampling;
        still.PngUseAlpha = alpha;
        still.PngBitDepthPerColor = bitDepth;
        // Goes through the pointers into records.still, the same record fields.videoParam already
        // points to, so the preset gets these values.
        for (std::size_t i = 0; i < 6; ++i) *colour[i] = read[i];
        // Without the switch the pointer is left as it was, and the timecode values read above are
        // dropped.
        if (burnIn) fields.burnInTimecodes = &records.burnIn;
        // The preset takes what the sub-queries read; their failures are logged.
        (void)QueryEncodeWatermarkInfo(logger, connection, watermarkId, fields.watermarks);
        (void)QueryEncodeThumbnailInfo(logger, connection, thumbnailId, fields.thumbnails);
        (void)QueryEncodeImageManipulatorInfo(logger, connection, encoderTable, fields.id, fields.imageManipulators);
        return AppendPreset(fields,
                            PresetPostActions(logger, connection, encoderTable, fields.id, usePostActions, allActions),
                            presets);
      });
}

}  // namespace

// The post action list is accepted but left unnamed, as nothing here looks at it.
HRESULT QueryEncoderSetting_Still(ITeskLogger* logger, OdbcConnectionHandle connection, PresetList& presets,
                                  const PostActionList&) {
  // Probing first lets a database without this table give S_FALSE, where running the select would
  // end in E_FAIL.
  if (!HasTable(logger, connection, L"t_encoder_still")) return S_FALSE;
  return RunPresetQuery(
      logger, connection, TeskEncoderTable_Still, L"t_encoder_still", L"QueryEncoderSetting_Still",
      std::wstring(kPresetCommonColumns) +
          L", width, height, still_image_codec, watermark_id, thumbnail_id, image_process_id, file_dest_folder,"
          L" file_dest_net_connection_id, file_ext, 0",
      [&](OdbcRow& row, CDBEncoderSetting::Fields& fields) -> HRESULT {
        StillRecords records;
        // Positions: 5 and 6 size, 7 codec, 8 watermark, 9 thumbnail, 10 image process, 11 to 13
        // file columns. Unlike the shared reader, this one leaves field order, quality and colour
        // settings at the fresh record's values.
        records.format.width = row.Integer(5, records.format.width);
        records.format.height = row.Integer(6, records.format.height);
        records.still.StillCodec = row.Byte(7, records.still.StillCodec);
        const INT watermarkId = row.Integer(8, -1);
        const INT thumbnailId = row.Integer(9, -1);
        const INT imageProcessId = row.Integer(10, -1);
        ReadFileColumns(row, 11, records);
        if (!records.fits || !row.Whole()) return S_FALSE;

        // Comes before the sub-queries but after the skip test; an unlisted codec turns into PNG
        // here, while the extension read from the row is kept.
        SetStillFields(StillKind::Still, records, fields);
        // The preset takes what the sub-queries read; their failures are logged.
        (void)QueryEncodeWatermarkInfo(logger, connection, watermarkId, fields.watermarks);
        (void)QueryEncodeThumbnailInfo(logger, connection, thumbnailId, fields.thumbnails);
        (void)QueryEncodeImageProcessInfo(logger, connection, imageProcessId, fields.imageProcesses);
        (void)QueryEncodeImageManipulatorInfo(logger, connection, TeskEncoderTable_Still, fields.id,
                                              fields.imageManipulators);
        return AppendPreset(fields, nullptr, presets);
      });
}

HRESULT QueryEncoderSetting_SequenceStill(ITeskLogger* logger, OdbcConnectionHandle connection,
                                          const _TeskDBSchemaInfo& schema, PresetList& presets,
                                          const PostActionList& allActions) {
  return QuerySequenceLike(StillKind::Sequence, logger, connection, schema, presets, allActions);
}

// Differs from the sequence query in its table, in having no burn-in columns and in accepting
// codec 3 as GIF.
HRESULT QueryEncoderSetting_StillImage(ITeskLogger* logger, OdbcConnectionHandle connection,
                                       const _TeskDBSchemaInfo& schema, PresetList& presets,
                                       const PostActionList& allActions) {
  return QuerySequenceLike(StillKind::Image, logger, connection, schema, presets, allActions);
}
