/*
 * Connects a format object to a recorder in a fixed order: check the recorder, check that the
 * format was created, ask for support, then set the recorder and the client name. The first
 * failure ends the sequence and comes back as a code with a readable text.
 */
#include "JovOpticalDriveUtil/DiscFormatBinding.h"

#include "platform/text/Format.h"

DiscFormatBinding BindDiscFormat(platform::imapi::DiscFormat* format, HRESULT created, CDiscRecorderImpl* recorder,
                                 const std::wstring& clientName, const wchar_t* className,
                                 const wchar_t* interfaceName) {
  if (!recorder || !recorder->GetInterface())
    return {E_FAIL, platform::FormatWide(L"Error - %s::Initialize - pDiscRecorder is NULL", className)};
  // A null format with a success code still has to fail, so E_FAIL replaces that code.
  if (FAILED(created) || !format)
    return {FAILED(created) ? created : E_FAIL,
            platform::FormatWide(L"Unable to Initialize %s - Error:0x%08x", interfaceName, created)};
  bool supported = false;
  // A failed query and a plain "not supported" give the same result, and the query's own code is
  // dropped.
  if (HRESULT result = format->IsRecorderSupported(*recorder->GetInterface(), supported); FAILED(result) || !supported)
    return {E_FAIL, L"Recorder not supported"};
  if (HRESULT result = format->PutRecorder(recorder->GetInterface()); FAILED(result))
    return {result, platform::FormatWide(L"%s->put_Recorder Failed - Error:0x%08x", interfaceName, result)};
  if (HRESULT result = format->PutClientName(clientName); FAILED(result))
    return {result, platform::FormatWide(L"%s->put_ClientName Failed - Error:0x%08x", interfaceName, result)};
  // The defaults of the structure stand for success: S_OK and no text.
  return {};
}
