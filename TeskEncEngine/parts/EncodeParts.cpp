/*
 * Binds the engine's encoders and multiplexers to the slots of an EncodeParts table, grouped as
 * video, audio and multiplexers. Nothing is created here: the table holds the classes'
 * CreateInstance functions, and a caller gets it from EngineEncodeParts and calls the entry it
 * needs. Code that works through the table does not have to include the headers of the concrete
 * classes.
 */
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
#include "TeskEncEngine/qsv/CQSVAv1Encoder.h"
#include "TeskEncEngine/qsv/CQSVAvcEncoder.h"
#include "TeskEncEngine/qsv/CQSVHevcEncoder.h"
#include "TeskEncEngine/qsv/CQSVM2vEncoder.h"
#include "TeskEncEngine/qsv/CQSVMJpegEncoder.h"
#include "TeskEncEngine/qsv/CQSVVp9Encoder.h"
#include "TeskEncEngine/vfw/CVfwEncoder.h"
#include "TeskEncEngine/vp9/CVpxEncoder.h"
#include "TeskEncEngine/wave/CWaveMultiplexer.h"
#include "TeskEncEngine/webm/CWebmMultiplexer.h"

namespace {

// Each slot carries the name of the class whose factory it holds. The designators must follow the
// order in which the members are declared, or the table does not compile, so a new part needs its
// member in EncodeParts and its line here at the matching place. Being constexpr, the table is
// ready before any code runs and does not depend on the order of static initialization.
constexpr EncodeParts kEngineParts{
    .video =
        {
            .CQSVAvcEncoder = CQSVAvcEncoder::CreateInstance,
            .CNvEncAvcEncoder = CNvEncAvcEncoder::CreateInstance,
            .CVCEAvcEncoder = CVCEAvcEncoder::CreateInstance,
            .CQSVHevcEncoder = CQSVHevcEncoder::CreateInstance,
            .CNvEncHevcEncoder = CNvEncHevcEncoder::CreateInstance,
            .CVCEHevcEncoder = CVCEHevcEncoder::CreateInstance,
            .CQSVAv1Encoder = CQSVAv1Encoder::CreateInstance,
            .CNvEncAv1Encoder = CNvEncAv1Encoder::CreateInstance,
            .CQSVM2vEncoder = CQSVM2vEncoder::CreateInstance,
            .CQSVVp9Encoder = CQSVVp9Encoder::CreateInstance,
            .CVpxEncoder = CVpxEncoder::CreateInstance,
            .CQSVMJpegEncoder = CQSVMJpegEncoder::CreateInstance,
            .CVfwEncoder = CVfwEncoder::CreateInstance,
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

// Returns the same constant table on every call. It lives as long as the program, so the reference
// may be kept, and threads can read it without a lock.
const EncodeParts& EngineEncodeParts() { return kEngineParts; }
