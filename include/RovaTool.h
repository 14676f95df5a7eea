#pragma once
// Everything the media tool library exports.

#include "RovaBuffer.h"
#include "RovaGenericFileReader.h"
#include "RovaVideoInfo.h"
