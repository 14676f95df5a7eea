#pragma once
// The encode thread's look at the output volumes every ten seconds: the
// current file's folder and a fast-start work folder need 1 GiB free for
// this user; a folder that has gone away ends the run as a write failure.

#include "TeskLogger.h"
#include "TeskMultiplexer.h"
#include "common/files/VolumeProbe.h"

// S_OK, TESK_E_DISK_FULL ("Not enough free disk space. - %s") or
// TESK_E_WRITE_FILE ("Target folder couldn't be found (err : %d) %s").
[[nodiscard]] HRESULT CheckOutputSpace(ITeskLogger* logger, const VolumeProbe& volumes, ITeskMultiplexer* multiplexer);
