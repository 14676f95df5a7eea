#pragma once
// Loading and saving a content document as a content description file.

#include "PaxContentParser.h"
#include "platform/xml/XmlReader.h"

// Fills the document (reset beforehand) from the file. S_OK when the root's
// version was read; E_FAIL when the file is missing, unreadable, no XML, has
// a document type declaration or no readable version; PAX_E_DECIPHER_FAILED
// when the document is filled but protected texts could not be deciphered
// and were left empty.
// The error of reading the file when it could not be read to its end (the
// document then holds only what came before; a file that is cut or turns
// into damaged text is no such error).
[[nodiscard]] HRESULT ReadContentFile(LPCWSTR path, IPaxContentParser* document, LPCWSTR password);
// The same over an opened reader.
[[nodiscard]] HRESULT ReadContentDocument(platform::xml::XmlReader& input, IPaxContentParser* document,
                                          LPCWSTR password);
// Whether a result of ReadContentFile says the file could not be read whole.
bool IsContentReadFailure(HRESULT result);

// Writes the document to a new file beside the target and puts it in the
// target's place only when every step succeeded (CReplacingFile says who
// may read it). The old file stays as it was on any failure; a text XML
// cannot carry is logged by its element and attribute. E_INVALIDARG for
// password mode with an empty password.
[[nodiscard]] HRESULT WriteContentFile(LPCWSTR path, IPaxContentParser* document, LPCWSTR password);
