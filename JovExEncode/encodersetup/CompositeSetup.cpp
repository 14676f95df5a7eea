/*
 * Turns a chosen composite into an encode operator ready to be fed. PrepareComposite maps the enum
 * value to a Row whose template arguments fix the encoder interface and record types, and the
 * shared Prepare template makes the same sequence of engine calls for each of them. The records
 * arrive as untyped pointers, so the casts hold only if the preset's records belong to the chosen
 * composite. A failing engine call ends the set-up at once, and the split limits reach the
 * destination only after the operator exists.
 */
#include "JovExEncode/encodersetup/CompositeSetup.h"

#include <algorithm>
#include <limits>
#include <type_traits>

#include "TeskEncEngine.h"
#include "TeskEncodeResult.h"
#include "TeskWmvEncoder.h"

namespace {

// When the engine's answer about the device it opened earns the warning.
enum class HardwareWarning { Never, AnyDeviceUnopened, QuickSyncUnopened };

// Encoder, Video, Audio and Container matter only at compile time; just the log name and warning
// rule are stored. A void Video marks an audio-only composite, and a void Audio one that takes the
// audio format without a record.
template <typename Encoder, typename Video, typename Audio, typename Container>
struct Row {
  const wchar_t* name;
  HardwareWarning warning;
};

// Must be called after SetVideoEncodeParam, since it compares the requested device with the one
// reported as used.
template <typename Record>
void WarnWhenHardwareMissing(const Record* record, HardwareWarning warning, ITeskLogger* logger) {
  // For a record type without an EncodeDevice member the body compiles to nothing, so Prepare can
  // call this for any video record.
  if constexpr (requires { record->EncodeDevice; }) {
    if (!record || !logger) return;
    // Under AnyDeviceUnopened a request of 2 answered by 0 warns, but 2 answered by 1 does not.
    // Under QuickSyncUnopened only a request of 1 counts, and any answer other than 1 warns.
    const bool missing =
        (warning == HardwareWarning::AnyDeviceUnopened && record->EncodeDevice != 0 && record->UsedEncodeDevice == 0) ||
        (warning == HardwareWarning::QuickSyncUnopened && record->EncodeDevice == 1 && record->UsedEncodeDevice != 1);
    if (missing) logger->WarnLog(L"hardware encoder not supported. try software encoder");
  }
}

// The preset's MP4 record with the job's output length in milliseconds,
// rounded up, so that the room the multiplexer keeps for the index holds
// every picture.
TeskMp4ContainerParam WithOutputLength(const TeskMp4ContainerParam& preset, INT64 ticks) {
  // Works on a copy, so the preset's own record keeps its value.
  TeskMp4ContainerParam record = preset;
  // A millisecond has 27000 ticks: 27001 ticks give (27001 + 26999) / 27000 = 2, while 27000 stay
  // at 1. A negative length counts as 0, and a result beyond the INT range is capped instead of
  // wrapping.
  const INT64 ms = (std::max<INT64>(ticks, 0) + 26999) / 27000;
  record.ExpectedDurationMs = static_cast<INT>(std::min<INT64>(ms, std::numeric_limits<INT>::max()));
  return record;
}

template <typename Encoder, typename Video, typename Audio, typename Container>
HRESULT Prepare(Row<Encoder, Video, Audio, Container> row, const platform::ServerClient& engine,
                const EncodeRecords& records, const std::wstring& outputPath, INT overwrite,
                EncodeDestination& destination, ITeskLogger* logger) {
  if (logger) logger->InfoLog(L"CEncodeProcess::%s()", row.name);
  constexpr bool kHasVideo = !std::is_void_v<Video>;
  constexpr bool kAudioRecord = !std::is_void_v<Audio>;
  // The audio-only composites always take an audio format.
  if (!kHasVideo && !destination.audio) {
    if (logger) logger->ErrorLog(L"pEncoder->SetAudioEncodeParam() error");
    return TESK_E_INVALID_PARAMETER;
  }

  // The encoder is held only for this call; what outlives it is the operator stored in
  // destination.
  platform::ComPtr<Encoder> encoder;
  HRESULT hr = engine.IsLoaded() ? engine.CreateInstance(encoder.ReleaseAndGetAddressOf()) : E_NOINTERFACE;
  if (FAILED(hr)) return hr;
  hr = encoder->SetLogger(logger);
  if (FAILED(hr)) return hr;

  // The compile-time test drops the call for encoders without a video side; the run-time test
  // inside lets a composite with video be set up for a destination that has none.
  if constexpr (kHasVideo) {
    if (destination.video) {
      // Unlike the audio and container records this one is passed writable, and the device check
      // below reads it again after the call.
      auto* video = static_cast<Video*>(records.video);
      hr = encoder->SetVideoEncodeParam(destination.video.Get(), video);
      if (FAILED(hr)) {
        if (logger) logger->ErrorLog(L"pEncoder->SetVideoEncodeParam() error");
        return hr;
      }
      WarnWhenHardwareMissing(video, row.warning, logger);
    }
  }
  if (destination.audio) {
    if constexpr (kAudioRecord)
      hr = encoder->SetAudioEncodeParam(destination.audio.Get(), static_cast<const Audio*>(records.audio));
    else
      hr = encoder->SetAudioEncodeParam(destination.audio.Get());
    if (FAILED(hr)) {
      if (logger) logger->ErrorLog(L"pEncoder->SetAudioEncodeParam() error");
      return hr;
    }
  }

  const auto* container = static_cast<const Container*>(records.container);
  // Declared outside the block because container may point at it until the split limits have been
  // read at the end.
  TeskMp4ContainerParam mp4;
  if constexpr (std::is_same_v<Container, TeskMp4ContainerParam>) {
    // A null container stays null, and the output length is then not passed on.
    if (container) container = &(mp4 = WithOutputLength(*container, records.outputLength));
  }
  hr = encoder->SetContainerParam(outputPath.c_str(), overwrite, container);
  if (FAILED(hr)) {
    if (logger) logger->ErrorLog(L"pEncoder->SetContainerParam() error");
    return hr;
  }
  hr = encoder->PrepareEncode(destination.encodeOperator.ReleaseAndGetAddressOf());
  if (FAILED(hr)) {
    if (logger) logger->ErrorLog(L"pEncoder->PrepareEncode() error");
    return hr;
  }
  // Each limit is copied on its own and only when positive, so 0 or a null container leaves the
  // destination's value as it was.
  if (container && container->FileSplitSizeMB > 0) destination.splitSizeMB = container->FileSplitSizeMB;
  if (container && container->FileSplitDurationSec > 0) destination.splitDurationSec = container->FileSplitDurationSec;
  return S_OK;
}

}  // namespace

HRESULT PrepareComposite(EncodeComposite composite, const platform::ServerClient& engine, const EncodeRecords& records,
                         const std::wstring& outputPath, INT overwrite, EncodeDestination& destination,
                         ITeskLogger* logger) {
  // Each Row type passed in instantiates its own Prepare; the other arguments are the same for all
  // composites.
  const auto run = [&](auto row) { return Prepare(row, engine, records, outputPath, overwrite, destination, logger); };
  using H = HardwareWarning;
  switch (composite) {
    case EncodeComposite::HevcAacMp4:
      return run(Row<ITeskHevcAacMp4Encoder, TeskHevcEncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam>{
          L"PrepareHevcAacMp4Encoder", H::AnyDeviceUnopened});
    case EncodeComposite::HevcAacMpts:
      return run(Row<ITeskHevcAacMptsEncoder, TeskHevcEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam>{
          L"PrepareHevcAacMptsEncoder", H::AnyDeviceUnopened});
    case EncodeComposite::AvcAacMp4:
      return run(Row<ITeskAvcAacMp4Encoder, TeskAvcEncodeParam, TeskAacEncodeParam, TeskMp4ContainerParam>{
          L"PrepareAvcAacMp4Encoder", H::AnyDeviceUnopened});
    case EncodeComposite::AvcAacMpts:
      return run(Row<ITeskAvcAacMptsEncoder, TeskAvcEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam>{
          L"PrepareAvcAacMptsEncoder", H::AnyDeviceUnopened});
    case EncodeComposite::M2vAacMpts:
      return run(Row<ITeskM2vAacMptsEncoder, TeskM2vEncodeParam, TeskAacEncodeParam, TeskMptsContainerParam>{
          L"PrepareM2vAacMptsEncoder", H::QuickSyncUnopened});
    case EncodeComposite::M2vMpaM2ps:
      return run(Row<ITeskM2vMpaM2psEncoder, TeskM2vEncodeParam, TeskMpaEncodeParam, TeskM2psContainerParam>{
          L"PrepareM2vMpaM2psEncoder", H::QuickSyncUnopened});
    case EncodeComposite::Wmv:
      return run(Row<ITeskWmvEncoder, TeskWmvEncodeParam, TeskWmaEncodeParam, TeskWmvContainerParam>{
          L"PrepareWmvEncoder", H::Never});
    // Both AVI composites take the WMV container record and, having no audio record, hand over the
    // audio format alone.
    case EncodeComposite::MJpegPcmAvi:
      return run(Row<ITeskMJpegPcmAviEncoder, TeskMJpegEncodeParam, void, TeskWmvContainerParam>{
          L"PrepareMJpegPcmAviEncoder", H::QuickSyncUnopened});
    case EncodeComposite::VfwPcmAvi:
      return run(Row<ITeskVfwPcmAviEncoder, TeskVfwEncodeParam, void, TeskWmvContainerParam>{L"PrepareVfwPcmAviEncoder",
                                                                                             H::Never});
    // Shares the MP4 container record, so the expected duration is filled in for this audio-only
    // output too.
    case EncodeComposite::AacM4a:
      return run(
          Row<ITeskAacM4aEncoder, void, TeskAacEncodeParam, TeskMp4ContainerParam>{L"PrepareAacM4aEncoder", H::Never});
    case EncodeComposite::PcmWave:
      return run(Row<ITeskPcmWaveEncoder, void, void, TeskWaveContainerParam>{L"PreparePcmWaveEncoder", H::Never});
    // None leaves the switch and is refused below without an encoder being created.
    case EncodeComposite::None:
      break;
  }
  return TESK_E_INVALID_PARAMETER;
}
