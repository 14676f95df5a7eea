#pragma once
// Everything the media tool library exports.

#include "RovaBuffer.h"
#include "RovaImageOverlay.h"
#include "RovaVideoFrame.h"
#include "RovaVideoInfo.h"
