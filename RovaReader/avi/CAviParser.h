#pragma once
// The AVI file structure as the AVI reader reads it: one walk over the RIFF
// chunk tree at open keeps the headers of one video and one audio stream,
// the system's own 'PrmA' and 'CtsI' chunks and the whole chunk index
// ('idx1', or the OpenDML 'indx' and 'ix##' indexes). Afterwards frames and
// audio sample blocks are read through that index only; the 'movi' data is
// never walked. Every count and size the file states is held to the chunk
// that carries it and to the file's size, so a crafted file costs at most
// its own size in memory. No lock: the reader serialises every call.

#include <cstdint>
#include <optional>
#include <vector>

#include "RovaTool.h"
#include "common/log/RovaLog.h"
#include "platform/com/ComPtr.h"

struct AviStreamHeader {
  DWORD type = 0;
  DWORD scale = 0;
  DWORD rate = 0;
  DWORD length = 0;
};

struct AviBitmapInfo {
  DWORD size = 0;
  INT width = 0;
  INT height = 0;
  WORD planes = 0;
  WORD bitCount = 0;
  DWORD compression = 0;
  DWORD sizeImage = 0;
  INT xPelsPerMeter = 0;
  INT yPelsPerMeter = 0;
  DWORD clrUsed = 0;
  DWORD clrImportant = 0;
};

struct AviWaveFormat {
  WORD formatTag = 0;
  WORD channels = 0;
  DWORD samplesPerSec = 0;
  DWORD avgBytesPerSec = 0;
  WORD blockAlign = 0;
  WORD bitsPerSample = 0;
  WORD cbSize = 0;
  // For an extensible format: the first field of its sub-format GUID, when
  // the rest is the GUID family PCM and float share; else 0.
  DWORD subFormat = 0;
  bool extensible = false;
};

// One span of a stream's index: the chunks of one standard index.
struct AviIndexSpan {
  // The span's first frame (video) or first sample block (audio).
  std::uint64_t start = 0;
  std::uint64_t baseOffset = 0;
  struct Entry {
    DWORD offset;
    // Bit 31 set: not a key frame (video).
    DWORD size;
  };
  std::vector<Entry> entries;
  // Audio only: each entry's first sample block counted from start.
  std::vector<std::uint64_t> chunkStarts;
};

class CAviParser {
 public:
  explicit CAviParser(IRovaLogger* logger) : log_(logger) {}

  // S_OK or S_FALSE as the walk of the chunks ended; a failure when the
  // file cannot be opened or holds no AVI.
  [[nodiscard]] HRESULT Open(const wchar_t* path);
  // The same over a source the caller opened.
  [[nodiscard]] HRESULT Open(IRovaGenericFileReader* file);
  void Reset();

  // The stored bytes of one video frame; bytes gets the frame's size when
  // it does not fit. A frame stored without bytes (dropped, or repeating
  // the one before) gives the nearest earlier frame that has bytes.
  [[nodiscard]] HRESULT ReadVideoFrame(INT64 frame, BYTE* buffer, INT capacity, INT* bytes);
  // count sample blocks from position on; countRead tells how many came.
  [[nodiscard]] HRESULT ReadAudioSamples(INT64 position, BYTE* buffer, INT count, INT* countRead);

  const std::optional<AviStreamHeader>& VideoStreamHeader() const { return videoHeader_; }
  const std::optional<AviStreamHeader>& AudioStreamHeader() const { return audioHeader_; }
  const std::optional<AviBitmapInfo>& VideoFormat() const { return videoFormat_; }
  const std::optional<AviWaveFormat>& AudioFormat() const { return audioFormat_; }
  // The payloads (chunk header not included) of the system's own chunks.
  const std::vector<BYTE>& PrmA() const { return prmA_; }
  const std::vector<BYTE>& CtsI() const { return ctsI_; }
  bool IsOpenDml() const { return openDml_; }
  // No frame is larger than the file.
  INT64 FileSize() const { return fileSize_; }

 private:
  struct Range {
    INT64 begin;
    INT64 end;
  };
  enum class StreamKind { None, Video, Audio, Interleaved, Other };

  [[nodiscard]] HRESULT WalkFile();
  [[nodiscard]] HRESULT WalkRiff(Range content);
  [[nodiscard]] HRESULT WalkList(Range content, int depth);
  [[nodiscard]] HRESULT WalkHeaders(Range content, int depth);
  [[nodiscard]] HRESULT WalkStream(Range content);
  [[nodiscard]] HRESULT WalkOdml(Range content);
  [[nodiscard]] HRESULT ReadStreamHeader(INT64 at, DWORD size);
  // The 'strf' of the stream whose 'strh' came last.
  [[nodiscard]] HRESULT ReadStreamFormat(INT64 at, DWORD size);
  [[nodiscard]] HRESULT ReadBitmapInfo(INT64 at, DWORD size);
  [[nodiscard]] HRESULT ReadAudioFormat(INT64 at, DWORD size);
  [[nodiscard]] HRESULT ReadClassicIndex(INT64 at, DWORD size);
  // Reads no more standard index bytes than indexBytesLeft allows, and
  // takes them off it.
  [[nodiscard]] HRESULT LoadOpenDmlIndex(const std::vector<BYTE>& superIndex, bool audio,
                                         std::uint64_t* indexBytesLeft);
  void CheckAudio();
  void DropAudio();

  // Reads a chunk header at *at when it lies in range; advances *at past
  // the chunk and its pad byte.
  [[nodiscard]] bool NextChunk(INT64* at, INT64 end, DWORD* id, DWORD* size, INT64* payload);
  [[nodiscard]] HRESULT ReadAt(INT64 at, BYTE* buffer, std::size_t bytes, std::size_t* got);
  [[nodiscard]] HRESULT ReadPayload(INT64 at, INT64 declared, INT64 end, std::vector<BYTE>* out);
  [[nodiscard]] bool CountHeader();

  void LogBitmapInfo(const AviBitmapInfo& info) const;
  void LogWaveFormat(const AviWaveFormat& format) const;
  void LogDvInfo(const BYTE* dvInfo) const;

  const CRovaLog log_;
  platform::ComPtr<IRovaGenericFileReader> file_;
  INT64 fileSize_ = 0;
  std::optional<AviStreamHeader> videoHeader_;
  std::optional<AviStreamHeader> audioHeader_;
  std::optional<AviBitmapInfo> videoFormat_;
  std::optional<AviWaveFormat> audioFormat_;
  std::vector<BYTE> prmA_;
  std::vector<BYTE> ctsI_;
  std::vector<BYTE> videoSuperIndex_;
  std::vector<BYTE> audioSuperIndex_;
  std::vector<AviIndexSpan> videoIndex_;
  std::vector<AviIndexSpan> audioIndex_;
  INT64 moviPosition_ = 0;
  bool idx1Relative_ = true;
  bool openDml_ = false;
  StreamKind lastStream_ = StreamKind::None;
  int headersRead_ = 0;
};
