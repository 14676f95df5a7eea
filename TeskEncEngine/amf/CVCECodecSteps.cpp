/*
 * Carries out the AMF component steps that several codecs can share: creating the component,
 * describing the frame, capping bitrates and starting it. The caller's PropertyNaming supplies the
 * prefix that turns a common name such as FrameSize into the codec's own property. CreateComponent
 * has to succeed first, because SetFrameFormat and InitComponent call straight into m_pAmfEncoder.
 * InitComponent belongs at the end, after the properties are set. A failing step logs the reason
 * and returns a TESK_E code.
 */
#include <string>

#include "RovaVideoInfo.h"
#include "TeskEncEngine/amf/CVCEBaseEncoder.h"

namespace hw = platform::hw;
using Type = hw::AmfVariant::Type;

namespace {

// Joins prefix and name, so L"Hevc" and L"Usage" give HevcUsage. The result is a temporary: its
// c_str() lasts only to the end of the full expression, long enough for the Put call it is written
// in.
std::wstring Named(const wchar_t* prefix, const wchar_t* name) { return std::wstring(prefix) + name; }

}  // namespace

// Replaces any earlier component. Usage is set before the codec's other properties because in AMF
// the usage selects a whole set of defaults, which would otherwise overwrite them.
HRESULT CVCEBaseEncoder::CreateComponent(const wchar_t* component, const PropertyNaming& naming) {
  m_pAmfEncoder.reset();
  if (m_pAMFFactoryHelper->Factory()->CreateComponent(*m_pAmfContext, component, &m_pAmfEncoder) != hw::kAmfOk ||
      !m_pAmfEncoder) {
    m_pAmfEncoder.reset();
    log_.Error(L"CreateComponent(%s) failed", component);
    return TESK_E_AMF_COMPONENT;
  }
  if (!Put(Named(naming.property, L"Usage").c_str(), 0)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_%sUSAGE, AMF_VIDEO_ENCODER_%sUSAGE_TRANSCODING) failed", naming.constant,
               naming.constant);
    return TESK_E_AMF_COMPONENT;
  }
  return S_OK;
}

HRESULT CVCEBaseEncoder::SetFrameFormat(const PropertyNaming& naming) {
  std::unique_ptr<hw::AmfCaps> caps;
  m_pAmfEncoder->GetCaps(&caps);
  hw::AmfSizeRange width{64, 4096};
  hw::AmfSizeRange height{64, 4096};
  bool interlaced = false;
  // Without caps, or when the query fails, the size limits are 64 to 4096. interlaceSupported_
  // changes only if the interlace query itself succeeds.
  if (caps && caps->GetInputCaps(&width, &height) == hw::kAmfOk) {
    if (caps->IsInterlacedSupported(&interlaced) == hw::kAmfOk) interlaceSupported_ = interlaced ? 1 : 0;
    log_.Info(L"width range (%d - %d), height range (%d - %d)", width.minimum, width.maximum, height.minimum,
              height.maximum);
    log_.Info(L"IsInterlacedSupported : %d", interlaceSupported_);
  } else {
    // Set again because the failed query may have written to the ranges.
    width = {64, 4096};
    height = {64, 4096};
  }
  const INT frameWidth = format_->GetWidth();
  const INT frameHeight = format_->GetHeight();
  // Only the maxima are enforced; the minima are just logged. With a maximum of 4096 x 4096, a
  // width of 4098 fails here, before any frame property is set.
  if (frameWidth > width.maximum || frameHeight > height.maximum) {
    log_.Error(L"indicated frame size (%d, %d) is not supported. supported max frame size is (%d, %d)", frameWidth,
               frameHeight, width.maximum, height.maximum);
    return TESK_E_IMAGE_SIZE;
  }
  if (!PutPair(Named(naming.property, L"FrameSize").c_str(), Type::Size, frameWidth, frameHeight)) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_%sFRAMESIZE, %d x %d) failed", naming.constant, frameWidth, frameHeight);
    return TESK_E_AMF_COMPONENT;
  }
  // Aspect ratio and frame rate each arrive as two numbers packed into 64 bits, and are unpacked
  // for the component without being reduced or rounded.
  const UINT64 aspect = format_->GetPixelAspectRatio();
  if (!PutPair(Named(naming.property, L"AspectRatio").c_str(), Type::Ratio, RovaPairFirst(aspect),
               RovaPairSecond(aspect))) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_%sASPECT_RATIO, %d x %d) failed", naming.constant, RovaPairFirst(aspect),
               RovaPairSecond(aspect));
    return TESK_E_AMF_COMPONENT;
  }
  const UINT64 rate = format_->GetFrameRate();
  if (!PutPair(Named(naming.property, L"FrameRate").c_str(), Type::Rate, RovaPairFirst(rate), RovaPairSecond(rate))) {
    log_.Error(L"SetProperty(AMF_VIDEO_ENCODER_%sFRAMERATE, %d / %d) failed", naming.constant, RovaPairFirst(rate),
               RovaPairSecond(rate));
    return TESK_E_AMF_COMPONENT;
  }
  return S_OK;
}

// Lowers target and peak in place, each on its own. A maximum of 0 means no known limit and leaves
// both alone; with a maximum of 50,000,000, a target of 60,000,000 becomes 50,000,000 while a peak
// of 40,000,000 stays.
void CVCEBaseEncoder::LimitBitrates(hw::AmfCaps* caps, const wchar_t* maximumName, std::int64_t& target,
                                    std::int64_t& peak) const {
  std::int64_t maximum = 0;
  if (caps) {
    maximum = ReadCap(caps, maximumName);
    log_.Info(L"max bitrate is %I64d", static_cast<INT64>(maximum));
  }
  if (maximum && target > maximum) {
    log_.Info(L"The specified bitrate was changed, because it is greater than the maximum available (%I64d -> %I64d)",
              static_cast<INT64>(target), static_cast<INT64>(maximum));
    target = maximum;
  }
  if (maximum && peak > maximum) {
    log_.Info(
        L"The specified peak bitrate was changed, because it is greater than the maximum available (%I64d -> %I64d)",
        static_cast<INT64>(peak), static_cast<INT64>(maximum));
    peak = maximum;
  }
}

// Uses inputFormat_ as it stands now, so the codec's steps must have chosen the surface format
// before this call.
HRESULT CVCEBaseEncoder::InitComponent() {
  log_.Info(L"m_pAmfEncoder->Init() call");
  const hw::AmfResult result = m_pAmfEncoder->Init(inputFormat_, format_->GetWidth(), format_->GetHeight());
  if (result != hw::kAmfOk) {
    log_.Error(L"encoder->Init() failed : %d", result);
    return TESK_E_AMF_COMPONENT;
  }
  log_.Info(L"m_pAmfEncoder->Init() succeeded");
  return S_OK;
}
