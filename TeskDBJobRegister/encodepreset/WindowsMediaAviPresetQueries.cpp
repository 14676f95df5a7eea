/*
 * Reads the presets of the WMV table and of two AVI tables with PCM audio. Each function passes
 * its own columns to QueryVideoPreset together with a reader that fills the video record, copies
 * the shared colour and file values and calls make. None of the three tables is tested for
 * existence first. The video code is fixed for WMV and Motion JPEG, while for the VFW table it
 * follows from the codec type column.
 */
#include "RovaFileReader.h"
#include "TeskDBJobRegister/encodepreset/EncodePresetQueries.h"
#include "TeskDBJobRegister/encodepreset/VideoPresetQuery.h"
#include "TeskEncodeParam.h"

namespace {

// Used when video_encode_quality is NULL, in place of the record's own value.
constexpr INT kMJpegInitialQuality = 95;

// Keeps the number stored in the video record and the format code of the preset together, so that
// they cannot name different codecs.
struct VfwCodec {
  INT codec;
  INT videoCode;
};

// The codec type column's value as the record's codec and the video format
// code; an unknown value is HQ after a warning.
VfwCodec VfwCodecOf(ITeskLogger* logger, INT type) {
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
      // The caller gets a usable pair even here: a type of 7 is logged and comes back as codec 1
      // with the HQ code.
      if (logger) logger->WarnLog(L"unknown vfw codec : %d", type);
      return {1, RovaVideo_GrassValleyHq};
  }
}

}  // namespace

HRESULT QueryEncoderSetting_Wmv(ITeskLogger* logger, OdbcConnectionHandle connection, const _TeskDBSchemaInfo& schema,
                                PresetList& presets, const PostActionList& allActions) {
  // The seven own columns take 45 to 51, in the order the reader steps through them; audio_bitrate
  // is the last.
  return QueryVideoPreset(
      {L"t_encoder_wmv", TeskEncoderTable_Wmv, L"QueryEncoderSetting_Wmv", L".wmv"},
      L", video_use_wvc1, video_bitrate, video_encode_quality, video_use_quality_based_vbr, video_vbr_quality,"
      L" video_key_frame, audio_bitrate",
      [](OdbcRow& row, int column, const VideoPresetRow& shared, const VideoPresetMake& make) -> HRESULT {
        TeskWmvEncodeParam video{};  // deinterlacing stays off
        video.bUseWVC1 = row.Byte(column++, video.bUseWVC1);
        video.Bitrate = row.Integer(column++, video.Bitrate);
        video.EncodeQuality = row.Byte(column++, video.EncodeQuality);
        video.bUseQualityBasedVBR = row.Byte(column++, video.bUseQualityBasedVBR);
        video.VBRQuality = row.Byte(column++, video.VBRQuality);
        video.KeyFrame = row.Integer(column++, video.KeyFrame);
        // The range and colour values come from the shared columns, so they are copied in and not
        // read again.
        shared.colour.CopyTo(video);
        TeskWmaEncodeParam audio{};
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
  // The three own columns take 45 to 47. There is no audio column among them, as PCM is described
  // by the shared audio format alone.
  return QueryVideoPreset(
      {L"t_encoder_mjpeg_pcm_avi", TeskEncoderTable_MJpegPcmAvi, L"QueryEncoderSetting_MJpegPcmAvi", L".avi"},
      L", video_use_d3d_allocator, video_use_gpu_encode, video_encode_quality",
      [](OdbcRow& row, int column, const VideoPresetRow& shared, const VideoPresetMake& make) -> HRESULT {
        TeskMJpegEncodeParam video;
        video.bUseD3dAllocator = row.Byte(column++, video.bUseD3dAllocator);
        video.EncodeDevice = row.Byte(column++, video.EncodeDevice);
        video.EncodeQuality = row.Byte(column, kMJpegInitialQuality);
        shared.colour.CopyTo(video);
        // AVI presets use the same container record type as WMV; RovaContainer_Avi in the make
        // call tells them apart.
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
  return QueryVideoPreset(
      {L"t_encoder_vfw_pcm_avi", TeskEncoderTable_VfwPcmAvi, L"QueryEncoderSetting_VfwPcmAvi", L".avi"},
      L", video_codec_type",
      [logger](OdbcRow& row, int column, const VideoPresetRow& shared, const VideoPresetMake& make) -> HRESULT {
        TeskVfwEncodeParam video;
        // A NULL falls back to the record's own codec, which goes through the same mapping, so the
        // video code fits in that case too.
        const VfwCodec codec = VfwCodecOf(logger, row.Byte(column, video.Codec));
        // Stores the mapped number and not the column's value, so an unknown type never reaches
        // the record.
        video.Codec = codec.codec;
        shared.colour.CopyTo(video);
        TeskWmvContainerParam container;
        shared.file.CopyTo(container);
        // The audio record is null, but the shared format, level, mapping and fade are still
        // attached unless the audio is removed.
        return make({codec.videoCode, &video, RovaAudio_Pcm, nullptr, RovaContainer_Avi, &container});
      },
      logger, connection, schema, presets, allActions);
}
