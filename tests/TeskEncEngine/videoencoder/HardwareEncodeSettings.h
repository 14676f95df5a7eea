#pragma once
// The record a hardware back-end test starts from: variable bitrate
// 1 Mbit/s (peak 2 Mbit/s), fastest preset, GOP 10, 8 bits, on the device
// the back end answers to.

#include "TeskEncodeParam.h"

template <typename Record>
Record HardwareEncodeSettings(INT encodeDevice) {
  Record settings{};
  settings.RateControlMode = 1;
  settings.Bitrate = 1000000;
  settings.MaxBitrate = 2000000;
  settings.EncodeDevice = encodeDevice;
  settings.EncodeQuality = 7;
  settings.GopNum = 10;
  settings.BitDepth = 8;
  return settings;
}
