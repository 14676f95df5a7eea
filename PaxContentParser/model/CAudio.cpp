/*
 * Holds the properties of one audio stream and passes each get and set to the shared Hdp helpers,
 * whose HRESULT goes back to the caller unchanged. The properties are independent: no method here
 * compares a rate with a sample size or a channel number, so keeping them consistent is up to the
 * caller.
 */
#include "PaxContentParser/model/CAudio.h"

HRESULT CAudio::Create(IHdpAudio** out) { return platform::CreateComObject<CAudio>(out, platform::NoInit{}); }

HRESULT CAudio::GetFormat(LPCWSTR* format) { return HdpGetText(format_, format); }
HRESULT CAudio::SetFormat(LPCWSTR format) { return HdpSetText(format_, format); }
HRESULT CAudio::GetBitRate(LONG* rate) { return HdpGetValue(bitRate_, rate); }
HRESULT CAudio::SetBitRate(LONG rate) { return HdpSetInteger(bitRate_, rate); }
HRESULT CAudio::GetChannelNum(LONG* channels) { return HdpGetValue(channelNum_, channels); }
HRESULT CAudio::SetChannelNum(LONG channels) { return HdpSetInteger(channelNum_, channels); }
HRESULT CAudio::GetSamplingBit(LONG* bits) { return HdpGetValue(samplingBit_, bits); }
HRESULT CAudio::SetSamplingBit(LONG bits) { return HdpSetInteger(samplingBit_, bits); }
HRESULT CAudio::GetSamplingRate(LONG* rate) { return HdpGetValue(samplingRate_, rate); }
HRESULT CAudio::SetSamplingRate(LONG rate) { return HdpSetInteger(samplingRate_, rate); }
