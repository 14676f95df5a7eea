#pragma once
// The hardware encoders this machine has for H.264 and HEVC, asked of the
// probe library in the program folder, which is loaded at the first call and
// kept; a library that cannot be loaded answers none.

#include "JovExEncode/exportpage/HardwareEncoder.h"

HardwareEncoders ProbeHardwareEncoders();
