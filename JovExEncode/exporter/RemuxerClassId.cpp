/*
 * Hands out the remuxer's class id without exposing its header.
 */
#include "JovExEncode/exporter/RemuxerClassId.h"

#include "TeskRemuxer.h"

const CLSID& RemuxerClassId() { return CLSID_TeskRemuxer; }
