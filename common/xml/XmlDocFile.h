#pragma once
// Every XML file of the system is read and written whole through this pair.
// Loads and saves of one path (spelled the same way) exclude each other
// across threads and processes through the file's named lock
// (CNamedFileMutexLock.h); a save replaces the file only by renaming a
// completely written and synced "<path>.tmp" over it, so a reader never sees
// half a file. Saved files are private to the user (0600) and end their
// lines in CR LF, as the Windows system wrote them.
//
// Threads: any thread may call; a document must not change while it is being
// saved from another thread.

#include <memory>
#include <string_view>

#include <tinyxml2.h>

#include "JovLogWriter.h"

using XmlDocumentHolder = std::shared_ptr<tinyxml2::XMLDocument>;

// Puts a new document into holder (the old one is let go) and reads path into
// it. S_OK when the file was read and parsed; E_FAIL, logged, when it is
// missing, too large, not well-formed or has a tag with more attributes (64)
// than any of these files uses, which is refused before the parser sees it;
// another failure, logged, when it is there but could not be read (no
// permission, an I/O error, not a regular file, its lock could not be
// taken), so that a caller never takes such a file for a damaged one. log
// may be null.
[[nodiscard]] HRESULT XmlDocLoadFromFile(IJovLogWriter* log, XmlDocumentHolder& holder, std::wstring_view path);

// Writes document to path, making missing folders (private to the user).
// E_ACCESSDENIED, logged, when path is a symbolic link, which stays as it is.
// E_FAIL, logged, when document is null, path is empty or ends in a folder
// separator, or the temporary file cannot be written (the target stays as
// it was); the error of the rename as an HRESULT when the temporary file
// cannot replace the target, which then stays beside it.
[[nodiscard]] HRESULT XmlDocSaveToFile(IJovLogWriter* log, const XmlDocumentHolder& document, std::wstring_view path);

// The same, with the document printed by printer, a printer into memory that
// prints some of the document's elements otherwise.
[[nodiscard]] HRESULT XmlDocSaveToFile(IJovLogWriter* log, tinyxml2::XMLDocument& document,
                                       tinyxml2::XMLPrinter& printer, std::wstring_view path);
