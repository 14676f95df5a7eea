#include "PaxContentParser/model/CAudio.h"
#include "platform/com/Boundary.h"

HRESULT CAudio::Create(IHdpAudio** out) noexcept { return platform::CreateComObject<CAudio>(out, platform::NoInit{}); }

HRESULT CAudio::GetFormat(LPCWSTR* format) noexcept { return HdpGetText(format_, format); }
HRESULT CAudio::SetFormat(LPCWSTR format) noexcept { return HdpSetText(format_, format); }
HRESULT CAudio::GetBitRate(LONG* rate) noexcept { return HdpGetValue(bitRate_, rate); }
HRESULT CAudio::SetBitRate(LONG rate) noexcept { return HdpSetInteger(bitRate_, rate); }
HRESULT CAudio::GetChannelNum(LONG* channels) noexcept { return HdpGetValue(channelNum_, channels); }
HRESULT CAudio::SetChannelNum(LONG channels) noexcept { return HdpSetInteger(channelNum_, channels); }
HRESULT CAudio::GetSamplingBit(LONG* bits) noexcept { return HdpGetValue(samplingBit_, bits); }
HRESULT CAudio::SetSamplingBit(LONG bits) noexcept { return HdpSetInteger(samplingBit_, bits); }
HRESULT CAudio::GetSamplingRate(LONG* rate) noexcept { return HdpGetValue(samplingRate_, rate); }
HRESULT CAudio::SetSamplingRate(LONG rate) noexcept { return HdpSetInteger(samplingRate_, rate); }
