#pragma once
// The content description file of an export for the content installer:
// the open clip's content with its channels replaced by one channel per
// job, holding one movie item per output file with its time, duration and
// frame count as the reader engine reads the file.

#include "JovExEncode/postaction/ContentInstallerInfo.h"
#include "JovLogWriter.h"
#include "PaxContentParser.h"

// Finds the channel of the open content whose movie item names a source of
// the record's job (letter case ignored) and takes its id and name, and the
// moment the job's first matching source starts. E_FAIL, the record as it
// was, when no item names one.
[[nodiscard]] HRESULT MatchChannelJob(IPaxContentParser& host, HDX_CHANNEL_JOB_INFO& record);

// Adds one channel per record to the document, with one movie item per
// output file; readerType chooses the reader engine's open flags as the
// export page does. Any output file the reader engine cannot read fails
// the whole, since the installer would register a movie item without its
// duration; the channels are added all the same.
[[nodiscard]] HRESULT AddChannelsToContent(IJovLogWriter* log, IPaxContentParser& document,
                                           const HdxChannelJobList& records, INT readerType);
