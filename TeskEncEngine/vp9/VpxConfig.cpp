/*
 * Translates the encode record and the source format into two outputs: the libvpx configuration,
 * and in VpxInput the picture layout that the converter has to deliver. PrepareVpxConfig starts
 * from libvpx's defaults and overwrites selected fields, so the rest keep the library's values. If
 * the defaults fail it returns before touching input.
 */
#include "TeskEncEngine/vp9/VpxConfig.h"

#include <algorithm>
#include <thread>

#include "TeskEncEngine/videoencoder/CVideoFrameConverter.h"
#include "platform/com/ComPtr.h"

namespace {

vpx_color_space_t ColourSpaceOf(IRovaVideoInfo* format) {
  platform::ComPtr<IRovaVideoColorDescriptionInfo> colour;
  // The starting value 2 matches no case below, so a format without a colour description ends as
  // VPX_CS_UNKNOWN.
  INT primaries = 2;
  if (SUCCEEDED(format->GetColorDescriptionInfo(colour.ReleaseAndGetAddressOf())) && colour)
    primaries = colour->GetColorPrimaries();
  switch (primaries) {
    case 1:
      return VPX_CS_BT_709;
    case 4:
    case 5:
      return VPX_CS_BT_601;
    case 6:
      return VPX_CS_SMPTE_170;
    case 7:
      return VPX_CS_SMPTE_240;
    case 9:
      return VPX_CS_BT_2020;
    default:
      // Negative values ("not signalled") and the rest are unknown.
      return VPX_CS_UNKNOWN;
  }
}

}  // namespace

// Centres the scale on 4: quality 1 gives -9, 4 gives 0 and 7 gives 9. Out-of-range values also
// give 0, the same speed as 4.
int VpxSpeedOf(INT encodeQuality) { return encodeQuality >= 1 && encodeQuality <= 7 ? (encodeQuality - 4) * 3 : 0; }

vpx_codec_err_t PrepareVpxConfig(const TeskVp9EncodeParam& record, IRovaVideoInfo* format, vpx_codec_enc_cfg_t* config,
                                 VpxInput* input) {
  const vpx_codec_err_t defaults = vpx_codec_enc_config_default(vpx_codec_vp9_cx(), config, 0);
  if (defaults != VPX_CODEC_OK) return defaults;
  // hardware_concurrency may answer 0 when the count is unknown; the lower bound turns that into
  // one thread.
  config->g_threads = std::clamp(std::thread::hardware_concurrency(), 1u, 16u);
  // Profile, bit depth, image format and converter FourCC must change together: VP9 profiles 0 and
  // 1 are 8-bit, 2 and 3 are deeper, and the odd ones carry chroma other than 4:2:0.
  switch (record.Profile) {
    case 11:
      config->g_profile = 1;
      config->g_bit_depth = VPX_BITS_8;
      input->imageFormat = VPX_IMG_FMT_I422;
      input->converterFourCC = RovaFourCC("I422");
      break;
    case 12:
      config->g_profile = 2;
      config->g_bit_depth = VPX_BITS_10;
      input->imageFormat = VPX_IMG_FMT_I42016;
      input->converterFourCC = RovaFourCC("X010");
      break;
    case 13:
      config->g_profile = 3;
      config->g_bit_depth = VPX_BITS_10;
      input->imageFormat = VPX_IMG_FMT_I42216;
      input->converterFourCC = RovaFourCC("X210");
      break;
    default:
      config->g_profile = 0;
      config->g_bit_depth = VPX_BITS_8;
      input->imageFormat = VPX_IMG_FMT_I420;
      input->converterFourCC = RovaFourCC("I420");
      break;
  }
  config->g_input_bit_depth = static_cast<unsigned int>(config->g_bit_depth);
  // A negative size becomes 0 here; cast directly, it would turn into a huge unsigned number.
  config->g_w = static_cast<unsigned int>(std::max(format->GetWidth(), 0));
  config->g_h = static_cast<unsigned int>(std::max(format->GetHeight(), 0));
  // The time base is the frame rate upside down: 30000/1001 frames a second gives ticks of
  // 1001/30000 s, so timestamps count frames.
  const UINT64 rate = format->GetFrameRate();
  config->g_timebase.num = static_cast<int>(RovaPairSecond(rate));
  config->g_timebase.den = static_cast<int>(RovaPairFirst(rate));
  // libvpx takes kilobits a second; the division drops the remainder, so 2500999 becomes 2500.
  const unsigned int kbps = static_cast<unsigned int>(record.Bitrate) / 1000;
  config->rc_target_bitrate = kbps;
  if (record.RateControlMode == 1) {
    config->rc_end_usage = VPX_VBR;
  } else if (record.RateControlMode == 2) {
    config->rc_end_usage = VPX_Q;
    // Equal bounds leave the rate control a single quantizer to choose.
    config->rc_min_quantizer = static_cast<unsigned int>(record.ConstantQP);
    config->rc_max_quantizer = static_cast<unsigned int>(record.ConstantQP);
  } else {
    config->rc_end_usage = VPX_CBR;
  }
  config->kf_mode = VPX_KF_DISABLED;
  // A GopNum of 30 gives a distance of 29; 0 means not set and gives 15.
  const unsigned int distance = record.GopNum ? static_cast<unsigned int>(record.GopNum - 1) : 15u;
  config->kf_min_dist = distance;
  config->kf_max_dist = distance;
  config->rc_buf_sz = 2 * kbps;
  config->rc_buf_initial_sz = config->rc_buf_sz / 4;
  config->rc_buf_optimal_sz = config->rc_buf_sz * 8 / 10;
  input->range = ConvertedRangeIsFull(format) ? VPX_CR_FULL_RANGE : VPX_CR_STUDIO_RANGE;
  input->colourSpace = ColourSpaceOf(format);
  return VPX_CODEC_OK;
}
