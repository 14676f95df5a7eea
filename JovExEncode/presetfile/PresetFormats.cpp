/*
 * Turns the identifiers of a preset file into a complete format description by searching two
 * constant tables. One table is keyed by the container alone, the other by the exact triple of
 * container, video and audio. LoadEncoderPresetFile tries the container first; only when that
 * finds nothing and the container occurs in the triple table does it read the two stream
 * identifiers and search again. The tables are compile-time constants and the lookups keep no
 * state, so loads on different threads can share them.
 */
#include "JovExEncode/presetfile/PresetFormats.h"
#include "RovaMediaFormat.h"

#include <algorithm>
#include <iterator>

namespace presetfile {
namespace {

using platform::MakeGuid;

// Container identifiers. The first seven occur only in kStreamRows and the last four only in
// kContainerRows. Keep the two sets apart: the loader asks FormatOfContainer first, so a container
// in both tables would never reach its stream rows.
constexpr GUID kMp4 = MakeGuid("FC80CC2D-66D0-44BC-9F2F-D6B9A243C4CB");
constexpr GUID kMpts = MakeGuid("E7575F84-974E-4309-939B-F2F648C1232E");
constexpr GUID kWindowsMedia = MakeGuid("66AF4FBA-FE44-40D4-B1C2-99895DB69F64");
constexpr GUID kHls = MakeGuid("206B0139-55EA-4915-BCC2-589A1BB4B468");
constexpr GUID kAvi = MakeGuid("92331658-BD68-423B-B611-5EF22E8F5BB2");
constexpr GUID kMxf = MakeGuid("566D723D-63E2-48AE-9C8F-FB26C798845A");
constexpr GUID kMov = MakeGuid("06176E5A-DDBB-4D28-BA1C-A066332F0C1F");
constexpr GUID kMp4Remux = MakeGuid("E9334E8A-7E67-4E7F-A65F-8AD55D74A8BC");
constexpr GUID kMptsPartialCopy = MakeGuid("0F1F6A7A-76BD-4C3D-800D-4AB957E2AA12");
constexpr GUID kDvdIso = MakeGuid("06DD8594-A8E0-4B34-91BC-24842389A4DC");
constexpr GUID kSmartRenderer = MakeGuid("3301F54A-9CC1-48AF-AB29-2ED062A5CE0B");

// Video identifiers. One may serve several containers: kAvc has a row under kMp4, kMpts and kHls,
// so it selects a format only together with its container.
constexpr GUID kAvc = MakeGuid("52A03F67-1C09-46A9-B256-6F78B7A6156C");
constexpr GUID kHevc = MakeGuid("78B9E8E4-D231-4582-8E52-86FC2E78CEC0");
constexpr GUID kM2v = MakeGuid("31A161A4-7B6F-44BE-A0B3-94FFC9B53645");
constexpr GUID kWmv = MakeGuid("2B669A6D-6AF5-49ED-87C9-251107445E16");
constexpr GUID kVfwDv = MakeGuid("06829B66-5E8D-4ED9-8F8F-0589E9D04D77");
constexpr GUID kVfwHq = MakeGuid("917C0AF2-2B33-4588-A808-9D17CF4BFE68");
constexpr GUID kVfwHqx = MakeGuid("EB549378-5175-4332-ABF5-EE0428272572");
constexpr GUID kVfwLossless = MakeGuid("8F30451C-757B-42A5-AB82-4A9176A51B25");
constexpr GUID kProResFirst = MakeGuid("B055C4E9-EA29-4C6E-82E1-C646BC5CE954");
constexpr GUID kProResSecond = MakeGuid("18124BD2-FE7C-4177-90A5-406640884078");

constexpr GUID kAac = MakeGuid("BD11E70F-A178-4D46-8CA3-569A221925FC");
constexpr GUID kWma = MakeGuid("DECA5CA8-6EF3-4DD3-84A9-E9913F0BA236");
constexpr GUID kPcm = MakeGuid("1CAD72F1-586F-421C-ACA7-585A963037D4");

// Codes for rows in which the table fixes no codec. A group can still be read then: the kDvdIso
// row carries kNoAudio, and its codec field is filled from the audio element's "profile".
constexpr INT kNoVideo = RovaVideo_Unknown;
constexpr INT kNoAudio = RovaAudio_Unknown;
constexpr INT kPcmCode = RovaAudio_Pcm;
constexpr INT kAacCode = RovaAudio_Aac;
constexpr INT kMp4Code = RovaContainer_Mp4;
constexpr INT kMptsCode = RovaContainer_MpegTs;

// One accepted triple and what it selects. A container has as many rows as it has accepted stream
// pairs.
struct StreamRow {
  GUID container;
  GUID video;
  GUID audio;
  PresetFormat format;
};

// The initialisers follow the field order of PresetFormat. The video code and the variant are
// neighbouring INTs, so swapping them would still compile. The variant separates rows that share a
// table and a group: the four Vfw rows use 0 to 3, the two ProRes rows 0 and 1. The triples are
// distinct, so the order of the rows does not affect the result.
constexpr StreamRow kStreamRows[] = {
    {kMp4,
     kAvc,
     kAac,
     {TeskEncoderTable_AvcAacMp4, VideoGroup::Avc, RovaVideo_H264, 0, AudioGroup::Aac, kAacCode, ContainerGroup::Mp4,
      kMp4Code, L".mp4"}},
    {kMpts,
     kAvc,
     kAac,
     {TeskEncoderTable_AvcAacMpts, VideoGroup::Avc, RovaVideo_H264, 0, AudioGroup::Aac, kAacCode, ContainerGroup::Mpts,
      kMptsCode, L".m2ts"}},
    {kMpts,
     kM2v,
     kAac,
     {TeskEncoderTable_M2vAacMpts, VideoGroup::M2v, RovaVideo_Mpeg, 0, AudioGroup::Aac, kAacCode, ContainerGroup::Mpts,
      kMptsCode, L".m2ts"}},
    {kWindowsMedia,
     kWmv,
     kWma,
     {TeskEncoderTable_Wmv, VideoGroup::Wmv, RovaVideo_WindowsMedia, 0, AudioGroup::Wma, RovaAudio_WindowsMedia,
      ContainerGroup::FileExtOnly, RovaContainer_WindowsMedia, L".wmv"}},
    {kAvi,
     kVfwDv,
     kPcm,
     {TeskEncoderTable_VfwPcmAvi, VideoGroup::Vfw, RovaVideo_GrassValleyDv, 0, AudioGroup::Pcm, kPcmCode,
      ContainerGroup::FileExtOnly, RovaContainer_Avi, L".avi"}},
    {kAvi,
     kVfwHq,
     kPcm,
     {TeskEncoderTable_VfwPcmAvi, VideoGroup::Vfw, RovaVideo_GrassValleyHq, 1, AudioGroup::Pcm, kPcmCode,
      ContainerGroup::FileExtOnly, RovaContainer_Avi, L".avi"}},
    {kAvi,
     kVfwHqx,
     kPcm,
     {TeskEncoderTable_VfwPcmAvi, VideoGroup::Vfw, RovaVideo_GrassValleyHqx, 2, AudioGroup::Pcm, kPcmCode,
      ContainerGroup::FileExtOnly, RovaContainer_Avi, L".avi"}},
    {kAvi,
     kVfwLossless,
     kPcm,
     {TeskEncoderTable_VfwPcmAvi, VideoGroup::Vfw, RovaVideo_GrassValleyLossless, 3, AudioGroup::Pcm, kPcmCode,
      ContainerGroup::FileExtOnly, RovaContainer_Avi, L".avi"}},
    {kMp4,
     kHevc,
     kAac,
     {TeskEncoderTable_HevcAacMp4, VideoGroup::Hevc, RovaVideo_Hevc, 0, AudioGroup::Aac, kAacCode, ContainerGroup::Mp4,
      kMp4Code, L".mp4"}},
    {kMpts,
     kHevc,
     kAac,
     {TeskEncoderTable_HevcAacMpts, VideoGroup::Hevc, RovaVideo_Hevc, 0, AudioGroup::Aac, kAacCode,
      ContainerGroup::Mpts, kMptsCode, L".m2ts"}},
    {kMxf,
     kM2v,
     kPcm,
     {TeskEncoderTable_MxfMov, VideoGroup::M2v, RovaVideo_Mpeg, 0, AudioGroup::Pcm, kPcmCode,
      ContainerGroup::FileExtOnly, RovaContainer_Mxf, L".mxf"}},
    {kMov,
     kProResFirst,
     kPcm,
     {TeskEncoderTable_MxfMov, VideoGroup::ProRes, RovaVideo_ProRes2, 0, AudioGroup::Pcm, kPcmCode,
      ContainerGroup::FileExtOnly, RovaContainer_Mov, L".mov"}},
    {kMov,
     kProResSecond,
     kPcm,
     {TeskEncoderTable_MxfMov, VideoGroup::ProRes, RovaVideo_ProRes5, 1, AudioGroup::Pcm, kPcmCode,
      ContainerGroup::FileExtOnly, RovaContainer_Mov, L".mov"}},
    {kHls,
     kAvc,
     kAac,
     {TeskEncoderTable_Hls, VideoGroup::Avc, RovaVideo_H264, 0, AudioGroup::Aac, kAacCode, ContainerGroup::Hls,
      RovaContainer_M3u8, L".m3u8"}},
};

// A format that its container settles alone; the loader reads no video or audio identifier for it.
struct ContainerRow {
  GUID container;
  PresetFormat format;
};

// With VideoGroup::None or AudioGroup::None the row asks for no settings from that element.
// OptionalAac is a group of its own, apart from the Aac that the stream rows use.
constexpr ContainerRow kContainerRows[] = {
    {kMp4Remux,
     {TeskEncoderTable_Mp4Remux, VideoGroup::None, kNoVideo, 0, AudioGroup::OptionalAac, kNoAudio, ContainerGroup::Mp4,
      kMp4Code, L".mp4"}},
    {kMptsPartialCopy,
     {TeskEncoderTable_MptsPartialCopy, VideoGroup::None, kNoVideo, 0, AudioGroup::OptionalAac, kNoAudio,
      ContainerGroup::Mpts, kMptsCode, L".m2ts"}},
    {kDvdIso,
     {TeskEncoderTable_DvdIso, VideoGroup::DvdIso, RovaVideo_Mpeg, 0, AudioGroup::DvdIso, kNoAudio,
      ContainerGroup::DvdIso, RovaContainer_DvdIso, L".iso"}},
    {kSmartRenderer,
     {TeskEncoderTable_SmartRenderer, VideoGroup::None, kNoVideo, 0, AudioGroup::None, kNoAudio, ContainerGroup::Mpts,
      kMptsCode, L".m2ts"}},
};

}  // namespace

// Derived from kStreamRows, so a container added there is recognised without a second list to
// maintain. For a container in neither table this is false, and the loader reports an unknown
// format without reading "video" or "audio".
bool NeedsStreamIdentifiers(const GUID& container) {
  return std::any_of(std::begin(kStreamRows), std::end(kStreamRows),
                     [&](const StreamRow& row) { return row.container == container; });
}

// Returns a copy of the row's format. Its extension pointer stays valid because it points at a
// string literal.
std::optional<PresetFormat> FormatOfContainer(const GUID& container) {
  for (const auto& row : kContainerRows)
    if (row.container == container) return row.format;
  // Not yet a failure for the caller: kMp4 ends here too and is then decided by its streams.
  return std::nullopt;
}

// Compares all three identifiers, with no fallback to a near match. kMxf with kM2v and kPcm gives
// the ".mxf" format; kMxf with kAvc and kPcm matches no row.
std::optional<PresetFormat> FormatOfStreams(const GUID& container, const GUID& video, const GUID& audio) {
  for (const auto& row : kStreamRows)
    if (row.container == container && row.video == video && row.audio == audio) return row.format;
  // The container is known but the combination is not; the loader turns this into a warning and
  // E_FAIL.
  return std::nullopt;
}

}  // namespace presetfile
