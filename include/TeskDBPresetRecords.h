#pragma once
// The records an encoder preset hands out beside its encode settings
// records (TeskEncodeParam.h): output video and audio formats, audio
// processing, file destination, overlays, thumbnails, image processing and
// burn-in time codes, and the records of disc-image presets. A default-made
// record holds the values a preset starts from before its source fills it.
// Text fields are terminated within their arrays.

#include "TeskEncodeParam.h"

constexpr int TESK_PRESET_PATH_LENGTH = 1024;
constexpr int TESK_PRESET_FOLDER_LENGTH = 2000;
constexpr int TESK_PRESET_PARAM_TEXT_LENGTH = 2048;
constexpr int TESK_VOLUME_LABEL_LENGTH = 40;
constexpr int TESK_AUDIO_MAPPING_CHANNELS = 8;

struct _TeskEncodeVideoFormatInfo {
  INT width = -1;
  INT height = -1;
  INT dar_x = -1;
  INT dar_y = -1;
  INT dar_conversion = 0;
  INT field_order = -1;
  INT frame_rate_numerator = -1;
  INT frame_rate_denominator = -1;
};

struct _TeskEncodeAudioFormatInfo {
  INT audio_channels = -1;
  INT audio_samples_per_sec = -1;
  INT audio_bits_per_sample = -1;
};

// Output channel i takes the source channels whose bits are set in
// source_channels[i]; at most eight channels.
struct _TeskEncodeAudioChannelMappingInfo {
  INT use_audio_channel_mapping = 0;
  INT channel_count = 2;
  BYTE source_channels[TESK_AUDIO_MAPPING_CHANNELS] = {1, 2};
};

struct _TeskEncodeAudioFadeInfo {
  INT audio_fade_in_msec = 100;
  INT audio_fade_out_msec = 100;
};

struct _TeskEncodeAudioLevelControlInfo {
  INT audio_level_control_mode = 2;
  INT audio_target_loudness_lufs_x10 = -240;
  INT audio_normalize_peak_dbfs_x10 = -10;
};

struct _TeskEncodeFileDestInfo {
  wchar_t file_dest_folder[TESK_PRESET_FOLDER_LENGTH] = {};
  INT file_dest_net_connection_id = -1;  // -1 for none
  INT no_file_copy = 0;                  // set only for dummy presets that copy no file
};

// A watermark: the network connection of its file and one overlay laid out
// as a job's composite.
struct _TeskEncodeWatermarkInfo {
  INT net_connection_id = -1;
  INT kind = -1;  // 0 a file overlay
  wchar_t file_path[TESK_PRESET_PATH_LENGTH] = {};
  INT pos_x = -1;
  INT pos_y = -1;
  INT width = -1;
  INT height = -1;
  INT fit = 1;
  INT layer_index = 0;
  INT opacity = 100;
  INT64 in_time_27MHz = -1;
  INT64 out_time_27MHz = -1;
};

struct _TeskEncodeThumbnailInfo {
  INT file_dest_type = 0;
  wchar_t dest_folder_path[TESK_PRESET_PATH_LENGTH] = {};
  INT dest_net_connection_id = -1;
  INT width = -1;
  INT height = -1;
  INT dar_conversion = 0;
  INT reserved = 0;
  INT64 pos_time_27MHz = 81000000;  // three seconds
  INT64 span_time_27MHz = -1;
};

// The parameters of image processor table 0, each integer 0 to 255.
struct _TeskEncodeEnhancementParam {
  INT use_gpu;
  INT use_band_pass;
  INT global_contrast;
  INT local_contrast;
  INT detail_signal;
  INT bias;
  INT saturation_gain;
  INT alpha_blending;
  INT alpha_gain;
  float global_sigma;
  float local_sigma;
  float detail_sigma;
};

// One stage of the image processing pipeline: the processor's table and its
// parameter block, zero when fresh.
struct _TeskEncodeImageProcessInfo {
  INT image_processor_table = -1;  // 0 enhancement
  union {
    INT words[64];
    _TeskEncodeEnhancementParam enhancement;
  } param = {};
};

struct _TeskEncodeImageManipulatorInfo {
  wchar_t plugin_module[TESK_PRESET_PATH_LENGTH] = {};
  wchar_t plugin_param_text[TESK_PRESET_PARAM_TEXT_LENGTH] = {};
};

struct _TeskEncodeBurnInTimecodesInfo {
  INT timecode_pos = 7;
  INT timecode_generator = 0;
  INT64 timecode_regen_offset_27MHz = 0;
  INT timecode_drop_frame = 1;
};

// The records only the encode exporter's preset files give: Apple ProRes
// video in MOV and the HLS playlist container.
struct ProResPresetParam {
  INT Variant = 0;  // 0 the first QuickTime variant, 1 the second
  INT Reserved[79] = {};
};

struct HlsPresetContainerParam {
  wchar_t FileExt[TESK_FILE_EXT_LENGTH] = L".m3u8";
  INT Reserved[64] = {};
};

// The records of a DVD-Video disc image preset, kept whatever its format
// codes say.
struct DvdIsoVideoParam {
  INT RateControlMode = 1;
  INT Bitrate = 5000000;
  INT MaxBitrate = 8000000;
  INT VideoStandard = 1;
  INT Reserved[76] = {};
};

struct DvdIsoAudioParam {
  INT Bitrate = 128000;
  INT AudioCodec = 1;  // 1 AC-3, 2 MPEG audio, 3 PCM
  INT Reserved[78] = {};
};

struct DvdIsoContainerParam {
  INT DvdLayer = 1;
  wchar_t VolumeLabel[TESK_VOLUME_LABEL_LENGTH] = L"DVDVIDEO";
  wchar_t FileExt[TESK_FILE_EXT_LENGTH] = L".iso";
  INT Reserved[23] = {};
};
