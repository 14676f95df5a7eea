#pragma once
// The remux engine's class id, from a file of its own: the remuxer's header
// and the job description library's name two channel-map records alike, so
// no file may include both.

#include "platform/com/Guid.h"

const CLSID& RemuxerClassId();
