#pragma once
// The hardware encoders this machine has for H.264 and HEVC, asked of the
// probe library in the program folder when first needed; a library that
// cannot be loaded answers none.

#include "JovExEncode/exportpage/HardwareEncoder.h"

HardwareEncoders ProbeHardwareEncoders();
