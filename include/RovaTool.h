#pragma once
// Everything the media tool library exports.

#include "RovaAudio.h"
#include "RovaBuffer.h"
#include "RovaGenericFileReader.h"
#include "RovaVideoInfo.h"
