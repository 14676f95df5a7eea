/*
 * Asks the NVENC runtime which codecs it encodes and with which features. Init checks for an
 * NVIDIA adapter, creates a Direct3D 11 device, loads the function table and opens a session on
 * that device. It then matches the codec GUIDs the session lists against the known ones and
 * queries the capabilities of each match. Functions_ and session_ are shared by these steps, so
 * loading must come before opening, and opening before any query.
 */
#include "HwEncodeProbe/nvenc/CNvEncChecker.h"

#include <cstring>
#include <vector>

#include "platform/hw/GpuAdapters.h"
#include "platform/hw/NvEncoder.h"

namespace {

using platform::hw::NVENCException;

// The order follows NvEncProbeCodec, since a position here is the index into records_.
const GUID* const kCodecs[] = {&NV_ENC_CODEC_H264_GUID, &NV_ENC_CODEC_HEVC_GUID, &platform::hw::kNvEncCodecAv1Guid};

}  // namespace

CNvEncChecker::~CNvEncChecker() {
  // The session was opened on device_, so it has to end before the device is released. Both tests
  // matter because Init may have stopped before loading the table or opening a session.
  if (session_ && functions_.nvEncDestroyEncoder) functions_.nvEncDestroyEncoder(session_);
  session_ = nullptr;
  for (auto& record : records_) record.reset();
  context_.Reset();
  device_.Reset();
}

HRESULT CNvEncChecker::Init() {
  bool nvidia = false;
  // Looking at the adapters first avoids creating a device and loading the runtime on machines
  // without NVIDIA hardware.
  for (const platform::hw::GpuAdapter& adapter : platform::hw::EnumerateGpuAdapters()) {
    if (adapter.vendorId == platform::hw::kNvidiaVendorId) {
      nvidia = true;
      break;
    }
  }
  if (!nvidia) return E_FAIL;
  // The NVIDIA adapter draws through the one host Direct3D 11 device.
  const HRESULT hr = D3D11CreateDevice(nullptr, D3D_DRIVER_TYPE_HARDWARE, nullptr, 0, nullptr, 0, D3D11_SDK_VERSION,
                                       device_.ReleaseAndGetAddressOf(), nullptr, context_.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  // Loading and opening report failure by NVENCException; the handler turns it into E_FAIL, so
  // callers see only an HRESULT.
  try {
    LoadNvEncApi();
    if (!functions_.nvEncOpenEncodeSessionEx)
      throw NVENCException("EncodeAPI not found", platform::hw::kNvEncNoEncodeDevice);
    // The session is opened with a DirectX device, so a runtime that does not take one is turned
    // away before the attempt.
    if (!platform::hw::NvEncodeSessionsTakeD3D11Devices())
      throw NVENCException("the NVENC runtime needs a CUDA device", platform::hw::kNvEncUnsupportedDevice);
    NV_ENC_OPEN_ENCODE_SESSION_EX_PARAMS open{};
    open.version = platform::hw::kNvEncOpenSessionExParamsVer;
    open.deviceType = NV_ENC_DEVICE_TYPE_DIRECTX;
    open.device = device_.Get();
    open.apiVersion = platform::hw::kNvEncSessionApiVersion;
    const NVENCSTATUS status = functions_.nvEncOpenEncodeSessionEx(&open, &session_);
    if (status != NV_ENC_SUCCESS) {
      // Clearing the handle keeps the destructor from destroying a session that never opened.
      session_ = nullptr;
      throw NVENCException("nvEncOpenEncodeSessionEx failed", status);
    }
  } catch (const NVENCException&) {
    context_.Reset();
    device_.Reset();
    return E_FAIL;
  }
  // If the count cannot be had it stays 0, the list is empty, and Init still returns S_OK with no
  // records.
  std::uint32_t count = 0;
  if (functions_.nvEncGetEncodeGUIDCount) functions_.nvEncGetEncodeGUIDCount(session_, &count);
  std::vector<GUID> guids(count, GUID{});
  std::uint32_t filled = 0;
  if (count && functions_.nvEncGetEncodeGUIDs) functions_.nvEncGetEncodeGUIDs(session_, guids.data(), count, &filled);
  for (const GUID& guid : guids) {
    // GUIDs outside the table are skipped. A session listing H.264 and HEVC fills slots 0 and 1
    // and leaves slot 2 null, which Has reports as unsupported.
    for (std::size_t slot = 0; slot < std::size(kCodecs); ++slot) {
      if (!(guid == *kCodecs[slot])) continue;
      records_[slot] = std::make_unique<NvEncCapsRecord>();
      QueryCodecCaps(guid, *records_[slot]);
    }
  }
  return S_OK;
}

// Fills functions_ or throws. The version test comes before the instance is created, so a driver
// that is too old is refused without touching the table.
void CNvEncChecker::LoadNvEncApi() {
  const platform::hw::NvEncodeEntryPoints entry = platform::hw::CurrentNvEncodeEntryPoints();
  if (!entry.getMaxSupportedVersion)
    throw NVENCException("NVENC runtime is not installed", platform::hw::kNvEncNoEncodeDevice);
  std::uint32_t version = 0;
  const NVENCSTATUS status = entry.getMaxSupportedVersion(&version);
  if (status != NV_ENC_SUCCESS) throw NVENCException("NvEncodeAPIGetMaxSupportedVersion failed", status);
  if (version < platform::hw::kNvEncApiVersion13)
    throw NVENCException("current driver version does not support this NvEncodeAPI version",
                         platform::hw::kNvEncInvalidVersion);
  if (!entry.createInstance)
    throw NVENCException("NvEncodeAPICreateInstance not found", platform::hw::kNvEncNoEncodeDevice);
  std::memset(static_cast<void*>(&functions_), 0, sizeof functions_);
  // The NVENC API reads the version from the caller's structure, so it must be set after the
  // clearing and before createInstance.
  functions_.version = platform::hw::kNvEncFunctionListVer;
  const NVENCSTATUS created = entry.createInstance(&functions_);
  if (created != NV_ENC_SUCCESS) throw NVENCException("NvEncodeAPICreateInstance failed", created);
}

void CNvEncChecker::QueryCodecCaps(const GUID& codec, NvEncCapsRecord& record) const {
  std::memset(&record, 0, sizeof record);
  // The two arrays are parallel: entry i of capabilities decides entry i of flags, so a new flag
  // needs an entry at the same place in both.
  std::int32_t* const flags[] = {&record.bBFrames, &record.bInterlaced, &record.bCabac, &record.bYuv422};
  const int capabilities[] = {platform::hw::kNvEncCapsBFrameRefMode, platform::hw::kNvEncCapsFieldEncoding,
                              platform::hw::kNvEncCapsCabac, platform::hw::kNvEncCapsYuv422Encode};
  for (std::size_t i = 0; i < std::size(capabilities); ++i) {
    int value = 0;
    if (session_ && functions_.nvEncGetEncodeCaps) {
      NV_ENC_CAPS_PARAM parameter{};
      parameter.version = platform::hw::kNvEncCapsParamVer;
      parameter.capsToQuery = static_cast<NV_ENC_CAPS>(capabilities[i]);
      // A failed query counts as unsupported for this flag only; the remaining ones are still
      // asked. Any nonzero value is stored as 1, so a reported 2 also becomes 1.
      if (functions_.nvEncGetEncodeCaps(session_, codec, &parameter, &value) != NV_ENC_SUCCESS) value = 0;
    }
    *flags[i] = value != 0 ? 1 : 0;
  }
}

// The buffer is not checked, so it must be non-null and have room for the whole record.
bool CNvEncChecker::CopyCaps(NvEncProbeCodec codec, void* buffer) const {
  const auto& record = records_[static_cast<int>(codec)];
  if (!record) return false;
  std::memcpy(buffer, record.get(), sizeof *record);
  return true;
}
