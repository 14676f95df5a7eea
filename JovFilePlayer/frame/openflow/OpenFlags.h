#pragma once
// The timeline player's open flags from the player settings: which readers
// and decoders to prefer, seeking and buffering, and how the preview shows.

#include "JovPlayerSetting.h"
#include "JovProductPlayerSetting.h"
#include "common/log/JovLog.h"

// usesContentParser: the files come from a content description file.
UINT MakeOpenFlags(const CJovLog& log, IJovProductPlayerSetting* product, IJovPlayerSetting* settings,
                   bool usesContentParser);
