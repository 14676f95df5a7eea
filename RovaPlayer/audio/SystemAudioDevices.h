#pragma once
// The device players' makers over the system's sound device
// (platform/audio). A device that does not open logs the sound system's
// reason and fails its player, so the next player is tried.

#include "RovaLogger.h"
#include "RovaPlayer/audio/AudioOutputChoice.h"

AudioDeviceMakers SystemAudioDevices(IRovaLogger* logger);
