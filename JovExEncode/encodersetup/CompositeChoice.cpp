/*
 * Maps a preset's video, audio and container codes to one composite encoder by scanning a constant
 * table from the top. The video code is matched by family through Matches, the container by
 * equality, and the audio by equality unless it is switched off. The functions keep no state, so
 * they can be called in any order.
 */
#include "JovExEncode/encodersetup/CompositeChoice.h"

#include <array>

#include "RovaFileReader.h"

namespace {

enum class VideoMatch { Mpeg2, H264, WindowsMedia, MotionJpeg, Hevc, VideoForWindows, NoVideo };

struct Row {
  VideoMatch video;
  UINT audio;
  UINT container;
  EncodeComposite composite;
};

// No two rows share both video family and container, so a preset with audio off still finds a
// single row: H264 with RovaContainer_MpegTs passes over the Mp4 row and gives AvcAacMpts.
constexpr std::array kRows{
    Row{VideoMatch::Mpeg2, RovaAudio_Aac, RovaContainer_MpegTs, EncodeComposite::M2vAacMpts},
    Row{VideoMatch::Mpeg2, RovaAudio_Mpeg, RovaContainer_MpegPs, EncodeComposite::M2vMpaM2ps},
    Row{VideoMatch::H264, RovaAudio_Aac, RovaContainer_Mp4, EncodeComposite::AvcAacMp4},
    Row{VideoMatch::H264, RovaAudio_Aac, RovaContainer_MpegTs, EncodeComposite::AvcAacMpts},
    Row{VideoMatch::WindowsMedia, RovaAudio_WindowsMedia, RovaContainer_WindowsMedia, EncodeComposite::Wmv},
    Row{VideoMatch::MotionJpeg, RovaAudio_Pcm, RovaContainer_Avi, EncodeComposite::MJpegPcmAvi},
    Row{VideoMatch::Hevc, RovaAudio_Aac, RovaContainer_Mp4, EncodeComposite::HevcAacMp4},
    Row{VideoMatch::Hevc, RovaAudio_Aac, RovaContainer_MpegTs, EncodeComposite::HevcAacMpts},
    Row{VideoMatch::VideoForWindows, RovaAudio_Pcm, RovaContainer_Avi, EncodeComposite::VfwPcmAvi},
    Row{VideoMatch::NoVideo, RovaAudio_Aac, RovaContainer_Mp4, EncodeComposite::AacM4a},
    Row{VideoMatch::NoVideo, RovaAudio_Pcm, RovaContainer_Wave, EncodeComposite::PcmWave},
};

bool Matches(VideoMatch match, UINT video) {
  switch (match) {
    case VideoMatch::Mpeg2:
      return video == RovaVideo_Mpeg;
    case VideoMatch::H264:
      return video == RovaVideo_H264;
    case VideoMatch::WindowsMedia:
      return video == RovaVideo_WindowsMedia;
    case VideoMatch::MotionJpeg:
      return video == RovaVideo_MotionJpeg;
    case VideoMatch::Hevc:
      return video == RovaVideo_Hevc;
    case VideoMatch::VideoForWindows:
      // The test is a range, so a code added between these two joins the family without an edit
      // here; Hqx is tested apart.
      return (video >= RovaVideo_GrassValleyDv && video <= RovaVideo_GrassValleyLossless) ||
             video == RovaVideo_GrassValleyHqx;
    case VideoMatch::NoVideo:
      return IsNoVideoCode(video);
  }
  return false;
}

}  // namespace

bool IsNoVideoCode(UINT video) { return video == RovaVideo_Unknown || video == RovaVideo_None; }

// Both codes count as no audio here, but ChooseComposite lets only RovaAudio_None stand for any
// row's audio.
bool IsNoAudioCode(UINT audio) { return audio == RovaAudio_Unknown || audio == RovaAudio_None; }

EncodeComposite ChooseComposite(UINT video, UINT audio, UINT container) {
  for (const Row& row : kRows)
    if (Matches(row.video, video) && (audio == row.audio || audio == RovaAudio_None) && container == row.container)
      return row.composite;
  return EncodeComposite::None;
}
