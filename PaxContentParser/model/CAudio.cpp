#include "PaxContentParser/model/CAudio.h"
#include "platform/com/Boundary.h"

HRESULT CAudio::Create(IHdpAudio** out) { return platform::CreateComObject<CAudio>(out, platform::NoInit{}); }

HRESULT CAudio::GetFormat(LPCWSTR* format) noexcept try { return HdpGetText(format_, format); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAudio::SetFormat(LPCWSTR format) noexcept try { return HdpSetText(format_, format); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAudio::GetBitRate(LONG* rate) noexcept try { return HdpGetValue(bitRate_, rate); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAudio::SetBitRate(LONG rate) noexcept try { return HdpSetInteger(bitRate_, rate); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAudio::GetChannelNum(LONG* channels) noexcept try { return HdpGetValue(channelNum_, channels); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAudio::SetChannelNum(LONG channels) noexcept try { return HdpSetInteger(channelNum_, channels); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAudio::GetSamplingBit(LONG* bits) noexcept try { return HdpGetValue(samplingBit_, bits); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAudio::SetSamplingBit(LONG bits) noexcept try { return HdpSetInteger(samplingBit_, bits); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAudio::GetSamplingRate(LONG* rate) noexcept try { return HdpGetValue(samplingRate_, rate); } catch (...) {
  return platform::ResultOfCurrentException();
}
HRESULT CAudio::SetSamplingRate(LONG rate) noexcept try { return HdpSetInteger(samplingRate_, rate); } catch (...) {
  return platform::ResultOfCurrentException();
}
