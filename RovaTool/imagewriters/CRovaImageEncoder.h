/*
 * Declares the COM object that saves one picture as a still image file, taken either from a video
 * frame or from a raw buffer whose format, geometry and colour codes the caller spells out. Both
 * entry points share the same tail of output arguments, from the image type to the written size.
 * Both are noexcept, so an exception escaping either one would end the process instead of reaching
 * the caller.
 */
#pragma once

#include "RovaImageEncoder.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComObject.h"

class CRovaImageEncoder final : public platform::ComObject<IRovaImageEncoder> {
 public:
  [[nodiscard]] static HRESULT Create(IRovaImageEncoder** out, IRovaLogger* logger);

  explicit CRovaImageEncoder(IRovaLogger* logger) : log_(logger) {}

  HRESULT SaveFileFromVideoFrame(IRovaVideoFrame* frame, INT imageType, INT interpolation,
                                 const RovaImageEncodeParam* parameters, const wchar_t* path,
                                 const UINT64* destinationSize, INT colourPrimaries, INT transferCharacteristics,
                                 INT matrixCoefficients, INT range, UINT64* writtenSize) noexcept override;
  HRESULT SaveFileFromRawVideoBuffer(UINT fourCC, BYTE* pointer, INT width, INT pitch, INT height,
                                     UINT64 displayAspectRatio, INT fieldOrder, INT sourcePrimaries, INT sourceTransfer,
                                     INT sourceMatrix, INT sourceRange, INT imageType, INT interpolation,
                                     const RovaImageEncodeParam* parameters, const wchar_t* path,
                                     const UINT64* destinationSize, INT colourPrimaries, INT transferCharacteristics,
                                     INT matrixCoefficients, INT range, UINT64* writtenSize) noexcept override;

 private:
  [[nodiscard]] HRESULT CreateFolderOf(const std::string& path) const;

  const CRovaLog log_;
};
