#pragma once
// The process-wide vendor caches: created and probed at the first ask of
// their vendor, under that vendor's lock, never replaced; destroyed when
// the library unloads, AMF first, then NVENC, then Quick Sync.

#include "HwEncodeProbe/probe/CEncCheckerCache.h"

enum class ProbeVendor { Qsv, NvEnc, Vce };

// The vendor's cache, probed once.
const CEncCheckerCache& VendorCache(ProbeVendor vendor);
// How many times the vendor's probe ran in this process.
int VendorProbeRuns(ProbeVendor vendor);
