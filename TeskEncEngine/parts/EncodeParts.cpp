#include "TeskEncEngine/parts/EncodeParts.h"

#include "TeskEncEngine/aac/CMcAacEncoder.h"
#include "TeskEncEngine/amf/CVCEAvcEncoder.h"
#include "TeskEncEngine/amf/CVCEHevcEncoder.h"
#include "TeskEncEngine/audio/CPcmEncoder.h"
#include "TeskEncEngine/avi/CAviMultiplexer.h"
#include "TeskEncEngine/mcmux/CMcM2psMultiplexer.h"
#include "TeskEncEngine/mcmux/CMcMp4Multiplexer.h"
#include "TeskEncEngine/mcmux/CMcMptsMultiplexer.h"
#include "TeskEncEngine/mpa/CMFTMpaEncoder.h"
#include "TeskEncEngine/nvenc/CNvEncAv1Encoder.h"
#include "TeskEncEngine/nvenc/CNvEncAvcEncoder.h"
#include "TeskEncEngine/nvenc/CNvEncHevcEncoder.h"
#include "TeskEncEngine/opus/COpusEncoder.h"
#include "TeskEncEngine/paxmp4/CPaxMp4Multiplexer.h"
#include "TeskEncEngine/qsv/CQSVAvcEncoder.h"
#include "TeskEncEngine/wave/CWaveMultiplexer.h"
#include "TeskEncEngine/webm/CWebmMultiplexer.h"
#include "TeskEncodeResult.h"

namespace {

// What a missing part answers, as the machine would: the caller logs its
// "cannot create ..." line with this result.
template <HRESULT Result, typename Record>
HRESULT MissingVideoBackEnd(ITeskVideoEncoder** out, ITeskLogger*, IRovaVideoInfo*, Record*) {
  *out = nullptr;
  return Result;
}

// No Quick Sync session opens.
constexpr HRESULT kNoQuickSync = TESK_E_QSV_SESSION;
constexpr HRESULT kNoLibrary = TESK_E_LIBRARY_NOT_FOUND;

constexpr EncodeParts kEngineParts{
    .video =
        {
            .CQSVAvcEncoder = CQSVAvcEncoder::CreateInstance,
            .CNvEncAvcEncoder = CNvEncAvcEncoder::CreateInstance,
            .CVCEAvcEncoder = CVCEAvcEncoder::CreateInstance,
            .CQSVHevcEncoder = MissingVideoBackEnd<kNoQuickSync, TeskHevcEncodeParam>,
            .CNvEncHevcEncoder = CNvEncHevcEncoder::CreateInstance,
            .CVCEHevcEncoder = CVCEHevcEncoder::CreateInstance,
            .CQSVAv1Encoder = MissingVideoBackEnd<kNoQuickSync, TeskAv1EncodeParam>,
            .CNvEncAv1Encoder = CNvEncAv1Encoder::CreateInstance,
            .CQSVM2vEncoder = MissingVideoBackEnd<kNoQuickSync, TeskM2vEncodeParam>,
            .CQSVVp9Encoder = MissingVideoBackEnd<kNoQuickSync, TeskVp9EncodeParam>,
            .CVpxEncoder = MissingVideoBackEnd<kNoLibrary, TeskVp9EncodeParam>,
            .CQSVMJpegEncoder = MissingVideoBackEnd<kNoQuickSync, TeskMJpegEncodeParam>,
            .CVfwEncoder = MissingVideoBackEnd<kNoLibrary, TeskVfwEncodeParam>,
        },
    .audio =
        {
            .CMcAacEncoder = CMcAacEncoder::CreateInstance,
            .CMFTMpaEncoder = CMFTMpaEncoder::CreateInstance,
            .COpusEncoder = COpusEncoder::CreateInstance,
            .CPcmEncoder = CPcmEncoder::CreateInstance,
        },
    .multiplexers =
        {
            .CMcMp4Multiplexer = CMcMp4Multiplexer::CreateInstance,
            .CPaxMp4Multiplexer = CPaxMp4Multiplexer::CreateInstance,
            .CMcMptsMultiplexer = CMcMptsMultiplexer::CreateInstance,
            .CMcM2psMultiplexer = CMcM2psMultiplexer::CreateInstance,
            .CWebmMultiplexer = CWebmMultiplexer::CreateInstance,
            .CMJpegAviMultiplexer = CMJpegAviMultiplexer::CreateInstance,
            .CAviMultiplexer = CAviMultiplexer::CreateInstance,
            .CWaveMultiplexer = CWaveMultiplexer::CreateInstance,
        },
};

}  // namespace

const EncodeParts& EngineEncodeParts() { return kEngineParts; }
