#pragma once
// Stills taken on the seek bar: a picture of one track or of the composed
// preview (with the shown annotations) at a frame, saved in the still format
// of the settings under the next free name of the marker manager and added
// as a user marker; and the same pictures made again for user markers whose
// still file went missing.
//
// Threads: one instance serves one thread (it keeps its own scaler); the
// seek bar's UI thread and its still worker each have theirs, and the
// settings come read already.

#include <memory>
#include <string>

#include "JovFilePlayer/timeline/seekbar/AnnotationOverlay.h"
#include "JovLogWriter.h"
#include "JovMarkerManager.h"
#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "PaxContentParser.h"
#include "RovaImageEncoder.h"
#include "RovaStretch.h"
#include "RovaTimeLineFilePlayer.h"
#include "common/log/JovLog.h"
#include "platform/com/ComPtr.h"
#include "platform/ui/Handle.h"

// userMarkerDetailType of the stills made here.
inline constexpr INT kStillDetailTrack = 0x01;
inline constexpr INT kStillDetailComposite = 0x02;
inline constexpr INT kStillDetailAnnotated = 0x04;

// How the image writer saves a still format of the settings: its image type
// and the first two encode parameters, when the format has any.
struct StillEncoding {
  INT imageType;
  bool hasParameters;
  RovaImageEncodeParam parameters;
};
StillEncoding StillEncodingOf(INT stillFileFormat);

// The first of the marker manager's names for sequence numbers 0 to 9999
// that names no file; E_FAIL when every one is taken, the manager's failure
// when it cannot make a name.
[[nodiscard]] HRESULT FindFreeStillPath(IJovMarkerManager* markers, INT track, INT frame, INT stillFileFormat,
                                        std::wstring& path);

// The position of the content's channel whose id is tag, or track when none
// has it or there is no content parser.
INT MapTrackByTag(IPaxContentParser* content, INT tag, INT track);

struct StillColours {
  INT primaries;
  INT transfer;
  INT matrix;
  bool operator==(const StillColours&) const = default;
};

// The colour codes a still is written with: BT.2020 pictures as BT.709
// (1, 1, 1) when convertBt2020 is set, every other picture as it is.
StillColours ColoursForSaving(StillColours colours, INT convertBt2020);

// The still settings as read on the UI thread, which alone may read them.
struct StillSettings {
  INT fileFormat = 1;     // stillFileFormatType
  INT interpolation = 0;  // stillInterpolationType
  INT convertBt2020 = 0;  // stillConvertBT2020toBT709
  static StillSettings Read(IJovPlayerSetting* settings);
};

class CSeekBarStills {
 public:
  struct Content {
    platform::ComPtr<IJovLogWriter> log;
    StillSettings settings;
    platform::ComPtr<IJovProductPlayerSetting> product;
    platform::ComPtr<IRovaTimeLineFilePlayer> player;
    platform::ComPtr<IJovMarkerManager> markers;
    platform::ComPtr<IPaxContentParser> contentParser;  // none for plain movies
    std::shared_ptr<IAnnotationOverlay> annotation;     // none until the frame gives it
    HWND mainWindow = nullptr;                          // hears of new markers
  };

  explicit CSeekBarStills(Content content);

  // A still of the track's frame as a new user marker;
  // WM_MARKER_LIST_CHANGED (wParam 1) follows. The first failure is returned and nothing is posted.
  [[nodiscard]] HRESULT CreateTrackStill(INT track, INT frame);
  // The same of the composed preview, annotations included while they show.
  [[nodiscard]] HRESULT CreateCompositeStill(INT frame);

  // The picture of an existing still, written again at path in its format.
  [[nodiscard]] HRESULT RecreateTrackStill(INT track, INT frame, INT stillFileFormat, const std::wstring& path);
  [[nodiscard]] HRESULT RecreateCompositeStill(INT frame, INT stillFileFormat, const std::wstring& path);

 private:
  [[nodiscard]] HRESULT RenderTrackStill(INT track, INT frame, platform::ComPtr<IRovaVideoFrame>& still,
                                         StillColours& colours);
  [[nodiscard]] HRESULT RenderCompositeStill(INT frame, bool withAnnotation, platform::ComPtr<IRovaVideoFrame>& still,
                                             StillColours& colours, bool& annotated);
  [[nodiscard]] HRESULT SaveStill(IRovaVideoFrame* still, StillColours colours, INT stillFileFormat,
                                  const std::wstring& path);
  [[nodiscard]] HRESULT AddStillMarker(INT track, INT frame, const std::wstring& path, INT detail);

  Content content_;
  CJovLog log_;
  platform::ComPtr<IRovaStretch> stretcher_;
  platform::ComPtr<IRovaImageEncoder> encoder_;
};
