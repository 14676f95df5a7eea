#pragma once
// Binding a data or erase format to a recorder under a client name, with
// the error texts of the format's interface name.

#include <memory>
#include <string>

#include "JovOpticalDriveUtil/CDiscRecorder.h"
#include "platform/imapi/Imapi.h"

struct DiscFormatBinding {
  HRESULT result = S_OK;
  std::wstring error;
};

// className names the wrapper in the "recorder is NULL" text, interfaceName
// the format in the others ("IDiscFormat2Data").
DiscFormatBinding BindDiscFormat(platform::imapi::DiscFormat* format, HRESULT created, CDiscRecorderImpl* recorder,
                                 const std::wstring& clientName, const wchar_t* className,
                                 const wchar_t* interfaceName);
