/*
 * Answers yes/no and capability questions about hardware encoders from stored probe results. An
 * exported function picks a vendor and a slot; the two helpers fetch that vendor's cache and read
 * the slot. The first question to a vendor runs its whole probe, so it can be slow, and it also
 * settles the answers for that vendor's other codecs. The CUDA question bypasses the caches.
 */
#include "HwEncodeProbe.h"
#include "HwEncodeProbe/probe/CQsvEncChecker.h"
#include "HwEncodeProbe/probe/CVendorEncCheckers.h"
#include "HwEncodeProbe/probe/CudaRuntime.h"
#include "HwEncodeProbe/probe/ProbeCaches.h"

namespace {

// A slot is a plain index that means something only for its own vendor: H264 is 2 in the Quick
// Sync enum but 0 in the NVENC one. A mismatched pair still compiles, so take both from the same
// checker.
BOOL Has(ProbeVendor vendor, std::size_t slot) { return VendorCache(vendor).Has(slot) ? TRUE : FALSE; }

// FALSE covers both a null caps and a codec without a record, and leaves the caller's structure
// untouched.
BOOL Copy(ProbeVendor vendor, std::size_t slot, HW_ENCODER_CAPS* caps) {
  return VendorCache(vendor).Copy(slot, caps) ? TRUE : FALSE;
}

}  // namespace

BOOL CanUseQsvHardwareMPEG2() { return Has(ProbeVendor::Qsv, CQsvEncChecker::Mpeg2); }
BOOL CanUseQsvHardwareVP9() { return Has(ProbeVendor::Qsv, CQsvEncChecker::Vp9); }
BOOL CanUseQsvHardwareH264() { return Has(ProbeVendor::Qsv, CQsvEncChecker::H264); }
BOOL CanUseQsvHardwareHEVC() { return Has(ProbeVendor::Qsv, CQsvEncChecker::Hevc); }
BOOL CanUseQsvHardwareAV1() { return Has(ProbeVendor::Qsv, CQsvEncChecker::Av1); }
BOOL CanUseNvEncHardwareH264() { return Has(ProbeVendor::NvEnc, CNvEncCheckerCache::H264); }
BOOL CanUseNvEncHardwareHEVC() { return Has(ProbeVendor::NvEnc, CNvEncCheckerCache::Hevc); }
BOOL CanUseNvEncHardwareAV1() { return Has(ProbeVendor::NvEnc, CNvEncCheckerCache::Av1); }
BOOL CanUseVceEncHardwareH264() { return Has(ProbeVendor::Vce, CVceEncCheckerCache::H264); }
BOOL CanUseVceEncHardwareHEVC() { return Has(ProbeVendor::Vce, CVceEncCheckerCache::Hevc); }
BOOL CanUseVceEncHardwareAV1() { return Has(ProbeVendor::Vce, CVceEncCheckerCache::Av1); }
// The runtime is loaded and asked again at every call, so unlike the cached answers this one can
// change while the process runs.
BOOL CanUseCudaHardware() { return CudaRuntimeHasDevice() ? TRUE : FALSE; }

BOOL GetQsvEncHardwareMPEG2Caps(HW_ENCODER_CAPS* caps) { return Copy(ProbeVendor::Qsv, CQsvEncChecker::Mpeg2, caps); }
BOOL GetQsvEncHardwareVP9Caps(HW_ENCODER_CAPS* caps) { return Copy(ProbeVendor::Qsv, CQsvEncChecker::Vp9, caps); }
BOOL GetQsvEncHardwareH264Caps(HW_ENCODER_CAPS* caps) { return Copy(ProbeVendor::Qsv, CQsvEncChecker::H264, caps); }
BOOL GetQsvEncHardwareHEVCCaps(HW_ENCODER_CAPS* caps) { return Copy(ProbeVendor::Qsv, CQsvEncChecker::Hevc, caps); }
BOOL GetQsvEncHardwareAV1Caps(HW_ENCODER_CAPS* caps) { return Copy(ProbeVendor::Qsv, CQsvEncChecker::Av1, caps); }
BOOL GetNvEncHardwareH264Caps(HW_ENCODER_CAPS* caps) {
  return Copy(ProbeVendor::NvEnc, CNvEncCheckerCache::H264, caps);
}
BOOL GetNvEncHardwareHEVCCaps(HW_ENCODER_CAPS* caps) {
  return Copy(ProbeVendor::NvEnc, CNvEncCheckerCache::Hevc, caps);
}
BOOL GetNvEncHardwareAV1Caps(HW_ENCODER_CAPS* caps) { return Copy(ProbeVendor::NvEnc, CNvEncCheckerCache::Av1, caps); }
BOOL GetVceEncHardwareH264Caps(HW_ENCODER_CAPS* caps) {
  return Copy(ProbeVendor::Vce, CVceEncCheckerCache::H264, caps);
}
BOOL GetVceEncHardwareHEVCCaps(HW_ENCODER_CAPS* caps) {
  return Copy(ProbeVendor::Vce, CVceEncCheckerCache::Hevc, caps);
}
BOOL GetVceEncHardwareAV1Caps(HW_ENCODER_CAPS* caps) { return Copy(ProbeVendor::Vce, CVceEncCheckerCache::Av1, caps); }
