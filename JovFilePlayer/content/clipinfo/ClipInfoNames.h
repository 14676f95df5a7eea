#pragma once
// The names the clip information page shows for the reader engine's format
// codes and the colour description code points; "Unknown" for others.

#include <string>

#include "platform/win/Types.h"

std::wstring ContainerName(UINT code);
std::wstring VideoFormatName(UINT code);
std::wstring AudioFormatName(UINT code);
std::wstring ChromaFormatName(INT code);
std::wstring BitDepthName(INT bits);
std::wstring ColorPrimariesName(INT code);
std::wstring TransferCharacteristicsName(INT code);
std::wstring MatrixCoefficientsName(INT code);
