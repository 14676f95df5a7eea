/*
 * Makes still images of a single track or of the composed picture and records them as markers.
 * Creating a still finds a free path, renders, saves and then adds the marker, and the first
 * failing step ends the sequence, so no marker is added for an image that was not saved.
 * Recreating a still only renders and saves, to a path and format given by the caller. Rendering
 * hands on the frame together with its colour codes, which saving passes to the encoder. The
 * player, markers and settings come from the content given at construction, while the scaler and
 * encoder are made once there and shared by all stills.
 */
#include "JovFilePlayer/timeline/seekbar/SeekBarStills.h"

#include <filesystem>
#include <system_error>

#include "RovaVideoInfo.h"
#include "common/log/RovaLoggerHelper.h"
#include "platform/text/Path.h"
#include "platform/ui/MessageBridge.h"

namespace {

constexpr INT kLastStillSequence = 9999;
constexpr INT kBt2020Primaries = 9;
// As in ITU-T H.273, 1 stands for BT.709 in primaries, transfer and matrix alike, so one constant
// serves all three.
constexpr INT kBt709 = 1;
constexpr INT kFieldOrderProgressive = 2;

bool Exists(const std::wstring& path) {
  // The error_code overload returns false on a failed query instead of throwing.
  std::error_code error;
  return std::filesystem::exists(platform::PathFromWide(path), error);
}

StillColours ColoursOf(IRovaVideoFrame* frame, INT fallback) {
  // The three codes are replaced together: without a colour description all of them stay at the
  // fallback.
  StillColours colours{fallback, fallback, fallback};
  platform::ComPtr<IRovaVideoInfo> format;
  platform::ComPtr<IRovaVideoColorDescriptionInfo> description;
  if (SUCCEEDED(frame->GetVideoInfo(format.ReleaseAndGetAddressOf())) && format &&
      SUCCEEDED(format->GetColorDescriptionInfo(description.ReleaseAndGetAddressOf())) && description)
    colours = {description->GetColorPrimaries(), description->GetTransferCharacteristics(),
               description->GetMatrixCoefficients()};
  return colours;
}

}  // namespace

// The flag tells SaveStill whether to hand the parameters to the encoder; where it is false the
// encoder gets a null pointer.
StillEncoding StillEncodingOf(INT stillFileFormat) {
  switch (stillFileFormat) {
    case 0:
      return {RovaImage_Bmp, false, {}};
    case 1:
      return {RovaImage_Jpeg, false, {}};
    case 2:
      return {RovaImage_Tiff, false, {}};
    case 3:
      return {RovaImage_Png, false, {}};
    case 4:
      return {RovaImage_Jpeg, true, {85, 1}};
    case 5:
      return {RovaImage_Tiff, true, {0, 1}};
    case 6:
      return {RovaImage_Png, true, {0, 1}};
    // The JPEG XR formats: the image writer knows no such type and refuses them.
    case 7:
      return {4, false, {}};
    case 8:
      return {4, true, {85, 2}};
    default:
      return {255, false, {}};
  }
}

// Tries sequence numbers 0 to 9999 and takes the first name with no file behind it. A name that
// cannot be made ends the search at once, and path is written only on success.
HRESULT FindFreeStillPath(IJovMarkerManager* markers, INT track, INT frame, INT stillFileFormat, std::wstring& path) {
  if (!markers) return E_POINTER;
  for (INT sequence = 0; sequence <= kLastStillSequence; ++sequence) {
    std::wstring candidate;
    const HRESULT made = markers->MakeStillFilePath(sequence, track, frame, stillFileFormat, candidate);
    if (FAILED(made)) return made;
    if (!Exists(candidate)) {
      path = std::move(candidate);
      return S_OK;
    }
  }
  // Every name is taken: no still rather than one over another's file.
  return E_FAIL;
}

StillSettings StillSettings::Read(IJovPlayerSetting* settings) {
  // Without settings the caller gets the struct's own defaults.
  StillSettings read;
  if (!settings) return read;
  read.fileFormat = settings->GetStillFileFormatType();
  read.interpolation = settings->GetStillInterpolationType();
  read.convertBt2020 = settings->GetStillConvertBT2020toBT709();
  return read;
}

StillColours ColoursForSaving(StillColours colours, INT convertBt2020) {
  // The primaries alone decide: codes 9, 16, 9 become 1, 1, 1 when conversion is on and pass
  // unchanged when it is off.
  if (colours.primaries == kBt2020Primaries && convertBt2020) return {kBt709, kBt709, kBt709};
  return colours;
}

// Returns the position of the first channel whose id equals the tag: with ids 7, 3, 5 and tag 5
// that is 2. Channels that cannot be read are passed over, and without a match the given track
// stands.
INT MapTrackByTag(IPaxContentParser* content, INT tag, INT track) {
  if (!content) return track;
  const LONG count = content->GetChannelCount();
  for (LONG position = 0; position < count; ++position) {
    platform::ComPtr<IHdpChannel> channel;
    LONG id = 0;
    if (SUCCEEDED(content->GetChannel(position, channel.ReleaseAndGetAddressOf())) && channel &&
        SUCCEEDED(channel->GetId(&id)) && id == tag)
      return static_cast<INT>(position);
  }
  return track;
}

// log_ is built from content_, so content_ has to be declared before it in the class; the
// parameter has been moved from by then and must not be used.
CSeekBarStills::CSeekBarStills(Content content) : content_(std::move(content)), log_(content_.log.Get()) {
  platform::ComPtr<IRovaLogger> logger;
  // A logger that cannot be made stays null, and nothing is logged.
  (void)CreateRovaLoggerHelper(content_.log.Get(), logger.ReleaseAndGetAddressOf());
  // Neither result is checked here. Without a scaler track stills keep their fields, and without
  // an encoder SaveStill returns E_POINTER.
  CreateRovaStretch(stretcher_.ReleaseAndGetAddressOf(), logger.Get());
  CreateRovaImageEncoder(encoder_.ReleaseAndGetAddressOf(), logger.Get());
}

HRESULT CSeekBarStills::RenderTrackStill(INT track, INT frame, platform::ComPtr<IRovaVideoFrame>& still,
                                         StillColours& colours) {
  if (!content_.player) return E_POINTER;
  HRESULT hr = content_.player->GetTrackFrame(track, frame, 0, still.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // The call can succeed without delivering a frame; that counts as a failure, since the next step
  // reads from the frame.
  if (!still) return E_FAIL;
  // Read from the player's frame, before a deinterlaced copy may take its place.
  colours = ColoursOf(still.Get(), -1);
  const INT interpolation = content_.settings.interpolation;
  platform::ComPtr<IRovaVideoInfo> format;
  // Interpolation 0, a missing scaler, an unknown format or a progressive picture all leave the
  // frame as it came, and that is a success.
  if (interpolation == 0 || !stretcher_ || FAILED(still->GetVideoInfo(format.ReleaseAndGetAddressOf())) || !format ||
      format->GetFieldOrder() == kFieldOrderProgressive)
    return S_OK;
  // Settings 1 to 3 pass through as the method. 0 has already returned above, so method 0 is
  // reached only by a value out of range, such as 5.
  const INT method = interpolation >= 1 && interpolation <= 3 ? interpolation : 0;
  // The scaler writes into a clone, so the original frame is still whole if it fails halfway.
  platform::ComPtr<IRovaVideoFrame> progressive;
  // A picture the scaler cannot join is saved with its fields as they are.
  if (SUCCEEDED(still->Clone(progressive.ReleaseAndGetAddressOf(), 0)) &&
      SUCCEEDED(stretcher_->DeinterlaceFrame(still.Get(), progressive.Get(), method)))
    still = progressive;
  return S_OK;
}

HRESULT CSeekBarStills::RenderCompositeStill(INT frame, bool withAnnotation, platform::ComPtr<IRovaVideoFrame>& still,
                                             StillColours& colours, bool& annotated) {
  // Cleared first so that every early return reports no annotation; it turns true only once the
  // composed frame has replaced the still.
  annotated = false;
  if (!content_.player) return E_POINTER;
  HRESULT hr = content_.player->GetComposedFrame(frame, VideoFourCC_BGR4, still.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  if (!still) return E_FAIL;
  colours = ColoursOf(still.Get(), 2);
  if (!withAnnotation || !content_.annotation || !content_.annotation->IsLayerShown()) return S_OK;
  platform::ComPtr<IRovaVideoFrame> composed;
  hr = content_.annotation->CompositeOntoFrame(still.Get(), composed.ReleaseAndGetAddressOf());
  // An annotation layer that is shown but cannot be drawn fails the still rather than leaving the
  // annotation out unnoticed.
  if (FAILED(hr)) return hr;
  if (!composed) return E_FAIL;
  still = composed;
  annotated = true;
  return S_OK;
}

HRESULT CSeekBarStills::SaveStill(IRovaVideoFrame* still, StillColours colours, INT stillFileFormat,
                                  const std::wstring& path) {
  const INT convert = content_.settings.convertBt2020;
  // Logged before the replacement below, so the log shows the picture's own codes next to the
  // setting.
  log_.Info(L"color primaries : %d, transfer characteristics : %d, matrix coefficients : %d, conv BT709 setting : %d",
            colours.primaries, colours.transfer, colours.matrix, convert);
  colours = ColoursForSaving(colours, convert);
  if (!encoder_) return E_POINTER;
  const StillEncoding encoding = StillEncodingOf(stillFileFormat);
  return encoder_->SaveFileFromVideoFrame(still, encoding.imageType, RovaImageInterpolation_None,
                                          encoding.hasParameters ? &encoding.parameters : nullptr, path.c_str(),
                                          nullptr, colours.primaries, colours.transfer, colours.matrix, 1, nullptr);
}

// Uses the player and the marker manager without checking them; both callers have done so before
// they get here.
HRESULT CSeekBarStills::AddStillMarker(INT track, INT frame, const std::wstring& path, INT detail) {
  // Stays -1 if the player does not supply a tag, as the call's result is not looked at.
  INT tag = -1;
  content_.player->GetFileTag(track, &tag);
  INT trackNo = track;
  // With a non-zero extra value the marker carries the channel's position in the content instead
  // of the player's track number.
  if (content_.product && content_.product->GetPlayerExtraValue() != 0)
    trackNo = MapTrackByTag(content_.contentParser.Get(), tag, track);
  const HRESULT added = content_.markers->AddMarker(JOV_MARKER_TYPE_USER, tag, trackNo, frame, path.c_str(), detail,
                                                    content_.player->GetLayout());
  if (FAILED(added)) return added;
  // Posting only queues the message, so the window reacts later and the still does not wait for
  // it.
  if (content_.mainWindow) platform::ui::PostMessage(content_.mainWindow, WM_MARKER_LIST_CHANGED, 1, 0);
  return S_OK;
}

HRESULT CSeekBarStills::CreateTrackStill(INT track, INT frame) {
  if (!content_.player || !content_.markers) return E_POINTER;
  const INT format = content_.settings.fileFormat;
  std::wstring path;
  // The path comes before the rendering, so running out of names costs no picture work.
  HRESULT hr = FindFreeStillPath(content_.markers.Get(), track, frame, format, path);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaVideoFrame> still;
  StillColours colours{};
  hr = RenderTrackStill(track, frame, still, colours);
  if (SUCCEEDED(hr)) hr = SaveStill(still.Get(), colours, format, path);
  if (FAILED(hr)) return hr;
  // Still paths name patients: the log keeps to tracks and frames.
  log_.Info(L"create track still : track %d, frame %d", track, frame);
  return AddStillMarker(track, frame, path, kStillDetailTrack);
}

HRESULT CSeekBarStills::CreateCompositeStill(INT frame) {
  if (!content_.player || !content_.markers) return E_POINTER;
  const INT format = content_.settings.fileFormat;
  std::wstring path;
  // A composite belongs to no track, so its name is made with track -1.
  HRESULT hr = FindFreeStillPath(content_.markers.Get(), -1, frame, format, path);
  if (FAILED(hr)) return hr;
  platform::ComPtr<IRovaVideoFrame> still;
  StillColours colours{};
  bool annotated = false;
  hr = RenderCompositeStill(frame, true, still, colours, annotated);
  if (SUCCEEDED(hr)) hr = SaveStill(still.Get(), colours, format, path);
  if (FAILED(hr)) return hr;
  log_.Info(L"create composite still : frame %d", frame);
  // The detail is a set of flags: the annotated bit is added only when the layer was really drawn
  // into the picture.
  const INT detail = kStillDetailComposite | (annotated ? kStillDetailAnnotated : 0);
  // The marker still needs a track, and the first selected one stands in.
  return AddStillMarker(content_.player->GetFirstSelectedTrack(), frame, path, detail);
}

// Only format and path come from the caller; interpolation and BT.2020 conversion still follow the
// settings in content_.
HRESULT CSeekBarStills::RecreateTrackStill(INT track, INT frame, INT stillFileFormat, const std::wstring& path) {
  platform::ComPtr<IRovaVideoFrame> still;
  StillColours colours{};
  HRESULT hr = RenderTrackStill(track, frame, still, colours);
  if (SUCCEEDED(hr)) hr = SaveStill(still.Get(), colours, stillFileFormat, path);
  return hr;
}

HRESULT CSeekBarStills::RecreateCompositeStill(INT frame, INT stillFileFormat, const std::wstring& path) {
  platform::ComPtr<IRovaVideoFrame> still;
  StillColours colours{};
  bool annotated = false;
  // Asks for the picture without annotation, so the annotated result stays false and is not
  // needed.
  HRESULT hr = RenderCompositeStill(frame, false, still, colours, annotated);
  if (SUCCEEDED(hr)) hr = SaveStill(still.Get(), colours, stillFileFormat, path);
  return hr;
}
