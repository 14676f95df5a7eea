#pragma once
// Burns one timing group of a source's overlays into the frames of its
// section: still image files and mask keywords, each active on the frames
// from its in frame up to its out frame. A frame is converted to a 32-bit
// BGRA work image, the active overlays are drawn over it (the first listed
// ends on top) and the image is converted back into the frame, in place.
// Overlays that draw on a part of the frame only have that part converted,
// so the rest of the frame keeps its pixels exactly.
//
// The work image holds the frame's own levels: a limited-range frame's
// 16..235 stay 16..235, so stills are brought to video levels once when
// they are loaded, and the mask colours are video levels too.
//
// Threads: one thread at a time (the encode process's queue thread).

#include <memory>
#include <optional>
#include <vector>

#include <QImage>

#include "JovExEncode/encodesource/SourceInfo.h"
#include "JovExEncode/stillcompositor/MaskPaint.h"
#include "JovExEncode/stillcompositor/StillPixels.h"
#include "RovaTool.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/TeskLog.h"
#include "platform/codecsdk/Ucc.h"

class CStillCompositor {
 public:
  CStillCompositor(ITeskLogger* logger, IRovaLogger* mediaLogger);
  ~CStillCompositor();
  CStillCompositor(const CStillCompositor&) = delete;
  CStillCompositor& operator=(const CStillCompositor&) = delete;

  // Resolves every overlay (a still file is read, a keyword becomes its
  // mask) and makes the converters. E_FAIL, logged, for the first still
  // that cannot be read or a converter that cannot be made.
  [[nodiscard]] HRESULT Initialize(const std::vector<std::shared_ptr<_COMPOSITE_INFO>>& overlays);

  // Draws the overlays active at index (-1: none) into frame. S_OK also
  // when none is active; S_FALSE, with a warning, for a pixel format the
  // converter cannot describe; E_FAIL for a frame not in system memory or a
  // failed conversion.
  [[nodiscard]] HRESULT CompositeFrame(INT index, IRovaVideoFrame* frame);

  struct _COMPOSITE_INFO2 {
    std::shared_ptr<_COMPOSITE_INFO> info;
    OverlayKind kind = OverlayKind::Unknown;
    std::optional<QImage> still;
    QBrush brush;
    StillPixels prepared;
    std::optional<StillPixels> scaled;  // made on the first frame that needs it
  };

 private:
  [[nodiscard]] HRESULT LoadStillFile(_COMPOSITE_INFO2& entry);
  void SetupMask(_COMPOSITE_INFO2& entry);
  void DrawOverlay(_COMPOSITE_INFO2& entry, QImage& work, INT pixelX, INT pixelY);
  [[nodiscard]] HRESULT CompositeStillFit(_COMPOSITE_INFO2& entry, QImage& work, INT pixelX, INT pixelY);
  [[nodiscard]] HRESULT CompositeStillNotFit(_COMPOSITE_INFO2& entry, QImage& work);
  [[nodiscard]] HRESULT Convert(platform::codecsdk::UccHandle handle, platform::codecsdk::UccFrame& to,
                                const platform::codecsdk::UccFrame& from);
  [[nodiscard]] HRESULT WriteBack(const platform::codecsdk::UccFrame& imagePart, IRovaSystemMemoryVideoFrame& memory,
                                  IRovaVideoInfo* format, const QRect& converted, const QRect& written);
  // Where entry can draw on frame.
  static QRect DrawnArea(const _COMPOSITE_INFO2& entry, const QRect& frame);

  const CTeskLog log_;
  CMcCallbackBridge bridge_;  // outlives the converters it serves
  platform::codecsdk::UccHandle toWork_ = nullptr;
  platform::codecsdk::UccHandle fromWork_ = nullptr;
  platform::codecsdk::UccHandle partCopy_ = nullptr;  // a written part into the frame
  std::vector<BYTE> work_;
  std::vector<BYTE> part_;  // a converted part in the frame's format
  std::vector<_COMPOSITE_INFO2> entries_;
  bool warnedFormat_ = false;
};
