#pragma once
// What happens to every frame of a section on the queue thread before the
// encode operator takes it: overlays at three points (timing 10 on the
// source picture, 30 after the crop, any other on the final picture),
// deinterlacing when only progressive output is asked for, the source's
// crop with its fit, scaling to the destination format, and the hand-over.
// A step that fails stops the frame there: its failure is the section's.
//
// Threads: the queue thread only, one section at a time.

#include <memory>

#include "JovExEncode/encodersetup/EncodeDestination.h"
#include "JovExEncode/encodesource/SourceInfo.h"
#include "JovExEncode/stillcompositor/CStillCompositor.h"
#include "RovaTool.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/TeskLog.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/com/ComPtr.h"

// The user-data key under which every queued frame carries its index.
constexpr INT kFrameIndexKey = 1002;

class CFramePipeline {
 public:
  CFramePipeline(const CTeskLog& log, IRovaLogger* mediaLogger, const EncodeDestination& destination);
  ~CFramePipeline();
  CFramePipeline(const CFramePipeline&) = delete;
  CFramePipeline& operator=(const CFramePipeline&) = delete;

  // The work frames of a section whose frames have format, its crop and its
  // overlay groups. The first failure (an overlay still that cannot be read
  // among them).
  [[nodiscard]] HRESULT Prepare(IRovaVideoInfo* format, const _SOURCE_INFO& source);

  // Runs the pipeline over frame and hands the result to the operator.
  [[nodiscard]] HRESULT ProcessQueuedFrame(IRovaVideoFrame* frame);

  // 1 when frame is already progressive.
  [[nodiscard]] HRESULT DeinterlaceFrame(IRovaVideoFrame* frame, IRovaVideoFrame* target);
  // The section's crop of frame into target, the rest black. E_INVALIDARG,
  // logged, for a crop that does not lie inside the frame.
  [[nodiscard]] HRESULT CropFrame(IRovaVideoFrame* frame, IRovaVideoFrame* target);

  INT FramesHanded() const { return framesHanded_; }

 private:
  // One still compositor per timing group of the source's overlays that
  // has any.
  [[nodiscard]] HRESULT SetupOverlayGroups(const _SOURCE_INFO& source);
  [[nodiscard]] HRESULT Composite(CStillCompositor* group, INT index, IRovaVideoFrame* frame);

  const CTeskLog& log_;
  IRovaLogger* const mediaLogger_;
  const EncodeDestination& destination_;
  platform::ComPtr<IRovaVideoFrame> deinterlaceFrame_;
  std::unique_ptr<EncodeCropRect> crop_;
  platform::ComPtr<IRovaVideoFrame> cropFrame_;
  std::unique_ptr<CStillCompositor> groups_[3];  // timing 10, timing 30, any other
  platform::ComPtr<IRovaVideoFrameFiller> filler_;
  CMcCallbackBridge bridge_;
  platform::codecsdk::UccHandle cropConverter_ = nullptr;
  INT framesHanded_ = 0;
};
