/*
 * Maps the records of a format to the parts that encode and write it. A choice function takes the
 * table of factories, and for video and containers the record as well, and returns one factory
 * with its log name. Recipe ties three such functions to their record types, so CComposite finds
 * all of them through one template argument. Nothing is created here; CompositeParts runs the
 * chosen factory.
 */
#pragma once
// What each composite encoder is made of: its records, its video back end
// by the record's EncodeDevice (0 software, 1 Quick Sync, 2 NVENC, 3 AMF; a
// part without a factory is a device the format refuses), its audio encoder
// and its multiplexer. The names are those the failure lines give.

#include "TeskEncEngine/composite/CompositeParts.h"

namespace recipes {

template <typename Record>
using Video = CompositePart<VideoBackEndFactory<Record>>;
template <typename Record>
using Audio = CompositePart<AudioEncoderFactory<Record>>;
using Pcm = CompositePart<PcmEncoderFactory>;
template <typename Record>
using Multiplexer = CompositePart<MultiplexerFactory<Record>>;

// Device 0 has no case of its own, so it is refused like an unknown value.
inline Video<TeskHevcEncodeParam> Hevc(const VideoBackEnds& v, const TeskHevcEncodeParam& p) {
  switch (p.EncodeDevice) {
    case 1:
      return {v.CQSVHevcEncoder, L"CQSVHevcEncoder"};
    case 2:
      return {v.CNvEncHevcEncoder, L"CNvEncHevcEncoder"};
    case 3:
      return {v.CVCEHevcEncoder, L"CVCEHevcEncoder"};
    default:
      return {};
  }
}
// Refuses no device: 0, 1 and unknown values all end at Quick Sync, so 0 does not mean a software
// encoder here.
inline Video<TeskAvcEncodeParam> Avc(const VideoBackEnds& v, const TeskAvcEncodeParam& p) {
  switch (p.EncodeDevice) {
    case 2:
      return {v.CNvEncAvcEncoder, L"CNvEncAvcEncoder"};
    case 3:
      return {v.CVCEAvcEncoder, L"CVCEAvcEncoder"};
    default:
      return {v.CQSVAvcEncoder, L"CQSVAvcEncoder"};
  }
}
// Takes devices 1 and 2 only; 0 and 3 give an empty part.
inline Video<TeskAv1EncodeParam> Av1(const VideoBackEnds& v, const TeskAv1EncodeParam& p) {
  switch (p.EncodeDevice) {
    case 1:
      return {v.CQSVAv1Encoder, L"CQSVAv1Encoder"};
    case 2:
      return {v.CNvEncAv1Encoder, L"CNvEncAv1Encoder"};
    default:
      return {};
  }
}
// The record plays no part in the choice, but the parameter must stay, since CComposite::Video()
// calls each choice with the same two arguments.
inline Video<TeskM2vEncodeParam> M2v(const VideoBackEnds& v, const TeskM2vEncodeParam&) {
  return {v.CQSVM2vEncoder, L"CQSVM2vEncoder"};
}
// Each device other than 0 goes to Quick Sync, so 2 and 3 are not refused.
inline Video<TeskVp9EncodeParam> Vp9(const VideoBackEnds& v, const TeskVp9EncodeParam& p) {
  if (p.EncodeDevice == 0) return {v.CVpxEncoder, L"CVpxEncoder"};
  return {v.CQSVVp9Encoder, L"CQSVVp9Encoder"};
}
inline Video<TeskMJpegEncodeParam> MJpeg(const VideoBackEnds& v, const TeskMJpegEncodeParam&) {
  return {v.CQSVMJpegEncoder, L"CQSVMJpegEncoder"};
}
// The log name differs from the table entry, so a failure line has to be searched for by the text
// given here.
inline Video<TeskVfwEncodeParam> Vfw(const VideoBackEnds& v, const TeskVfwEncodeParam&) {
  return {v.CVfwEncoder, L"CCanopusEncoder"};
}

// The audio choices take no record, and CComposite calls them with the table alone. Here too the
// log name is not that of the table entry.
inline Audio<TeskAacEncodeParam> Aac(const AudioEncoders& a) { return {a.CMcAacEncoder, L"CPaxAacEncoder"}; }
inline Audio<TeskMpaEncodeParam> Mpa(const AudioEncoders& a) { return {a.CMFTMpaEncoder, L"CMFTMpaEncoder"}; }
inline Audio<TeskOpusEncodeParam> Opus(const AudioEncoders& a) { return {a.COpusEncoder, L"COpusEncoder"}; }
inline Pcm PcmAudio(const AudioEncoders& a) { return {a.CPcmEncoder, L"CPcmEncoder"}; }

// Only the H.264 composite writes MP4 through the multiplexer library, and
// only when the record asks for it.
inline Multiplexer<TeskMp4ContainerParam> Mp4(const Multiplexers& m, const TeskMp4ContainerParam&) {
  return {m.CMcMp4Multiplexer, L"CMp4Multiplexer"};
}
// Only the value 1 picks the other factory; 0, 2 and the rest fall back to Mp4(). Both parts carry
// the same log name, so a failure line does not show which one was tried.
inline Multiplexer<TeskMp4ContainerParam> AvcMp4(const Multiplexers& m, const TeskMp4ContainerParam& p) {
  if (p.MultiplexerType == 1) return {m.CPaxMp4Multiplexer, L"CMp4Multiplexer"};
  return Mp4(m, p);
}
inline Multiplexer<TeskMptsContainerParam> Mpts(const Multiplexers& m, const TeskMptsContainerParam&) {
  return {m.CMcMptsMultiplexer, L"CMptsMultiplexer"};
}
inline Multiplexer<TeskM2psContainerParam> M2ps(const Multiplexers& m, const TeskM2psContainerParam&) {
  return {m.CMcM2psMultiplexer, L"CM2psMultiplexer"};
}
inline Multiplexer<TeskWebmContainerParam> Webm(const Multiplexers& m, const TeskWebmContainerParam&) {
  return {m.CWebmMultiplexer, L"CWebmMultiplexer"};
}
inline Multiplexer<TeskWmvContainerParam> MJpegAvi(const Multiplexers& m, const TeskWmvContainerParam&) {
  return {m.CMJpegAviMultiplexer, L"CMJpegAviMultiplexer"};
}
inline Multiplexer<TeskWmvContainerParam> Avi(const Multiplexers& m, const TeskWmvContainerParam&) {
  return {m.CAviMultiplexer, L"CAviMultiplexer"};
}
inline Multiplexer<TeskWaveContainerParam> Wave(const Multiplexers& m, const TeskWaveContainerParam&) {
  return {m.CWaveMultiplexer, L"CWaveMultiplexer"};
}

// A recipe: the records, and the three choices.
template <typename V, typename A, typename C, auto ChooseVideo, auto ChooseAudio, auto ChooseMultiplexer>
struct Recipe {
  using VideoRecord = V;
  using AudioRecord = A;
  using ContainerRecord = C;
  // A function pointer, or nullptr where the format has no such part. A nullptr does no harm while
  // the shape never calls CComposite::Video(), whose body is then not compiled.
  static constexpr auto Video = ChooseVideo;
  static constexpr auto Audio = ChooseAudio;
  static constexpr auto Multiplexer = ChooseMultiplexer;
};

}  // namespace recipes
