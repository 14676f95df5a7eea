#include "platform/xml/XmlLibrary.h"

#include <libxml/globals.h>
#include <libxml/parser.h>

#include "platform/com/Boundary.h"
#include "platform/win/DebugOutput.h"

namespace platform::xml {
namespace {

// Called from the library's C code, which no exception may cross; a message
// that cannot be logged is lost.
void OnStructuredError(void*, xmlErrorPtr error) {
  if (!error) return;
  GuardResult([&] {
    ReportXmlError(*error);
    return S_OK;
  });
}

// A printf-style message in one or more pieces; its text is not shown.
void OnGenericMessage(void*, const char*, ...) {
  GuardResult([] {
    DebugOutput(L"XML library: a message was withheld");
    return S_OK;
  });
}

}  // namespace

void InitializeXmlLibrary() {
  static const bool initialized = [] {
    xmlInitParser();
    return true;
  }();
  (void)initialized;
}

void ReportXmlError(const xmlError& error) {
  if (error.file) {
    DebugOutput(L"XML library: error %d in %S at line %d, column %d", error.code, error.file, error.line, error.int2);
  } else {
    DebugOutput(L"XML library: error %d", error.code);
  }
}

XmlThreadMessages::XmlThreadMessages()
    : generic_(xmlGenericError),
      genericContext_(xmlGenericErrorContext),
      structured_(xmlStructuredError),
      structuredContext_(xmlStructuredErrorContext) {
  xmlSetGenericErrorFunc(nullptr, OnGenericMessage);
  xmlSetStructuredErrorFunc(nullptr, OnStructuredError);
}

XmlThreadMessages::~XmlThreadMessages() {
  xmlSetStructuredErrorFunc(structuredContext_, structured_);
  xmlSetGenericErrorFunc(genericContext_, generic_);
}

}  // namespace platform::xml
