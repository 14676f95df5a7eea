#pragma once
// Everything the media tool library exports.

#include "RovaAudio.h"
#include "RovaBuffer.h"
#include "RovaD3D11TextureVideoFrame.h"
#include "RovaGenericFileReader.h"
#include "RovaImageOverlay.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
