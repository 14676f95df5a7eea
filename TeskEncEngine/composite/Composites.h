/*
 * Binds each output format to its records, its choice functions and its interface. An alias in
 * recipes holds the first two, and a final class joins the alias to the interface through the
 * shape that has the matching parameter calls. The classes add nothing of their own but the
 * inherited constructor, so their behaviour comes from CComposite and the recipe. A new format
 * needs an alias and a class of the fitting shape.
 */
#pragma once
// The composite encoders of the server, one per output format, each over
// a copy of the parts table it was made with (EngineEncodeParts() in the
// server).

#include "TeskEncEngine.h"
#include "TeskEncEngine/composite/CComposite.h"
#include "TeskEncEngine/composite/CompositeRecipes.h"

namespace recipes {
using HevcAacMp4 = Recipe<TeskHevcEncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam, Hevc, Aac, Mp4>;
using HevcAacMpts = Recipe<TeskHevcEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam, Hevc, Aac, Mpts>;
using AvcAacMp4 = Recipe<TeskAvcEncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam, Avc, Aac, AvcMp4>;
using AvcAacMpts = Recipe<TeskAvcEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam, Avc, Aac, Mpts>;
using Av1AacMp4 = Recipe<TeskAv1EncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam, Av1, Aac, Mp4>;
using M2vAacMpts = Recipe<TeskM2vEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam, M2v, Aac, Mpts>;
using M2vMpaM2ps = Recipe<TeskM2vEncodeParam, TeskMpaEncodeParam, TeskM2psContainerParam, M2v, Mpa, M2ps>;
using Vp9OpusWebm = Recipe<TeskVp9EncodeParam, TeskOpusEncodeParam, TeskWebmContainerParam, Vp9, Opus, Webm>;
using MJpegPcmAvi = Recipe<TeskMJpegEncodeParam, void, TeskWmvContainerParam, MJpeg, PcmAudio, MJpegAvi>;
using VfwPcmAvi = Recipe<TeskVfwEncodeParam, void, TeskWmvContainerParam, Vfw, PcmAudio, Avi>;
using AacM4a = Recipe<void, TeskAacEncodeParam, TeskMp4ContainerParam, nullptr, Aac, Mp4>;
using PcmWave = Recipe<void, void, TeskWaveContainerParam, nullptr, PcmAudio, Wave>;
}  // namespace recipes

// The recipe's records must be the types in the interface's signatures; otherwise the overrides of
// the shape match nothing and the build stops.
class CHevcAacMp4Encoder final : public CVideoAudioComposite<ITeskHevcAacMp4Encoder, recipes::HevcAacMp4> {
 public:
  using CVideoAudioComposite::CVideoAudioComposite;
};

class CHevcAacMptsEncoder final : public CVideoAudioComposite<ITeskHevcAacMptsEncoder, recipes::HevcAacMpts> {
 public:
  using CVideoAudioComposite::CVideoAudioComposite;
};

// Its recipe uses AvcMp4 where the other MP4 recipes use Mp4, so MultiplexerType has an effect in
// this composite only.
class CAvcAacMp4Encoder final : public CVideoAudioComposite<ITeskAvcAacMp4Encoder, recipes::AvcAacMp4> {
 public:
  using CVideoAudioComposite::CVideoAudioComposite;
};

class CAvcAacMptsEncoder final : public CVideoAudioComposite<ITeskAvcAacMptsEncoder, recipes::AvcAacMpts> {
 public:
  using CVideoAudioComposite::CVideoAudioComposite;
};

// With EncodeDevice 0 or 3 the choice is empty and SetVideoEncodeParam() answers E_FAIL.
class CAv1AacMp4Encoder final : public CVideoAudioComposite<ITeskAv1AacMp4Encoder, recipes::Av1AacMp4> {
 public:
  using CVideoAudioComposite::CVideoAudioComposite;
};

class CM2vAacMptsEncoder final : public CVideoAudioComposite<ITeskM2vAacMptsEncoder, recipes::M2vAacMpts> {
 public:
  using CVideoAudioComposite::CVideoAudioComposite;
};

// Shares the video choice with CM2vAacMptsEncoder; only the audio and the container differ.
class CM2vMpaM2psEncoder final : public CVideoAudioComposite<ITeskM2vMpaM2psEncoder, recipes::M2vMpaM2ps> {
 public:
  using CVideoAudioComposite::CVideoAudioComposite;
};

class CVp9OpusWebmEncoder final : public CVideoAudioComposite<ITeskVp9OpusWebmEncoder, recipes::Vp9OpusWebm> {
 public:
  using CVideoAudioComposite::CVideoAudioComposite;
};

class CMJpegPcmAviEncoder final : public CVideoPcmComposite<ITeskMJpegPcmAviEncoder, recipes::MJpegPcmAvi> {
 public:
  using CVideoPcmComposite::CVideoPcmComposite;
};

// Uses the same container record as CMJpegPcmAviEncoder, but its recipe picks the CAviMultiplexer
// factory.
class CVfwPcmAviEncoder final : public CVideoPcmComposite<ITeskVfwPcmAviEncoder, recipes::VfwPcmAvi> {
 public:
  using CVideoPcmComposite::CVideoPcmComposite;
};

// The video choice is nullptr, so the multiplexer is opened with a null video encoder.
class CAacM4aEncoder final : public CAudioComposite<ITeskAacM4aEncoder, recipes::AacM4a> {
 public:
  using CAudioComposite::CAudioComposite;
};

// Has no codec record at all, yet both SetAudioEncodeParam() and SetContainerParam() must succeed
// before PrepareEncode(), which otherwise answers TESK_E_INVALID_PARAMETER.
class CPcmWaveEncoder final : public CPcmComposite<ITeskPcmWaveEncoder, recipes::PcmWave> {
 public:
  using CPcmComposite::CPcmComposite;
};
