/*
 * Reads the preset tables for Windows Media and for AVI with Motion JPEG or VFW codec video. Each
 * query gives QueryVideoPreset its own columns as select text and a callback that reads them in
 * that order, copies the shared colour and file values into its records and calls make. The AVI
 * queries pass a PCM code without a record, and the VFW query first translates a codec type into a
 * matching pair of codes.
 */
#include "RovaFileReader.h"
#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskDBJobRegister/encodepreset/PresetColumnTable.h"
#include "TeskDBJobRegister/encodepreset/VideoPresetQuery.h"
#include "TeskEncodeParam.h"

namespace {

constexpr INT kMJpegInitialQuality = 95;

// Plain columns without schema flag or fallback, read in this order. The audio bit rate follows
// them in the select but isn't listed, since it belongs to another record.
constexpr PresetColumn<TeskWmvEncodeParam> kWmvColumns[] = {
    {L"video_use_wvc1", nullptr, nullptr, ByteColumn<&TeskWmvEncodeParam::bUseWVC1>},
    {L"video_bitrate", nullptr, nullptr, IntegerColumn<&TeskWmvEncodeParam::Bitrate>},
    {L"video_encode_quality", nullptr, nullptr, ByteColumn<&TeskWmvEncodeParam::EncodeQuality>},
    {L"video_use_quality_based_vbr", nullptr, nullptr, ByteColumn<&TeskWmvEncodeParam::bUseQualityBasedVBR>},
    {L"video_vbr_quality", nullptr, nullptr, ByteColumn<&TeskWmvEncodeParam::VBRQuality>},
    {L"video_key_frame", nullptr, nullptr, IntegerColumn<&TeskWmvEncodeParam::KeyFrame>},
};

// The GPU switch is stored in EncodeDevice, so the byte of the column becomes the device value
// directly. The quality goes through ByteOrColumn with its own constant, unlike the other two
// entries.
constexpr PresetColumn<TeskMJpegEncodeParam> kMJpegColumns[] = {
    {L"video_use_d3d_allocator", nullptr, nullptr, ByteColumn<&TeskMJpegEncodeParam::bUseD3dAllocator>},
    {L"video_use_gpu_encode", nullptr, nullptr, ByteColumn<&TeskMJpegEncodeParam::EncodeDevice>},
    {L"video_encode_quality", nullptr, nullptr,
     ByteOrColumn<kMJpegInitialQuality, &TeskMJpegEncodeParam::EncodeQuality>},
};

// The two numbers describe the same codec and must agree: codec goes into the record, videoCode
// tells the preset which record it holds.
struct VfwCodec {
  INT codec;
  INT videoCode;
};

// The codec type column's value as the record's codec and the video format
// code; an unknown value is HQ after a warning.
VfwCodec VfwCodecOf(ITeskLogger* logger, INT type) {
  // The known types 0 to 3 keep their number as codec. A type of 7, for example, logs a warning
  // and comes back as codec 1 with the HQ code, so the row still gives a preset.
  switch (type) {
    case 0:
      return {0, RovaVideo_GrassValleyDv};
    case 1:
      return {1, RovaVideo_GrassValleyHq};
    case 2:
      return {2, RovaVideo_GrassValleyHqx};
    case 3:
      return {3, RovaVideo_GrassValleyLossless};
    default:
      // The logger may be null; the fallback applies either way.
      if (logger) logger->WarnLog(L"unknown vfw codec : %d", type);
      return {1, RovaVideo_GrassValleyHq};
  }
}

}  // namespace

HRESULT QueryEncoderSetting_Wmv(ITeskLogger* logger, OdbcConnectionHandle connection, const _TeskDBSchemaInfo& schema,
                                PresetList& presets, const PostActionList& allActions) {
  return QueryVideoPreset(
      {L"t_encoder_wmv", TeskEncoderTable_Wmv, L"QueryEncoderSetting_Wmv", L".wmv"},
      PresetSelectList<TeskWmvEncodeParam>(kWmvColumns, schema) + L", audio_bitrate",
      [](OdbcRow& row, int column, const VideoPresetRow& shared, const VideoPresetMake& make) -> HRESULT {
        TeskWmvEncodeParam video{};  // deinterlacing stays off
        // Moves past the six video columns, so column then stands on audio_bitrate.
        column = ReadPresetColumns<TeskWmvEncodeParam>(kWmvColumns, row, column, video);
        shared.colour.CopyTo(video);
        TeskWmaEncodeParam audio{};
        // A NULL keeps the zero that the braces gave the record.
        audio.Bitrate = row.Integer(column, audio.Bitrate);
        TeskWmvContainerParam container;
        shared.file.CopyTo(container);
        return make(
            {RovaVideo_WindowsMedia, &video, RovaAudio_WindowsMedia, &audio, RovaContainer_WindowsMedia, &container});
      },
      logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_MJpegPcmAvi(ITeskLogger* logger, OdbcConnectionHandle connection,
                                        const _TeskDBSchemaInfo& schema, PresetList& presets,
                                        const PostActionList& allActions) {
  return QueryVideoPreset(
      {L"t_encoder_mjpeg_pcm_avi", TeskEncoderTable_MJpegPcmAvi, L"QueryEncoderSetting_MJpegPcmAvi", L".avi"},
      PresetSelectList<TeskMJpegEncodeParam>(kMJpegColumns, schema),
      [](OdbcRow& row, int column, const VideoPresetRow& shared, const VideoPresetMake& make) -> HRESULT {
        TeskMJpegEncodeParam video;
        // The returned position isn't needed, as no further column of this table follows.
        ReadPresetColumns<TeskMJpegEncodeParam>(kMJpegColumns, row, column, video);
        shared.colour.CopyTo(video);
        // The AVI tables use the same container record type as Windows Media; the container code
        // passed to make is what tells them apart.
        TeskWmvContainerParam container;
        shared.file.CopyTo(container);
        // The format code alone selects PCM: there is no audio record.
        return make({RovaVideo_MotionJpeg, &video, RovaAudio_Pcm, nullptr, RovaContainer_Avi, &container});
      },
      logger, connection, schema, presets, allActions);
}

HRESULT QueryEncoderSetting_VfwPcmAvi(ITeskLogger* logger, OdbcConnectionHandle connection,
                                      const _TeskDBSchemaInfo& schema, PresetList& presets,
                                      const PostActionList& allActions) {
  // The single own column is written out by hand, with the leading comma that the shared select
  // text expects.
  return QueryVideoPreset(
      {L"t_encoder_vfw_pcm_avi", TeskEncoderTable_VfwPcmAvi, L"QueryEncoderSetting_VfwPcmAvi", L".avi"},
      L", video_codec_type",
      [logger](OdbcRow& row, int column, const VideoPresetRow& shared, const VideoPresetMake& make) -> HRESULT {
        TeskVfwEncodeParam video;
        // The record's initial Codec stands in for a NULL and is then translated like any other
        // type.
        const VfwCodec codec = VfwCodecOf(logger, row.Byte(column, video.Codec));
        // Written back from the translated pair, not from the row: for an unknown type the record
        // would otherwise hold a number that contradicts the HQ code given to make.
        video.Codec = codec.codec;
        shared.colour.CopyTo(video);
        TeskWmvContainerParam container;
        shared.file.CopyTo(container);
        return make({codec.videoCode, &video, RovaAudio_Pcm, nullptr, RovaContainer_Avi, &container});
      },
      logger, connection, schema, presets, allActions);
}
