#pragma once
// The frame-to-input conversion of the video back ends: reads a frame from
// system memory or a Direct3D 11 texture (mapped for reading), and converts
// it with the codec SDK's colour-space converter into the encoder's input
// picture. The source colour comes from the frame's own format record:
// progressive only for field order 2; the range of an attached range record,
// else full for RGB formats and limited for the others; the colour values of
// an attached description, else 2, 2, 2. The destination takes the same
// values as the back end's override leaves them. A settings check answering
// only 0x4 goes on silently; any other refusal is logged and the destination
// falls back on the converter's defaults. One thread at a time.

#include <functional>
#include <memory>

#include "RovaVideoFrame.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/TeskLog.h"
#include "platform/codecsdk/Ucc.h"

// The encoder's input picture. plane1, when not null, is the second
// plane's start (else it follows from the layout).
struct FrameConversionTarget {
  UINT fourCC;
  INT width;
  INT height;
  INT pitch;
  BYTE* plane0;
  BYTE* plane1;
};

// Adjusts the destination colour (primaries, transfer, matrix, full range
// 0 or 1) before the conversion.
using ColourOverride = std::function<void(INT* primaries, INT* transfer, INT* matrix, INT* fullRange)>;

// Whether format's pictures are full range by the rule above.
bool ConvertedRangeIsFull(IRovaVideoInfo* format);

class CVideoFrameConverter {
 public:
  explicit CVideoFrameConverter(ITeskLogger* logger);
  CVideoFrameConverter(const CVideoFrameConverter&) = delete;
  CVideoFrameConverter& operator=(const CVideoFrameConverter&) = delete;
  ~CVideoFrameConverter();

  // Makes a new callback bridge and converter, replacing the present ones.
  // TESK_E_LIBRARY_NOT_FOUND, logged "UCC_Create error", when the converter
  // cannot be made.
  [[nodiscard]] HRESULT Create();
  // Destroys the converter, then its bridge.
  void Destroy();
  // false when the frame cannot be read or converted (nothing logged but the
  // settings check).
  [[nodiscard]] bool Convert(IRovaVideoFrame* frame, const FrameConversionTarget& target,
                             const ColourOverride& colourOverride);

 private:
  [[nodiscard]] bool ConvertFrom(IRovaVideoInfo* format, BYTE* pixels, INT pitch, const FrameConversionTarget& target,
                                 const ColourOverride& colourOverride);

  CTeskLog log_;
  std::unique_ptr<CMcCallbackBridge> bridge_;
  platform::codecsdk::UccHandle converter_ = nullptr;
};
