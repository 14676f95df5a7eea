#pragma once
// The parts a composite encoder is made of, by class name: the video back
// ends, the audio encoders and the multiplexers, each its CreateInstance.
// The server makes its composites over EngineEncodeParts(); tests make
// them over a table of their own. A part whose device or library this
// machine lacks answers as the machine does: no Quick Sync session, no
// NVENC, no AMF runtime, or no installed compressor.

#include "RovaAudio.h"
#include "RovaVideoInfo.h"
#include "TeskAudioEncoder.h"
#include "TeskEncodeParam.h"
#include "TeskLogger.h"
#include "TeskMultiplexer.h"
#include "TeskVideoEncoder.h"

// A back end writes UsedEncodeDevice into the record it is given.
template <typename Record>
using VideoBackEndFactory = HRESULT (*)(ITeskVideoEncoder** out, ITeskLogger* logger, IRovaVideoInfo* format,
                                        Record* param);
template <typename Record>
using AudioEncoderFactory = HRESULT (*)(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format,
                                        const Record* param);
using PcmEncoderFactory = HRESULT (*)(ITeskAudioEncoder** out, ITeskLogger* logger, IRovaAudioInfo* format);
template <typename Record>
using MultiplexerFactory = HRESULT (*)(ITeskMultiplexer** out, ITeskLogger* logger, const wchar_t* path, INT overwrite,
                                       const Record* param);

struct VideoBackEnds {
  VideoBackEndFactory<TeskAvcEncodeParam> CQSVAvcEncoder;
  VideoBackEndFactory<TeskAvcEncodeParam> CNvEncAvcEncoder;
  VideoBackEndFactory<TeskAvcEncodeParam> CVCEAvcEncoder;
  VideoBackEndFactory<TeskHevcEncodeParam> CQSVHevcEncoder;
  VideoBackEndFactory<TeskHevcEncodeParam> CNvEncHevcEncoder;
  VideoBackEndFactory<TeskHevcEncodeParam> CVCEHevcEncoder;
  VideoBackEndFactory<TeskAv1EncodeParam> CQSVAv1Encoder;
  VideoBackEndFactory<TeskAv1EncodeParam> CNvEncAv1Encoder;
  VideoBackEndFactory<TeskM2vEncodeParam> CQSVM2vEncoder;
  VideoBackEndFactory<TeskVp9EncodeParam> CQSVVp9Encoder;
  VideoBackEndFactory<TeskVp9EncodeParam> CVpxEncoder;
  VideoBackEndFactory<TeskMJpegEncodeParam> CQSVMJpegEncoder;
  VideoBackEndFactory<TeskVfwEncodeParam> CVfwEncoder;
};

struct AudioEncoders {
  AudioEncoderFactory<TeskAacEncodeParam> CMcAacEncoder;
  AudioEncoderFactory<TeskMpaEncodeParam> CMFTMpaEncoder;
  AudioEncoderFactory<TeskOpusEncodeParam> COpusEncoder;
  PcmEncoderFactory CPcmEncoder;
};

struct Multiplexers {
  MultiplexerFactory<TeskMp4ContainerParam> CMcMp4Multiplexer;
  MultiplexerFactory<TeskMp4ContainerParam> CPaxMp4Multiplexer;
  MultiplexerFactory<TeskMptsContainerParam> CMcMptsMultiplexer;
  MultiplexerFactory<TeskM2psContainerParam> CMcM2psMultiplexer;
  MultiplexerFactory<TeskWebmContainerParam> CWebmMultiplexer;
  MultiplexerFactory<TeskWmvContainerParam> CMJpegAviMultiplexer;
  MultiplexerFactory<TeskWmvContainerParam> CAviMultiplexer;
  MultiplexerFactory<TeskWaveContainerParam> CWaveMultiplexer;
};

struct EncodeParts {
  VideoBackEnds video;
  AudioEncoders audio;
  Multiplexers multiplexers;
};

// The parts of this build, for the server's composites.
const EncodeParts& EngineEncodeParts();
