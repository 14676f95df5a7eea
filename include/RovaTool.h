#pragma once
// Everything the media tool library exports.
// Threads: the factories share no state and may be called on any thread; each header gives its objects' rule.

#include "RovaAudio.h"
#include "RovaBuffer.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaFrameRateConverter.h"
#include "RovaGenericFileReader.h"
#include "RovaImageEncoder.h"
#include "RovaImageOverlay.h"
#include "RovaSampleCalc.h"
#include "RovaSamplingRateConverter.h"
#include "RovaStretch.h"
#include "RovaThreadPool.h"
#include "RovaVideoFrame.h"
#include "RovaVideoFrameFiller.h"
#include "RovaVideoInfo.h"
