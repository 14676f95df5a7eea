#pragma once
// Converts interleaved PCM sample frames between formats: 8-bit unsigned,
// 16-bit and 24-bit signed little-endian and 32-bit float samples, and
// channel counts. Channels the destination lacks are dropped (no mixing);
// mono becomes stereo by copying, other missing channels stay silent (zero
// bytes). A pair of sample sizes without a rule leaves the destination zero.

#include "RovaAudio.h"

// destination holds sampleFrames times the destination's block align bytes.
// Always 0.
INT ConvertAudioSamples(INT sampleFrames, const BYTE* source, IRovaAudioInfo* sourceFormat, BYTE* destination,
                        IRovaAudioInfo* destinationFormat);
