#pragma once
// Tells the container of a media file from its first bytes: MPEG transport
// stream (188- or 192-byte packets), MPEG program stream, ISO base media
// (MP4 or QuickTime) or EBML (Matroska or WebM). Stateless; any thread.

#include "RovaFileReader.h"
#include "RovaGenericFileReader.h"

// container gets a RovaMediaFormatCode of the container family,
// RovaContainer_Unknown when no probe matched. An empty file is E_FAIL; an
// EBML header that breaks off or holds a malformed number is E_FAIL with the
// reason in the log.
[[nodiscard]] HRESULT ProbeContainerFile(const wchar_t* path, IRovaLogger* logger, UINT* container);

// The same over an open source, read from its start.
[[nodiscard]] HRESULT ProbeContainer(IRovaGenericFileReader* file, IRovaLogger* logger, UINT* container);
