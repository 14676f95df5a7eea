/*
 * Declares a COM object that owns one converter together with the log and the callback bridge it
 * works with. Public methods turn frames or raw memory into Side or Pixels values, and the private
 * ones bind those to converter frames. Objects come from Create, which runs Initialise; the
 * constructor alone leaves converter_ empty.
 */
#pragma once

#include <memory>

#include "RovaStretch.h"
#include "RovaTool/converters/StretchMargins.h"
#include "common/codecsdk/CMcCallbackBridge.h"
#include "common/log/RovaLog.h"
#include "platform/codecsdk/Ucc.h"
#include "platform/com/ComObject.h"

class CRovaStretch final : public platform::ComObject<IRovaStretch, IRovaStretch2> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaStretch** out, IRovaLogger* logger);

  explicit CRovaStretch(IRovaLogger* logger);

  HRESULT StretchFrame(IRovaVideoFrame* source, IRovaVideoFrame* destination, INT mode) noexcept override;
  HRESULT StretchRaw(UINT sourceFourCC, BYTE* source, INT sourceWidth, INT sourcePitch, INT sourceHeight,
                     UINT64 sourceDisplayAspectRatio, INT sourceFieldOrder, UINT destinationFourCC, BYTE* destination,
                     INT destinationWidth, INT destinationPitch, INT destinationHeight,
                     UINT64 destinationDisplayAspectRatio, INT destinationFieldOrder, INT mode) noexcept override;
  HRESULT DeinterlaceFrame(IRovaVideoFrame* source, IRovaVideoFrame* destination, INT method) noexcept override;
  HRESULT DeinterlaceRaw(UINT fourCC, BYTE* source, INT width, INT pitch, INT height, BYTE* destination,
                         INT method) noexcept override;
  HRESULT StretchRawEx(UINT sourceFourCC, BYTE* const sourcePlanes[4], INT sourceWidth, const INT sourcePitches[4],
                       INT sourceHeight, UINT64 sourceDisplayAspectRatio, INT sourceFieldOrder, UINT destinationFourCC,
                       BYTE* destination, INT destinationWidth, INT destinationPitch, INT destinationHeight,
                       UINT64 destinationDisplayAspectRatio, INT destinationFieldOrder, INT mode) noexcept override;

 private:
  // One side of a conversion.
  struct Side {
    UINT fourCC;
    // The first plane must be set. A null in 1 to 3 means that the layout places that plane.
    BYTE* planes[4];
    // Bytes per row; 0 in entries 1 to 3 means the layout's own stride.
    INT pitches[4];
    PictureShape shape;
    // 0 or 1 for the two field orders, 2 for progressive.
    INT fieldOrder;
    bool fullRange;
    INT storedRows;  // of the first plane, before the chroma planes
  };

  // Lets unique_ptr release the handle through UCC_Destroy; it is not called for an empty pointer.
  struct DestroyConverter {
    void operator()(platform::codecsdk::UccHandle handle) const { platform::codecsdk::UCC_Destroy(handle); }
  };

  // Borrowed memory: for a frame, the pointer holds only between Lock and Unlock.
  struct Pixels {
    BYTE* pointer;
    INT pitch;
  };

  [[nodiscard]] HRESULT Initialise();
  [[nodiscard]] HRESULT Deinterlace(UINT fourCC, INT width, INT height, const Pixels& source, const Pixels& destination,
                                    INT method);
  [[nodiscard]] HRESULT Convert(const Side& source, const Side& destination, INT mode);
  // The destination is not const because a failed settings check resets its colour fields.
  [[nodiscard]] HRESULT Transform(platform::codecsdk::UccFrame& destination, const platform::codecsdk::UccFrame& source,
                                  const platform::codecsdk::UccSettings& settings);

  CRovaLog log_;
  CMcCallbackBridge bridge_;  // outlives the converter it serves
  // Declared last and therefore destroyed first, while bridge_ still exists.
  std::unique_ptr<platform::codecsdk::UccConverter, DestroyConverter> converter_;
};
