#pragma once
// What every user of libxml2 in the process does first: the library's
// one-time set-up, and keeping its messages off standard error. Those
// messages may quote the document (patient texts), so they reach the
// diagnostic channel as an error number and a position only.

#include <libxml/xmlerror.h>

namespace platform::xml {

// Sets libxml2 up once per process. Its set-up is lazy and not safe when
// two threads make their first parser or writer at the same moment.
void InitializeXmlLibrary();

// One line on the diagnostic channel for a libxml2 error: its number and,
// where the error has them, the file and position.
void ReportXmlError(const xmlError& error);

// While it lives, libxml2's messages on this thread (its handlers are per
// thread) go to ReportXmlError; the handlers before it come back when it
// goes. Made and destroyed on one thread, innermost first.
class XmlThreadMessages {
 public:
  XmlThreadMessages();
  ~XmlThreadMessages();
  XmlThreadMessages(const XmlThreadMessages&) = delete;
  XmlThreadMessages& operator=(const XmlThreadMessages&) = delete;

 private:
  xmlGenericErrorFunc generic_;
  void* genericContext_;
  xmlStructuredErrorFunc structured_;
  void* structuredContext_;
};

}  // namespace platform::xml
