#pragma once
// Everything the media tool library exports.

#include "RovaBuffer.h"
#include "RovaVideoInfo.h"
