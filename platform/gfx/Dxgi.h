#pragma once
// The DXGI format numbers and sample description that Direct3D 11 callers
// use. Only the formats the host device can hold are named.

#include "platform/win/Types.h"

enum DXGI_FORMAT : UINT {
  DXGI_FORMAT_UNKNOWN = 0,
  DXGI_FORMAT_R10G10B10A2_UNORM = 24,
  DXGI_FORMAT_B8G8R8A8_UNORM = 87,
  DXGI_FORMAT_B8G8R8X8_UNORM = 88,
  DXGI_FORMAT_NV12 = 103,
  DXGI_FORMAT_P010 = 104,
  DXGI_FORMAT_P016 = 105,
  DXGI_FORMAT_YUY2 = 107,
  DXGI_FORMAT_Y210 = 108,
  DXGI_FORMAT_Y216 = 109,
};

struct DXGI_SAMPLE_DESC {
  UINT Count;
  UINT Quality;
};
