#pragma once
// Test help for content documents: open one through the server as a client
// does, fill every property of the model, and write a whole model out as
// text so that two models compare deeply in one EXPECT_EQ with a readable
// difference.

#include <string>

#include "PaxContentParser.h"
#include "platform/com/ComPtr.h"
#include "platform/win/Module.h"

class ContentDocuments {
 public:
  ContentDocuments();
  platform::ComPtr<IPaxContentParser> Create();

 private:
  platform::Module server_;
  platform::ComPtr<IClassFactory> factory_;
};

// Every element, attribute and list of the file format, with texts outside
// ASCII and characters that XML escapes; protection mode as given.
void FillEverything(IPaxContentParser* document, LONG mode);

std::wstring DumpDocument(IPaxContentParser* document);

HRESULT Load(IPaxContentParser* document, const std::string& path, const wchar_t* password = L"");
HRESULT Save(IPaxContentParser* document, const std::string& path, const wchar_t* password = L"");
