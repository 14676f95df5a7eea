#pragma once
// The encode engine server, TeskEncEngine.so: one class,
// CLSID_TeskEncoderEngine, whose factory makes one composite encoder per
// request. The interface asked for decides the output format (IUnknown
// gives the HEVC + AAC in MP4 composite). A composite takes, in this order,
// a logger, the video format with its settings, the audio format with its
// settings, the output path with the container settings, and then hands out
// the encode operator of the job from PrepareEncode. Records are read during
// the call; the hardware back ends write UsedEncodeDevice into the video
// record they are given. The Windows Media composite is TeskWmvEncoder.h.
// Threads: a composite is called from one thread before encoding starts.

#include "RovaAudio.h"
#include "RovaVideoInfo.h"
#include "TeskEncOperator.h"
#include "TeskEncodeParam.h"
#include "TeskLogger.h"
#include "TeskWmvEncoder.h"

inline constexpr CLSID CLSID_TeskEncoderEngine = platform::MakeGuid("90ECD3C3-6156-496E-96A8-9D66D0AC1F19");

// A composite of a video back end, an audio encoder and a multiplexer.
template <typename VideoRecord, typename AudioRecord, typename ContainerRecord>
struct ITeskVideoAudioComposite : IUnknown {
  [[nodiscard]] virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetVideoEncodeParam(IRovaVideoInfo* format, VideoRecord* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioEncodeParam(IRovaAudioInfo* format, const AudioRecord* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetContainerParam(const wchar_t* path, INT overwrite,
                                                  const ContainerRecord* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT PrepareEncode(ITeskEncOpeartor** out) noexcept = 0;

 protected:
  ~ITeskVideoAudioComposite() = default;
};

// The same with PCM audio, which takes no settings record.
template <typename VideoRecord, typename ContainerRecord>
struct ITeskVideoPcmComposite : IUnknown {
  [[nodiscard]] virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetVideoEncodeParam(IRovaVideoInfo* format, VideoRecord* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioEncodeParam(IRovaAudioInfo* format) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetContainerParam(const wchar_t* path, INT overwrite,
                                                  const ContainerRecord* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT PrepareEncode(ITeskEncOpeartor** out) noexcept = 0;

 protected:
  ~ITeskVideoPcmComposite() = default;
};

struct ITeskHevcAacMp4Encoder
    : ITeskVideoAudioComposite<TeskHevcEncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam> {};
PLATFORM_INTERFACE_ID(ITeskHevcAacMp4Encoder, "1B1C3963-01A2-47BB-8D21-2354C6C700A7");

struct ITeskHevcAacMptsEncoder
    : ITeskVideoAudioComposite<TeskHevcEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam> {};
PLATFORM_INTERFACE_ID(ITeskHevcAacMptsEncoder, "8DCCA449-AE04-4BE9-9994-D31575128F4B");

struct ITeskAvcAacMp4Encoder : ITeskVideoAudioComposite<TeskAvcEncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam> {
};
PLATFORM_INTERFACE_ID(ITeskAvcAacMp4Encoder, "41D9A18B-334F-4E01-BBDF-8B859D3F847D");

struct ITeskAvcAacMptsEncoder
    : ITeskVideoAudioComposite<TeskAvcEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam> {};
PLATFORM_INTERFACE_ID(ITeskAvcAacMptsEncoder, "BDBBC432-D3C9-4DDA-B49B-952BC1A57AE1");

struct ITeskAv1AacMp4Encoder : ITeskVideoAudioComposite<TeskAv1EncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam> {
};
PLATFORM_INTERFACE_ID(ITeskAv1AacMp4Encoder, "44DC74E0-265E-464B-BDAB-906838C93A2F");

struct ITeskM2vAacMptsEncoder
    : ITeskVideoAudioComposite<TeskM2vEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam> {};
PLATFORM_INTERFACE_ID(ITeskM2vAacMptsEncoder, "51DB35D6-554E-4E78-AC3C-64D303A6B752");

struct ITeskM2vMpaM2psEncoder
    : ITeskVideoAudioComposite<TeskM2vEncodeParam, TeskMpaEncodeParam, TeskM2psContainerParam> {};
PLATFORM_INTERFACE_ID(ITeskM2vMpaM2psEncoder, "69D88D14-6DAF-42C5-B969-90F0F2FCD8D2");

struct ITeskVp9OpusWebmEncoder
    : ITeskVideoAudioComposite<TeskVp9EncodeParam, TeskOpusEncodeParam, TeskWebmContainerParam> {};
PLATFORM_INTERFACE_ID(ITeskVp9OpusWebmEncoder, "CBCB28F2-04D6-41A7-B2A1-C9324CD58582");

// Both AVI composites take their container settings in the Windows Media layout.
struct ITeskMJpegPcmAviEncoder : ITeskVideoPcmComposite<TeskMJpegEncodeParam, TeskWmvContainerParam> {};
PLATFORM_INTERFACE_ID(ITeskMJpegPcmAviEncoder, "AD17889C-F2E0-4672-96C1-1D0DE4E6B9B3");

struct ITeskVfwPcmAviEncoder : ITeskVideoPcmComposite<TeskVfwEncodeParam, TeskWmvContainerParam> {};
PLATFORM_INTERFACE_ID(ITeskVfwPcmAviEncoder, "F897DD65-26BD-4B15-A235-A2132816B593");

struct ITeskAacM4aEncoder : IUnknown {
  [[nodiscard]] virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioEncodeParam(IRovaAudioInfo* format,
                                                    const TeskAacEncodeParam* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetContainerParam(const wchar_t* path, INT overwrite,
                                                  const TeskMp4ContainerParam* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT PrepareEncode(ITeskEncOpeartor** out) noexcept = 0;

 protected:
  ~ITeskAacM4aEncoder() = default;
};
PLATFORM_INTERFACE_ID(ITeskAacM4aEncoder, "A60BA761-8F93-4C29-896F-D291EC6AF52A");

struct ITeskPcmWaveEncoder : IUnknown {
  [[nodiscard]] virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetAudioEncodeParam(IRovaAudioInfo* format) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetContainerParam(const wchar_t* path, INT overwrite,
                                                  const TeskWaveContainerParam* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT PrepareEncode(ITeskEncOpeartor** out) noexcept = 0;

 protected:
  ~ITeskPcmWaveEncoder() = default;
};
PLATFORM_INTERFACE_ID(ITeskPcmWaveEncoder, "EFCDCE75-65DE-44DE-83ED-63DE8DAD577F");

// One still file per frame, named by the output path with the frame's
// number in eight digits before its extension ("shot.png" gives
// "shot00000000.png", ...); an extension with an asterisk takes the
// codec's own. No audio.
struct ITeskSequenceStillEncoder : IUnknown {
  [[nodiscard]] virtual HRESULT SetLogger(ITeskLogger* logger) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetVideoEncodeParam(IRovaVideoInfo* format,
                                                    const TeskStillEncodeParam* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT SetContainerParam(const wchar_t* path, INT overwrite,
                                                  const TeskStillContainerParam* param) noexcept = 0;
  [[nodiscard]] virtual HRESULT PrepareEncode(ITeskEncOpeartor** out) noexcept = 0;

 protected:
  ~ITeskSequenceStillEncoder() = default;
};
PLATFORM_INTERFACE_ID(ITeskSequenceStillEncoder, "6688A25E-4D32-47D1-BA7D-2841499FC266");
