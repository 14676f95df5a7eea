#pragma once
// The recording date and length a content file states.

#include <optional>

#include "PaxContentParser.h"

// The content's start time; a UTC start time, when the content has one,
// converted to local time replaces it. The start time's own failure when
// it cannot be read.
[[nodiscard]] HRESULT ContentRecordDate(IPaxContentParser* parser, SYSTEMTIME* date);

// End minus start in whole seconds from the local times, else from the UTC
// times; nullopt when neither pair is readable or either time of the pair is
// not a valid time from 1900 on. A negative length counts as 0.
std::optional<LONG> ContentRecordedSeconds(IPaxContentParser* parser);
