#pragma once
// What a reader offers beside its media: masks painted into the pictures it
// delivers, image overlays handed to its frames, and the routing of its
// audio channels.
// Threads: each control locks every operation, so a user-interface thread may change it while another thread reads.

#include "RovaFileReader.h"

// One mask rectangle over a range of frames.
struct MASK_INFO {
  INT startFrame;
  INT endFrame;  // first frame no longer covered; 0x7fffffff for the rest of the file
  INT x;
  INT y;
  INT width;
  INT height;
  BYTE reserved1[8];
  INT kind;  // 0 solid colour; 1 to 3 kept with their parameters but not painted
  BYTE reserved2[4];
  BYTE red;
  BYTE green;
  BYTE blue;
  BYTE parameters[29];
};
static_assert(sizeof(MASK_INFO) == 72);

constexpr INT MASK_KIND_SOLID = 0;

struct IRovaFileReaderMaskControl : IUnknown {
  // Keeps a copy; reserved is not read.
  [[nodiscard]] virtual HRESULT AddMask(const MASK_INFO* mask, INT reserved) noexcept = 0;
  virtual INT GetMaskCount() noexcept = 0;
  // In painting order (ascending end frame, then order of adding); the
  // record stays valid until it is removed. E_INVALIDARG outside 0..count-1.
  [[nodiscard]] virtual HRESULT GetMask(INT index, const MASK_INFO** mask) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveMask(INT index) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearMasks() noexcept = 0;

 protected:
  ~IRovaFileReaderMaskControl() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReaderMaskControl, "6C64B88B-C11A-43D2-A587-17A1F5193F4A");

struct IRovaFileReaderMaskAdapter : IUnknown {
  // S_OK after painting every covering mask, S_FALSE when no mask ends after
  // the frame; a failure when a covering mask could not be painted.
  [[nodiscard]] virtual HRESULT ApplyMasks(INT frame, IRovaVideoFrame* destination) noexcept = 0;

 protected:
  ~IRovaFileReaderMaskAdapter() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReaderMaskAdapter, "CF0F48ED-C2FF-461A-9260-8E998FF7211A");

// Image overlays attached to frame ranges; a start or end of -1 means the
// first frame or the end of the file.
struct IRovaFileReaderImageOverlayControl : IUnknown {
  [[nodiscard]] virtual HRESULT AddOverlay(INT startFrame, INT endFrame, IRovaImageOverlay* image,
                                           UINT64 id) noexcept = 0;
  virtual INT GetOverlayCount() noexcept = 0;
  // Every output may be null. E_INVALIDARG outside 0..count-1.
  [[nodiscard]] virtual HRESULT GetOverlay(INT index, INT* startFrame, INT* endFrame, IRovaImageOverlay** image,
                                           UINT64* id) noexcept = 0;
  // The first entry with id; E_INVALIDARG when none has it.
  [[nodiscard]] virtual HRESULT FindOverlay(UINT64 id, INT* startFrame, INT* endFrame,
                                            IRovaImageOverlay** image) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveOverlay(INT index) noexcept = 0;
  [[nodiscard]] virtual HRESULT RemoveOverlayById(UINT64 id) noexcept = 0;
  virtual HRESULT ClearOverlays() noexcept = 0;

 protected:
  ~IRovaFileReaderImageOverlayControl() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReaderImageOverlayControl, "97C6913B-B976-4AE3-8204-95C02CD65B34");

constexpr int AUDIO_CHANNEL_MAP_OUTPUTS = 8;

// Output channel i takes the average of the source channels whose bits are
// set in sourceBits[i]. Mode 0 leaves the audio as it is.
struct AUDIO_CHANNEL_MAP {
  INT mode;
  INT channelCount;
  BYTE sourceBits[AUDIO_CHANNEL_MAP_OUTPUTS];
};
static_assert(sizeof(AUDIO_CHANNEL_MAP) == 16);

struct IRovaFileReaderAudioChannelMap : IUnknown {
  [[nodiscard]] virtual HRESULT SetChannelMap(const AUDIO_CHANNEL_MAP* map) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetChannelMap(AUDIO_CHANNEL_MAP* map) noexcept = 0;
  // The identity map over the format's channels, mode 0.
  [[nodiscard]] virtual HRESULT Reset() noexcept = 0;

 protected:
  ~IRovaFileReaderAudioChannelMap() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReaderAudioChannelMap, "6C47A1ED-5052-4C0A-B8FB-230A1F39D753");

struct IRovaFileReaderChannelMapAdapter : IUnknown {
  virtual INT GetMode() noexcept = 0;
  // Rewrites count sample frames of interleaved PCM in the map's format.
  [[nodiscard]] virtual HRESULT Apply(BYTE* samples, INT count) noexcept = 0;

 protected:
  ~IRovaFileReaderChannelMapAdapter() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReaderChannelMapAdapter, "D48EE647-763A-4D08-B1B8-C78C7DAC0036");
