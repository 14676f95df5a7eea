/*
 * Runs a fixed chain of signature tests over the start of a file: transport stream sync bytes, the
 * program stream start code, the type of the first box, then the EBML header. The first match ends
 * the chain. The first three tests seek to 0 themselves through ReadAt, while the EBML walk reads
 * on from wherever the source stands, so ProbeContainer rewinds before it and the walk must leave
 * the source at the start of the next element each time.
 */
#include "RovaReader/bridge/ContainerProbe.h"

#include <array>
#include <cstring>
#include <optional>

#include "common/log/RovaLog.h"
#include "platform/com/ComPtr.h"

namespace {

// Four packets of 192 bytes, the larger size. The furthest byte tested is 4 + 3 * 192 = 580, so no
// test leaves the buffer.
constexpr int kTsProbeBytes = 768;
constexpr std::uint8_t kTsSync = 0x47;
// Both identifiers are stored as ReadVInt returns them, without the length marker: the file bytes
// 1A 45 DF A3 become 0x0A45DFA3, and 42 82 become 0x0282.
constexpr std::uint64_t kEbmlHeaderId = 0x0A45DFA3;
constexpr std::uint64_t kDocTypeId = 0x0282;
// A DocType is a short ASCII name; anything longer is no "webm".
constexpr std::uint64_t kDocTypeCap = 64;

class ProbeReader {
 public:
  explicit ProbeReader(IRovaGenericFileReader* file) : file_(file) {}

  bool Seek(INT64 position) { return SUCCEEDED(file_->SetFilePosition(position, nullptr, FILE_BEGIN)); }

  // The count of bytes read; 0 on failure.
  UINT Read(void* buffer, INT bytes) {
    UINT read = 0;
    // A short read is not a failure but a smaller count, so callers compare the result with what
    // they asked for.
    if (FAILED(file_->Read(static_cast<BYTE*>(buffer), bytes, &read))) return 0;
    return read;
  }

  UINT ReadAt(INT64 position, void* buffer, INT bytes) { return Seek(position) ? Read(buffer, bytes) : 0; }

 private:
  // Borrowed: the file has to stay open and alive for as long as the probe runs.
  IRovaGenericFileReader* file_;
};

[[nodiscard]] bool IsTransportStream(ProbeReader& reader, INT64 size) {
  if (size < kTsProbeBytes) return false;
  std::array<std::uint8_t, kTsProbeBytes> head{};
  if (reader.ReadAt(0, head.data(), kTsProbeBytes) != kTsProbeBytes) return false;
  // One 0x47 proves little, being also the letter G; four of them one packet apart are required,
  // for 188-byte packets at 0, 188, 376 and 564.
  auto syncsAt = [&](int start, int packet) {
    for (int i = 0; i < 4; ++i) {
      if (head[static_cast<std::size_t>(start + i * packet)] != kTsSync) return false;
    }
    return true;
  };
  if (syncsAt(0, 188)) return true;
  // 192-byte packets carry a 4-byte time stamp that may come first.
  for (int k = 0; k <= 4; ++k) {
    if (syncsAt(k, 192)) return true;
  }
  return false;
}

[[nodiscard]] bool IsProgramStream(ProbeReader& reader) {
  std::uint8_t head[4] = {};
  constexpr std::uint8_t kPackStart[4] = {0x00, 0x00, 0x01, 0xBA};
  return reader.ReadAt(0, head, 4) == 4 && std::memcmp(head, kPackStart, 4) == 0;
}

std::optional<UINT> IsoBaseMediaKind(ProbeReader& reader) {
  std::uint8_t box[12] = {};
  const UINT read = reader.ReadAt(0, box, 12);
  // Eight bytes hold the box size and type. Only ftyp needs the next four, its major brand, so a
  // shorter file can still match by moov or mdat.
  if (read < 8) return std::nullopt;
  const std::uint32_t size = (std::uint32_t{box[0]} << 24) | (std::uint32_t{box[1]} << 16) |
                             (std::uint32_t{box[2]} << 8) | std::uint32_t{box[3]};
  if (size <= 3) return std::nullopt;
  if (std::memcmp(box + 4, "ftyp", 4) == 0) {
    if (read < 12) return std::nullopt;
    return std::memcmp(box + 8, "qt  ", 4) == 0 ? RovaContainer_Mov : RovaContainer_Mp4;
  }
  // A QuickTime file may begin without an ftyp box.
  if (std::memcmp(box + 4, "moov", 4) == 0 || std::memcmp(box + 4, "mdat", 4) == 0) return RovaContainer_Mov;
  return std::nullopt;
}

// An EBML variable-length number with its length marker removed, read at
// the source's position.
struct VInt {
  std::uint64_t value = 0;
  int length = 0;
};

class EbmlWalker {
 public:
  EbmlWalker(ProbeReader& reader, const CRovaLog& log) : reader_(reader), log_(log) {}

  // False after a malformed or broken-off number (logged).
  bool ReadVInt(VInt* out) {
    std::uint8_t first = 0;
    if (reader_.Read(&first, 1) != 1) return Fail(L"EOF reached while reading VInt continuation.");
    // Without a set bit the loop below would find no marker and never end properly.
    if (first == 0) return Fail(L"Invalid VInt length.");
    int length = 1;
    while (!(first & (0x80 >> (length - 1)))) ++length;
    // For 0x1A the marker is the fourth bit, so the length is 4 and the mask 0x0F leaves 0x0A; the
    // next bytes 45 DF A3 make it 0x0A45DFA3. The longest form, 8 bytes, carries 56 bits, so value
    // cannot overflow.
    std::uint64_t value = first & (0xFFu >> length);
    for (int i = 1; i < length; ++i) {
      std::uint8_t next = 0;
      if (reader_.Read(&next, 1) != 1) return Fail(L"EOF reached while reading VInt continuation.");
      value = (value << 8) | next;
    }
    *out = {value, length};
    return true;
  }

 private:
  bool Fail(const wchar_t* reason) {
    log_.Error(L"%s", reason);
    return false;
  }

  ProbeReader& reader_;
  const CRovaLog& log_;
};

// E_FAIL on a malformed header; otherwise container holds Matroska or WebM.
// The walk starts behind the header's identifier and never leaves the
// header's own bytes.
[[nodiscard]] HRESULT EbmlKind(ProbeReader& reader, EbmlWalker& walker, INT64 position, UINT* container) {
  VInt headerSize;
  if (!walker.ReadVInt(&headerSize)) return E_FAIL;
  // position counts from the start of the file and now stands at the first element inside the
  // header.
  position += headerSize.length;
  *container = RovaContainer_Matroska;
  std::uint64_t left = headerSize.value;
  while (left > 0) {
    VInt id;
    VInt size;
    if (!walker.ReadVInt(&id) || !walker.ReadVInt(&size)) return E_FAIL;
    const auto heads = static_cast<std::uint64_t>(id.length + size.length);
    // heads is compared with left first, because the unsigned subtraction would otherwise wrap
    // round. An element that does not fit ends the walk with Matroska as the answer, whereas a
    // malformed number is a failure.
    if (heads > left || size.value == 0 || size.value > left - heads) return S_OK;
    position += static_cast<INT64>(heads);
    left -= heads + size.value;
    if (id.value == kDocTypeId) {
      if (size.value > kDocTypeCap) return S_OK;
      char docType[kDocTypeCap] = {};
      const auto bytes = static_cast<INT>(size.value);
      if (reader.Read(docType, bytes) != static_cast<UINT>(bytes)) return S_OK;
      if (bytes == 4 && std::memcmp(docType, "webm", 4) == 0) *container = RovaContainer_Webm;
      return S_OK;
    }
    // Only the payload's last byte is read, to know that it is there.
    position += static_cast<INT64>(size.value);
    std::uint8_t last = 0;
    // This read also leaves the source at position, where the next identifier starts; the
    // following ReadVInt depends on it.
    if (reader.ReadAt(position - 1, &last, 1) != 1) return S_OK;
  }
  return S_OK;
}

}  // namespace

HRESULT ProbeContainer(IRovaGenericFileReader* file, IRovaLogger* logger, UINT* container) {
  if (!file || !container) return E_POINTER;
  const CRovaLog log(logger);
  const INT64 size = file->GetFileSize();
  if (size == 0) {
    log.Warn(L"file size is 0");
    return E_FAIL;
  }
  ProbeReader reader(file);
  *container = RovaContainer_Unknown;
  if (IsTransportStream(reader, size)) {
    *container = RovaContainer_MpegTs;
    return S_OK;
  }
  if (IsProgramStream(reader)) {
    *container = RovaContainer_MpegPs;
    return S_OK;
  }
  if (const auto iso = IsoBaseMediaKind(reader)) {
    *container = *iso;
    return S_OK;
  }
  if (!reader.Seek(0)) return S_OK;
  EbmlWalker walker(reader, log);
  VInt id;
  if (!walker.ReadVInt(&id)) return E_FAIL;
  if (id.value != kEbmlHeaderId) return S_OK;
  // EbmlKind writes Matroska before it can still fail, so its answer goes into a local and
  // container stays unknown on failure.
  UINT kind = RovaContainer_Unknown;
  const HRESULT hr = EbmlKind(reader, walker, id.length, &kind);
  if (SUCCEEDED(hr)) *container = kind;
  return hr;
}

HRESULT ProbeContainerFile(const wchar_t* path, IRovaLogger* logger, UINT* container) {
  platform::ComPtr<IRovaGenericFileReader> file;
  HRESULT hr = CreateRovaGenericFileReader(file.ReleaseAndGetAddressOf(), logger);
  if (FAILED(hr)) return hr;
  hr = file->Open(path);
  if (FAILED(hr)) return hr;
  hr = ProbeContainer(file.Get(), logger, container);
  (void)file->Close();  // a file only read from loses nothing at its close
  return hr;
}
