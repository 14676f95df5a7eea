#pragma once
// The media file reader contract every reader of the reader engine answers:
// stream format codes, open flags, the engine's result codes and the
// reader interfaces.
// Threads: each reader serialises its operations with one lock of its own, so a reader takes calls from any thread, one
// at a time.

#include "RovaMediaFormat.h"
#include "RovaTool.h"
#include "platform/win/Event.h"

struct RovaStreamFormat {
  UINT video;
  UINT audio;
  UINT container;
};

// Open flags; bits combine.
enum RovaReaderOpenFlags : UINT {
  RovaOpen_Nvdec = 0x1,
  RovaOpen_QuickSync = 0x2,
  RovaOpen_LowLevelFirst = 0x4,         // MPEG/MP4 family: the low-level reader before the codec SDK's
  RovaOpen_OldSdkReaderFirst = 0x8,     // the older codec-SDK reader before the import-API reader
  RovaOpen_RetryOtherSdkReader = 0x10,  // when the first codec-SDK reader fails, try the other
  RovaOpen_NoIndexMode = 0x20,          // the codec SDK may not use its index mode
  RovaOpen_AudioOnly = 0x40,            // opened for its sound; the video stream may be absent
  RovaOpen_Still = 0x80,                // still images may be opened
  RovaOpen_StillSequence = 0x100,       // still images, with numbered-run detection
  RovaOpen_NativeFileAccess = 0x200,    // the codec SDK reads through IRovaGenericFileReader
  RovaOpen_Amf = 0x400,                 // decode video with AMD AMF
  RovaOpen_TimeAddressed = 0x800,       // the time-addressed readers and demuxers
  RovaOpen_RecorderFrameRate = 0x1000,  // measure an MP4 recording's display rate from its sample index
  RovaOpen_HardwareDecoders = 0x403,    // Nvdec | QuickSync | Amf
  RovaOpen_LowLevelPreferred = 0x407,   // HardwareDecoders | LowLevelFirst
};

// The reader engine's result codes. The sample calculator's
// ROVA_E_UNKNOWN_FRAME_RATE (0x80042015) and the file reader's
// ROVA_E_HTTP_TRANSFER_FAILED (0x80042019) complete the range.
constexpr HRESULT ROVA_E_FRAME_NOT_READY = static_cast<HRESULT>(0x80042001);
constexpr HRESULT ROVA_E_NOT_SUPPORTED = static_cast<HRESULT>(0x80042003);  // no usable container, demuxer or decoder
constexpr HRESULT ROVA_E_ENCODER_PARAMETERS = static_cast<HRESULT>(0x80042007);
constexpr HRESULT ROVA_E_COLOR_CONVERSION = static_cast<HRESULT>(0x8004200c);
constexpr HRESULT ROVA_E_QUICKSYNC_HEADER = static_cast<HRESULT>(0x8004200d);
constexpr HRESULT ROVA_E_CUDA_INIT = static_cast<HRESULT>(0x8004200e);
constexpr HRESULT ROVA_E_VFW_DECOMPRESS = static_cast<HRESULT>(0x8004200f);
constexpr HRESULT ROVA_E_NVDEC_OUT_OF_MEMORY = static_cast<HRESULT>(0x80042010);
constexpr HRESULT ROVA_E_END_OF_STREAM = static_cast<HRESULT>(0x80042011);
constexpr HRESULT ROVA_E_AV1_OPEN = static_cast<HRESULT>(0x80042012);
constexpr HRESULT ROVA_E_NO_DECODER_OUTPUT = static_cast<HRESULT>(0x80042013);
constexpr HRESULT ROVA_E_VPX_INIT = static_cast<HRESULT>(0x80042014);
constexpr HRESULT ROVA_E_VPX_DECODE = static_cast<HRESULT>(0x80042016);
constexpr HRESULT ROVA_E_FORMAT_NOT_ALLOWED = static_cast<HRESULT>(0x80042017);
constexpr HRESULT ROVA_E_STILL_SIZE = static_cast<HRESULT>(0x80042018);

// GetVideoBuffer flag: paint the masks of the reader's mask control.
constexpr UINT ROVA_READ_APPLY_MASKS = 0x2;

// Frame indices count from 0; audio positions and lengths are sample frames;
// times are 27 MHz ticks; a frame rate is one 64-bit pair (RovaMakePair).
struct IRovaFileReader : IUnknown {
  // Closes an open reader first. The device goes to hardware decoders (null:
  // the default adapter); a set cancel event stops the open with E_ABORT.
  [[nodiscard]] virtual HRESULT Open(const wchar_t* path, UINT flags, ID3D11Device* device,
                                     platform::Event* cancel) noexcept = 0;
  [[nodiscard]] virtual HRESULT Close() noexcept = 0;
  // The reader's own text, valid until Close.
  [[nodiscard]] virtual HRESULT GetPath(const wchar_t** path) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetStreamFormat(RovaStreamFormat* format) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVideoInfo(IRovaVideoInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVideoStreamInfo(IRovaVideoStreamInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetTotalFrames(INT* frames) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudioInfo(IRovaAudioInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudioStreamInfo(IRovaAudioStreamInfo** out) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetAudioLength(INT64* sampleFrames) noexcept = 0;
  // fourCC 0 is the stream's own format. flags: ROVA_READ_APPLY_MASKS; other
  // bits are handed on unread.
  [[nodiscard]] virtual HRESULT GetVideoBuffer(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                               UINT flags) noexcept = 0;
  // buffer holds count * block align bytes; a short read leaves silence.
  [[nodiscard]] virtual HRESULT GetAudioBuffer(INT64 position, BYTE* buffer, INT count, INT* delivered,
                                               INT option) noexcept = 0;
  // 1 wakes the reader, 0 puts it to sleep.
  [[nodiscard]] virtual HRESULT Activate(INT active) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetUserData(IRovaUserData** out) noexcept = 0;

 protected:
  ~IRovaFileReader() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReader, "75020338-C874-44DC-AD76-F4AAA3847B09");

struct IRovaFileReader2 : IUnknown {
  // 1 awake, 0 asleep.
  virtual INT IsActive() noexcept = 0;

 protected:
  ~IRovaFileReader2() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReader2, "7A170C44-EE06-4BC2-9EDA-585733232889");

struct IRovaFileReader3 : IUnknown {
  // S_OK or E_FAIL for a path or a bare extension (".mp4").
  [[nodiscard]] virtual HRESULT IsSupportedExtension(const wchar_t* pathOrExtension) noexcept = 0;

 protected:
  ~IRovaFileReader3() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReader3, "3B651168-7BA6-4264-ACB6-0CFDBF664D2E");

// Allowed format codes; an empty list allows any. Set them before Open.
struct IRovaFileReader4 : IUnknown {
  [[nodiscard]] virtual HRESULT AddAllowedVideoFormats(const UINT* codes, INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddAllowedAudioFormats(const UINT* codes, INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT AddAllowedContainerFormats(const UINT* codes, INT count) noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearAllowedVideoFormats() noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearAllowedAudioFormats() noexcept = 0;
  [[nodiscard]] virtual HRESULT ClearAllowedContainerFormats() noexcept = 0;

 protected:
  ~IRovaFileReader4() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReader4, "C17905AD-5512-44E0-8F26-0E21BB7AEE4D");

struct IRovaFileReader5 : IUnknown {
  // GetVideoBufferByFrame without its outputs.
  [[nodiscard]] virtual HRESULT GetVideoBufferEx(INT frame, UINT fourCC, IRovaVideoFrame* destination,
                                                 UINT flags) noexcept = 0;

 protected:
  ~IRovaFileReader5() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReader5, "D082D0E2-ECC9-4FB1-9BC7-0A1BD98BB538");

struct IRovaFileReader6 : IUnknown {
  // The key picture at or before frame; the outputs (each optional) say
  // which frame it was and its time from the stream start.
  [[nodiscard]] virtual HRESULT GetVideoBufferByFrame(INT frame, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                                                      INT* deliveredFrame, INT64* deliveredTime) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetVideoBufferByTime(INT64 time, UINT fourCC, IRovaVideoFrame* destination, UINT flags,
                                                     INT64* deliveredTime) noexcept = 0;

 protected:
  ~IRovaFileReader6() = default;
};
PLATFORM_INTERFACE_ID(IRovaFileReader6, "F6235D30-49AF-4F2E-8479-97E89DDC7E56");

struct IRovaProxyFileInfo : IUnknown {
  [[nodiscard]] virtual HRESULT SetProxyFilePath(const wchar_t* path) noexcept = 0;
  [[nodiscard]] virtual HRESULT GetProxyFilePath(const wchar_t** path) noexcept = 0;

 protected:
  ~IRovaProxyFileInfo() = default;
};
PLATFORM_INTERFACE_ID(IRovaProxyFileInfo, "07D34042-7F97-4D13-8B34-C92DC1851579");
