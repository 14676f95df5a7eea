#pragma once
// The transport-stream repair library: rejoins H.264 fields that travel in
// separate PES packets and classifies elementary-stream buffers as frame,
// top field or bottom field. Every buffer handed to ZemTsRepairPutData is
// repaired in place and handed back through the caller's callback.
// Threads: the set of open handles is locked, so any call may come from any
// thread; calls on one handle run one at a time, and a handle closed while
// another thread uses it stays alive until that call returns.

#include <cstdint>

#include "platform/com/Export.h"

struct tagZemTsRepairOutput {
  std::uint32_t reserved;  // always 0
  std::uint8_t* data;      // the buffer of the put, after repair
  std::uint32_t length;
  void* context;  // the context given at open
};

using ZemTsRepairOutputCallback = void (*)(tagZemTsRepairOutput* output);

// Option bit: ZemTsRepairParseVideoEsData answers a bottom field alone with
// ZEM_TS_REPAIR_E_BOTTOM_ONLY.
constexpr std::uint32_t kZemTsRepairReportBottomOnly = 0x1;

struct tagZemTsRepairParam {
  ZemTsRepairOutputCallback callback;  // called once per put; may be null
  void* context;
  std::uint32_t options;
};

// Three flags, set to 1 by the analysis only; the caller clears them.
struct tagZemTsRepairFrameInfo {
  std::int32_t frame;
  std::int32_t top;
  std::int32_t bottom;
};

constexpr std::int32_t ZEM_TS_REPAIR_E_EXCEPTION = static_cast<std::int32_t>(0x80045000);
constexpr std::int32_t ZEM_TS_REPAIR_E_BOTTOM_ONLY = static_cast<std::int32_t>(0x8004500C);

// 0; E_INVALIDARG without parameters or out pointer; ZEM_TS_REPAIR_E_EXCEPTION
// when the context cannot be made.
PLATFORM_EXPORT std::int32_t ZemTsRepairOpen(void** handle, const tagZemTsRepairParam* param);
// Repairs whole 188- or 192-byte packets in place, then calls the callback
// (also after E_FAIL). E_POINTER for a handle that is not open; E_FAIL for
// a length of no whole packets, a packet without sync byte or video data
// past the gathering limit; ZEM_TS_REPAIR_E_EXCEPTION when the H.264 data
// is invalid (no callback then).
PLATFORM_EXPORT std::int32_t ZemTsRepairPutData(void* handle, std::uint8_t* data, std::uint32_t length);
// 0 for a frame or both fields, 1 otherwise, ZEM_TS_REPAIR_E_BOTTOM_ONLY for
// a bottom field alone with kZemTsRepairReportBottomOnly; the first analysis
// of a context discards its data and answers 0. info may be null.
PLATFORM_EXPORT std::int32_t ZemTsRepairParseVideoEsData(void* handle, const std::uint8_t* data, std::uint32_t length,
                                                         tagZemTsRepairFrameInfo* info);
// 0 after closing; 1 for a handle that is not open (null included).
PLATFORM_EXPORT std::int32_t ZemTsRepairClose(void* handle);
