/*
 * Walks the chunk tree of an AVI once, then finds frames and sample blocks through the index it
 * gathered. WalkFile leads down through WalkRiff, WalkList and WalkHeaders to WalkStream, each
 * level moving its own cursor with NextChunk. They share lastStream_, which tells a format or
 * index chunk whose stream it describes, so the order of chunks within a stream list matters. Both
 * kinds of index end as AviIndexSpan lists that FindSpan searches by position. After a successful
 * walk CheckAudio removes sound that cannot be delivered, leaving the video readable.
 */
#include "RovaReader/avi/CAviParser.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "RovaReader/audio/RiffChunks.h"

namespace {

constexpr DWORD Tag(const char (&name)[5]) { return RovaFourCC(name); }

constexpr DWORD kRiff = Tag("RIFF");
constexpr DWORD kList = Tag("LIST");
constexpr DWORD kAvi = Tag("AVI ");
constexpr DWORD kAvix = Tag("AVIX");

constexpr DWORD kStreamHeaderBytes = 56;
constexpr DWORD kMainHeaderBytes = 56;
constexpr DWORD kExtendedHeaderBytes = 248;
constexpr DWORD kBitmapInfoBytes = 40;
constexpr DWORD kDvInfoBytes = 32;
constexpr DWORD kPrmABytes = 20;
constexpr DWORD kCtsIBytes = 196;
constexpr DWORD kIdx1EntryBytes = 16;
// Standard and super index chunks, their 8-byte header included.
constexpr std::size_t kIndexHeaderBytes = 32;
constexpr std::size_t kStdEntryBytes = 8;
constexpr std::size_t kSuperEntryBytes = 16;
// Masked off before a size is used: 0x80000400 is a chunk of 1024 bytes that is not a key frame.
constexpr DWORD kNotKeyFrame = 0x80000000;

// Bounds the work a file of tiny chunks or nested lists can cause.
constexpr int kMaxChunkHeaders = 1000000;
constexpr int kMaxListDepth = 8;
// One read call of the file reader takes an INT.
constexpr std::size_t kMaxReadStep = 1 << 30;

WORD Le16(const BYTE* p) { return static_cast<WORD>(p[0] | p[1] << 8); }
DWORD Le32(const BYTE* p) { return DWORD(p[0]) | DWORD(p[1]) << 8 | DWORD(p[2]) << 16 | DWORD(p[3]) << 24; }
std::uint64_t Le64(const BYTE* p) { return Le32(p) | std::uint64_t{Le32(p + 4)} << 32; }

bool IsDigit(BYTE c) { return c >= '0' && c <= '9'; }

// The standard index chunk's entries, no more than the chunk holds.
AviIndexSpan ParseStandardIndex(const std::vector<BYTE>& chunk, std::uint64_t start) {
  AviIndexSpan span;
  span.start = start;
  // A chunk too short for its header gives a span without entries. Reads inside it find nothing,
  // while the spans after it keep their start positions.
  if (chunk.size() < kIndexHeaderBytes) return span;
  const std::size_t stated = Le32(chunk.data() + 12);
  // A chunk of 72 bytes holds (72 - 32) / 8 = 5 entries. If it states 1000, both the reservation
  // and the loop still stop at 5.
  const std::size_t held = (chunk.size() - kIndexHeaderBytes) / kStdEntryBytes;
  span.baseOffset = Le64(chunk.data() + 20);
  const std::size_t count = std::min(stated, held);
  span.entries.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* entry = chunk.data() + kIndexHeaderBytes + i * kStdEntryBytes;
    span.entries.push_back({Le32(entry), Le32(entry + 4)});
  }
  return span;
}

// Sums whole sample blocks, rounding down in each chunk just as ReadAudioSamples does. With a
// block size of 4, chunks of 1003, 0 and 400 bytes start at 0, 250 and 250. A block size of 0
// gives all zeros instead of a division by zero.
void FillChunkStarts(AviIndexSpan* span, WORD blockAlign) {
  span->chunkStarts.clear();
  span->chunkStarts.reserve(span->entries.size());
  std::uint64_t sum = 0;
  for (const auto& entry : span->entries) {
    span->chunkStarts.push_back(sum);
    sum += blockAlign == 0 ? 0 : (entry.size & ~kNotKeyFrame) / blockAlign;
  }
}

// The last span whose start is at most position, or null.
const AviIndexSpan* FindSpan(const std::vector<AviIndexSpan>& index, std::uint64_t position) {
  // Finds the first span that starts after position and steps back one. With starts 0 and 1000,
  // position 999 gives the first span and 1000 the second. The list must be sorted by start.
  // Whether position lies before the span's end is left to the callers.
  const auto after = std::upper_bound(index.begin(), index.end(), position,
                                      [](std::uint64_t value, const AviIndexSpan& span) { return value < span.start; });
  return after == index.begin() ? nullptr : &*(after - 1);
}

}  // namespace

HRESULT CAviParser::Open(const wchar_t* path) {
  // Cleared before the file is opened, so that a failure here leaves nothing of the previous file
  // readable.
  Reset();
  platform::ComPtr<IRovaGenericFileReader> file;
  HRESULT hr = CreateRovaGenericFileReader(file.ReleaseAndGetAddressOf(), log_.Get());
  if (FAILED(hr)) return hr;
  hr = file->Open(path);
  if (FAILED(hr)) return hr;
  return Open(file.Get());
}

HRESULT CAviParser::Open(IRovaGenericFileReader* file) {
  Reset();
  file_ = platform::ComPtr<IRovaGenericFileReader>(file);
  fileSize_ = file->GetFileSize();
  // A source that cannot tell its size counts as endless. Reads are then bounded by the sizes the
  // chunks state and by where the source stops delivering.
  if (fileSize_ < 0) fileSize_ = std::numeric_limits<INT64>::max();
  const HRESULT hr = WalkFile();
  if (!FAILED(hr)) CheckAudio();
  return hr;
}

void CAviParser::Reset() {
  file_.Reset();
  fileSize_ = 0;
  videoHeader_.reset();
  audioHeader_.reset();
  videoFormat_.reset();
  audioFormat_.reset();
  prmA_.clear();
  ctsI_.clear();
  videoSuperIndex_.clear();
  audioSuperIndex_.clear();
  videoIndex_.clear();
  audioIndex_.clear();
  moviPosition_ = 0;
  idx1Relative_ = true;
  openDml_ = false;
  lastStream_ = StreamKind::None;
  headersRead_ = 0;
}

// Counts over the whole walk, not per list. Past the limit NextChunk reports an end as if the
// range were used up, so what was gathered until then is kept.
bool CAviParser::CountHeader() { return ++headersRead_ <= kMaxChunkHeaders; }

// Seeks, then reads until the bytes are in or the source gives no more. Reaching the end of the
// file is not a failure: the result is a success with got below bytes, so callers have to compare
// the two.
HRESULT CAviParser::ReadAt(INT64 at, BYTE* buffer, std::size_t bytes, std::size_t* got) {
  *got = 0;
  HRESULT hr = file_->SetFilePosition(at, nullptr, 0);
  if (FAILED(hr)) return hr;
  while (*got < bytes) {
    const auto step = static_cast<INT>(std::min(bytes - *got, kMaxReadStep));
    UINT read = 0;
    hr = file_->Read(buffer + *got, step, &read);
    if (FAILED(hr)) return hr;
    *got += read;
    if (read == 0) break;
  }
  return hr;
}

// A 5-byte chunk at 100 has its payload at 108 and its successor at 114, the odd size being padded
// to 6. Positions are 64-bit, so a size near 4 GB does not wrap. The size is not held to end here:
// callers cut the ranges they descend into, and after an overlong chunk the next call returns
// false.
bool CAviParser::NextChunk(INT64* at, INT64 end, DWORD* id, DWORD* size, INT64* payload) {
  if (end - *at < 8 || !CountHeader()) return false;
  BYTE header[8];
  std::size_t got = 0;
  if (FAILED(ReadAt(*at, header, sizeof header, &got)) || got != sizeof header) return false;
  *id = Le32(header);
  *size = Le32(header + 4);
  *payload = *at + 8;
  *at = *payload + *size + (*size & 1);
  return true;
}

// The declared payload, cut at the end of its list and of the file.
HRESULT CAviParser::ReadPayload(INT64 at, INT64 declared, INT64 end, std::vector<BYTE>* out) {
  // Cut before the vector is sized, so that a stated size alone cannot drive the allocation. A
  // payload cut this way still succeeds, holding fewer bytes than declared, or none when it starts
  // past the end. E_FAIL means that the source gave less than its size promised.
  const INT64 available = std::max<INT64>(0, std::min(end, fileSize_) - at);
  const auto bytes = static_cast<std::size_t>(std::min(declared, available));
  out->assign(bytes, 0);
  std::size_t got = 0;
  const HRESULT hr = ReadAt(at, out->data(), bytes, &got);
  if (FAILED(hr)) return hr;
  out->resize(got);
  return got == bytes ? S_OK : E_FAIL;
}

HRESULT CAviParser::WalkFile() {
  // Stays E_FAIL until a RIFF chunk of form AVI or AVIX turns up, which is how a file of another
  // kind is refused.
  HRESULT status = E_FAIL;
  INT64 at = 0;
  DWORD id = 0;
  DWORD size = 0;
  INT64 payload = 0;
  while (NextChunk(&at, fileSize_, &id, &size, &payload)) {
    if (id != kRiff || size < 4) continue;
    BYTE form[4];
    std::size_t got = 0;
    if (FAILED(ReadAt(payload, form, sizeof form, &got)) || got != sizeof form) break;
    const DWORD type = Le32(form);
    if (type != kAvi && type != kAvix) continue;
    status = WalkRiff({payload + 4, std::min(payload + size, fileSize_)});
  }
  if (openDml_) {
    // The standard indexes of a file lie in distinct parts of it, so
    // together they are never larger than the file.
    auto indexBytesLeft = static_cast<std::uint64_t>(fileSize_);
    if (!videoSuperIndex_.empty()) status = LoadOpenDmlIndex(videoSuperIndex_, false, &indexBytesLeft);
    if (!audioSuperIndex_.empty()) status = LoadOpenDmlIndex(audioSuperIndex_, true, &indexBytesLeft);
  }
  return status;
}

HRESULT CAviParser::WalkRiff(Range content) {
  HRESULT status = S_FALSE;
  INT64 at = content.begin;
  DWORD id = 0;
  DWORD size = 0;
  INT64 payload = 0;
  while (NextChunk(&at, content.end, &id, &size, &payload)) {
    if (id == Tag("idx1")) {
      // The OpenDML spans start at 0 as well, so adding those of idx1 would give FindSpan two
      // overlapping sets.
      if (!openDml_) status = ReadClassicIndex(payload, size);
    } else if (id == Tag("PrmA") || id == Tag("CtsI")) {
      const bool aspect = id == Tag("PrmA");
      // Checks the declared size; the stored chunk can still be shorter when its list ends early.
      // A failure does not stop the walk, and the next chunk handled sets the status anew.
      if (size < (aspect ? kPrmABytes : kCtsIBytes)) {
        status = E_FAIL;
        continue;
      }
      std::vector<BYTE> chunk;
      status = ReadPayload(payload, size, content.end, &chunk);
      if (SUCCEEDED(status)) (aspect ? prmA_ : ctsI_) = std::move(chunk);
    } else if (id == kList) {
      status = WalkList({payload, std::min(payload + size, content.end)}, 0);
    }
  }
  return status;
}

HRESULT CAviParser::WalkList(Range content, int depth) {
  // Depth is 0 for a list directly inside a RIFF chunk. It grows when an hdrl list contains
  // another list, the one path that comes back here, so the limit keeps nested lists from using up
  // the stack.
  if (content.end - content.begin < 4 || depth > kMaxListDepth) return S_FALSE;
  BYTE type[4];
  std::size_t got = 0;
  HRESULT hr = ReadAt(content.begin, type, sizeof type, &got);
  if (FAILED(hr)) return hr;
  if (got != sizeof type) return E_FAIL;
  const Range rest{content.begin + 4, content.end};
  switch (Le32(type)) {
    case Tag("movi"):
      // This is the position of the type FourCC itself, not of the first chunk behind it, because
      // relative idx1 offsets count from here. With several movi lists, the last one before idx1
      // counts.
      moviPosition_ = content.begin;
      idx1Relative_ = true;
      return S_OK;
    case Tag("hdrl"):
      return WalkHeaders(rest, depth);
    case Tag("strl"):
      // Forgets the previous stream, so that a list without its own strh cannot hand its format or
      // index to that stream.
      lastStream_ = StreamKind::None;
      return WalkStream(rest);
    case Tag("odml"):
      return WalkOdml(rest);
    default:
      return S_FALSE;
  }
}

HRESULT CAviParser::WalkHeaders(Range content, int depth) {
  HRESULT status = S_FALSE;
  INT64 at = content.begin;
  DWORD id = 0;
  DWORD size = 0;
  INT64 payload = 0;
  while (NextChunk(&at, content.end, &id, &size, &payload)) {
    // The main header is checked for its size only: nothing reads it.
    if (id == Tag("avih")) {
      status = size < kMainHeaderBytes ? E_FAIL : S_OK;
    } else if (id == kList) {
      status = WalkList({payload, std::min(payload + size, content.end)}, depth + 1);
    }
  }
  return status;
}

HRESULT CAviParser::WalkOdml(Range content) {
  // Starts as a failure, unlike the other lists: an odml list without a dmlh chunk is taken as
  // broken.
  HRESULT status = E_FAIL;
  INT64 at = content.begin;
  DWORD id = 0;
  DWORD size = 0;
  INT64 payload = 0;
  while (NextChunk(&at, content.end, &id, &size, &payload)) {
    if (id == Tag("dmlh")) status = size < kExtendedHeaderBytes ? E_FAIL : S_OK;
  }
  return status;
}

HRESULT CAviParser::WalkStream(Range content) {
  HRESULT status = S_FALSE;
  INT64 at = content.begin;
  DWORD id = 0;
  DWORD size = 0;
  INT64 payload = 0;
  while (NextChunk(&at, content.end, &id, &size, &payload)) {
    // The strh has to come before strf and indx, since both are filed by the kind it sets. Until
    // then a format is skipped and an index is read but not kept.
    if (id == Tag("strh")) {
      status = ReadStreamHeader(payload, size);
    } else if (id == Tag("strf")) {
      status = ReadStreamFormat(payload, size);
    } else if (id == Tag("vprp")) {
      // Video properties carry nothing the reader uses.
      status = S_OK;
    } else if (id == Tag("indx")) {
      openDml_ = true;
      std::vector<BYTE> chunk;
      // Kept with its 8-byte header, as the entries' offsets count from it.
      status = ReadPayload(payload - 8, INT64{size} + 8, content.end, &chunk);
      if (FAILED(status)) continue;
      if (lastStream_ == StreamKind::Audio) {
        audioSuperIndex_ = std::move(chunk);
      } else if (lastStream_ == StreamKind::Video || lastStream_ == StreamKind::Interleaved) {
        videoSuperIndex_ = std::move(chunk);
      }
    }
  }
  return status;
}

HRESULT CAviParser::ReadStreamHeader(INT64 at, DWORD size) {
  if (size < kStreamHeaderBytes) return E_FAIL;
  BYTE bytes[kStreamHeaderBytes];
  std::size_t got = 0;
  const HRESULT hr = ReadAt(at, bytes, sizeof bytes, &got);
  if (FAILED(hr)) return hr;
  if (got != sizeof bytes) return E_FAIL;
  AviStreamHeader header;
  // Rate divided by scale is the number of units per second, and length counts those units. A
  // video stream with rate 30000, scale 1001 and length 300 lasts about 10 seconds.
  header.type = Le32(bytes);
  header.scale = Le32(bytes + 20);
  header.rate = Le32(bytes + 24);
  header.length = Le32(bytes + 32);
  if (header.type == Tag("vids") || header.type == Tag("iavs")) {
    lastStream_ = header.type == Tag("vids") ? StreamKind::Video : StreamKind::Interleaved;
    videoHeader_ = header;
  } else if (header.type == Tag("auds")) {
    lastStream_ = StreamKind::Audio;
    audioHeader_ = header;
  } else {
    lastStream_ = StreamKind::Other;
  }
  return S_OK;
}

HRESULT CAviParser::ReadStreamFormat(INT64 at, DWORD size) {
  switch (lastStream_) {
    case StreamKind::Audio:
      return ReadAudioFormat(at, size);
    case StreamKind::Video:
      return ReadBitmapInfo(at, size);
    // This stream kind carries a DVINFO instead of a bitmap header. It is only logged, so
    // videoFormat_ stays empty unless another stream fills it, and without a video format
    // CAviReader does not open the file.
    case StreamKind::Interleaved: {
      BYTE dvInfo[kDvInfoBytes];
      std::size_t got = 0;
      if (size < kDvInfoBytes || FAILED(ReadAt(at, dvInfo, sizeof dvInfo, &got)) || got != sizeof dvInfo) return E_FAIL;
      LogDvInfo(dvInfo);
      return S_OK;
    }
    default:
      return S_FALSE;
  }
}

HRESULT CAviParser::ReadBitmapInfo(INT64 at, DWORD size) {
  BYTE bytes[kBitmapInfoBytes];
  std::size_t got = 0;
  if (size < kBitmapInfoBytes || FAILED(ReadAt(at, bytes, sizeof bytes, &got)) || got != sizeof bytes) return E_FAIL;
  AviBitmapInfo info;
  info.size = Le32(bytes);
  info.width = static_cast<INT>(Le32(bytes + 4));
  // Cast back to signed because a top-down picture states a negative height: 0xFFFFFE20 is -480.
  info.height = static_cast<INT>(Le32(bytes + 8));
  info.planes = Le16(bytes + 12);
  info.bitCount = Le16(bytes + 14);
  info.compression = Le32(bytes + 16);
  info.sizeImage = Le32(bytes + 20);
  info.xPelsPerMeter = static_cast<INT>(Le32(bytes + 24));
  info.yPelsPerMeter = static_cast<INT>(Le32(bytes + 28));
  info.clrUsed = Le32(bytes + 32);
  info.clrImportant = Le32(bytes + 36);
  LogBitmapInfo(info);
  videoFormat_ = info;
  return S_OK;
}

HRESULT CAviParser::ReadAudioFormat(INT64 at, DWORD size) {
  constexpr DWORD kShortest = 14;
  constexpr DWORD kWaveFormatBytes = 18;
  constexpr DWORD kExtensibleBytes = 40;
  // The 14 bytes end with the block size; 16 add the sample size, 18 the length of the extension
  // and 40 the whole extensible format. Fields past the stated size stay 0. A sample size left at
  // 0 makes CheckAudio drop the stream.
  if (size < kShortest) return S_FALSE;
  BYTE bytes[kExtensibleBytes] = {};
  const DWORD wanted = std::min(size, kExtensibleBytes);
  std::size_t got = 0;
  const HRESULT hr = ReadAt(at, bytes, wanted, &got);
  if (FAILED(hr)) return hr;
  // The basic 18 bytes have to be there, or as many as the chunk states. A missing extension is no
  // failure at this point, but the format is then not marked extensible.
  if (got < std::min(wanted, kWaveFormatBytes)) return E_FAIL;
  AviWaveFormat format;
  format.formatTag = Le16(bytes);
  format.channels = Le16(bytes + 2);
  format.samplesPerSec = Le32(bytes + 4);
  format.avgBytesPerSec = Le32(bytes + 8);
  format.blockAlign = Le16(bytes + 12);
  format.bitsPerSample = size >= 16 ? Le16(bytes + 14) : 0;
  format.cbSize = size >= kWaveFormatBytes ? Le16(bytes + 16) : 0;
  // An extension of 22 bytes makes 18 + 22 = 40. The first field of the sub-format then takes the
  // role of a plain format tag, 1 for PCM and 3 for float, while a GUID of another family leaves
  // subFormat at 0.
  if (format.formatTag == kWaveFormatExtensible && format.cbSize == 22 && got == kExtensibleBytes) {
    // The GUID family PCM and float share after the first field.
    static constexpr BYTE kFamily[12] = {0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    format.extensible = true;
    if (std::memcmp(bytes + 28, kFamily, sizeof kFamily) == 0) format.subFormat = Le32(bytes + 24);
  }
  LogWaveFormat(format);
  audioFormat_ = format;
  return S_OK;
}

HRESULT CAviParser::ReadClassicIndex(INT64 at, DWORD size) {
  std::vector<BYTE> chunk;
  if (FAILED(ReadPayload(at, size, fileSize_, &chunk))) return E_FAIL;
  const std::size_t count = chunk.size() / kIdx1EntryBytes;
  if (count == 0) return S_OK;
  // Files count idx1 offsets either from the movi FourCC or from the start of the file, and the
  // first entry decides. With movi at 2048 its first chunk lies at 2052. A first offset of 2052 is
  // therefore absolute and gets base 0; an offset of 4 is relative and gets base 2048. Both lead
  // to 2060, as 8 bytes are added to skip the chunk's header.
  idx1Relative_ = Le32(chunk.data() + 8) != static_cast<DWORD>(moviPosition_ + 4);
  const DWORD base = idx1Relative_ ? static_cast<DWORD>(moviPosition_) : 0;
  DWORD videoId = 0;
  DWORD audioId = 0;
  AviIndexSpan video;
  AviIndexSpan audio;
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* entry = chunk.data() + i * kIdx1EntryBytes;
    // Stream chunks are named by two digits and a kind, such as 00dc or 01wb. Other entries, such
    // as those for rec lists, are passed over.
    if (!IsDigit(entry[0]) || !IsDigit(entry[1])) continue;
    const DWORD id = Le32(entry);
    const bool isVideo = (entry[2] == 'd' && (entry[3] == 'b' || entry[3] == 'c'));
    // Text, palette changes and other chunk kinds are neither stream.
    const bool isAudio = entry[2] == 'w' && entry[3] == 'b';
    if (!isVideo && !isAudio) continue;
    DWORD& used = isVideo ? videoId : audioId;
    // The first id of each kind picks the stream. After 01wb an entry 02wb is left out, since
    // mixing two streams would shift every later position.
    if (used == 0) used = id;
    if (used != id) continue;
    (isVideo ? video : audio).entries.push_back({Le32(entry + 8) + 8 + base, Le32(entry + 12)});
  }
  if (videoId != 0) videoIndex_.push_back(std::move(video));
  if (audioId != 0) {
    // Relies on the strf chunk having been read before idx1. Without a format the starts are all
    // 0, and ReadAudioSamples refuses before using them.
    FillChunkStarts(&audio, audioFormat_ ? audioFormat_->blockAlign : WORD{0});
    audioIndex_.push_back(std::move(audio));
  }
  return S_OK;
}

HRESULT CAviParser::LoadOpenDmlIndex(const std::vector<BYTE>& superIndex, bool audio, std::uint64_t* indexBytesLeft) {
  auto& index = audio ? audioIndex_ : videoIndex_;
  if (superIndex.size() < kIndexHeaderBytes) return S_OK;
  const std::size_t stated = Le32(superIndex.data() + 12);
  const std::size_t count = std::min(stated, (superIndex.size() - kIndexHeaderBytes) / kSuperEntryBytes);
  const WORD blockAlign = audioFormat_ ? audioFormat_->blockAlign : WORD{0};
  // The durations in the super index add up to the starts of the spans. Durations of 1000 and 500
  // give starts 0 and 1000, so frame 1200 is entry 200 of the second span.
  std::uint64_t start = 0;
  for (std::size_t i = 0; i < count; ++i) {
    const BYTE* entry = superIndex.data() + kIndexHeaderBytes + i * kSuperEntryBytes;
    const std::uint64_t offset = Le64(entry);
    // Has to come before the subtraction below, which would wrap for an offset past the end.
    if (offset >= static_cast<std::uint64_t>(fileSize_)) return E_FAIL;
    const std::uint64_t bytes = std::min<std::uint64_t>(Le32(entry + 8), fileSize_ - offset);
    // Several entries can name the same place. Charging each one before it is read keeps a small
    // file from having one index loaded over and over.
    if (bytes > *indexBytesLeft) {
      log_.Error(L"OpenDML index larger than the file");
      return E_FAIL;
    }
    *indexBytesLeft -= bytes;
    std::vector<BYTE> chunk;
    const HRESULT hr = ReadPayload(static_cast<INT64>(offset), static_cast<INT64>(bytes), fileSize_, &chunk);
    if (FAILED(hr)) return hr;
    // Offsets in a standard index point at the chunk's data, past its header, so nothing is added
    // to them as is done for idx1.
    AviIndexSpan span = ParseStandardIndex(chunk, start);
    if (audio) FillChunkStarts(&span, blockAlign);
    index.push_back(std::move(span));
    start += Le32(entry + 12);
  }
  return S_OK;
}

void CAviParser::CheckAudio() {
  // A stream header without a format goes too, so that it cannot promise sound that nothing can
  // read.
  if (!audioFormat_) {
    DropAudio();
    return;
  }
  // Also catches compressed formats that state a sample size of 0.
  if (audioFormat_->bitsPerSample < 8) {
    log_.Warn(L"PCM smaller than 8bit is not supported");
    DropAudio();
    return;
  }
  const AviWaveFormat& format = *audioFormat_;
  // A stream without rate or channels is no stream at all: it stays, so
  // that the reader refuses the file.
  if (format.samplesPerSec == 0 || format.channels == 0) return;
  const WaveFormatRecord record{format.formatTag,  format.channels,      format.samplesPerSec, format.avgBytesPerSec,
                                format.blockAlign, format.bitsPerSample, format.subFormat};
  // An extensible tag whose extension was missing or incomplete. The record is not given that
  // flag, and its subFormat of 0 looks the same as an unknown GUID, so the case is settled here.
  if (format.formatTag == kWaveFormatExtensible && !format.extensible) {
    log_.Warn(L"audio format 0x%04x is not PCM. opened as video only", static_cast<INT>(format.formatTag));
    DropAudio();
    return;
  }
  if (CheckWaveFormat(record) != WaveFormatStatus::Ok) {
    log_.Warn(L"audio format 0x%04x is not PCM. opened as video only", static_cast<INT>(format.formatTag));
    DropAudio();
  }
}

// Clearing the index along with the headers makes ReadAudioSamples refuse, while the video members
// stay as they are.
void CAviParser::DropAudio() {
  audioHeader_.reset();
  audioFormat_.reset();
  audioIndex_.clear();
  audioSuperIndex_.clear();
}

HRESULT CAviParser::ReadVideoFrame(INT64 frame, BYTE* buffer, INT capacity, INT* bytes) {
  *bytes = 0;
  if (videoIndex_.empty() || frame < 0) return E_FAIL;
  // Steps back from the requested frame to the nearest one with bytes: with sizes 900, 0 and 0,
  // frame 2 delivers frame 0. The span is looked up again at each step, because the search can
  // cross into the span before.
  for (auto n = static_cast<std::uint64_t>(frame);; --n) {
    const AviIndexSpan* span = FindSpan(videoIndex_, n);
    if (!span) return E_FAIL;
    const std::uint64_t i = n - span->start;
    // Positions past the last entry end up here, and so do those in a span that holds fewer
    // entries than its duration says.
    if (i >= span->entries.size()) return E_FAIL;
    const AviIndexSpan::Entry& entry = span->entries[i];
    const DWORD size = entry.size & ~kNotKeyFrame;
    if (size == 0) {
      if (n == 0) {
        log_.Error(L"ChunkSize is 0, but no keyframes were found");
        return E_FAIL;
      }
      continue;
    }
    if (capacity < 0 || static_cast<DWORD>(capacity) < size) {
      *bytes = size > static_cast<DWORD>(std::numeric_limits<INT>::max()) ? std::numeric_limits<INT>::max()
                                                                          : static_cast<INT>(size);
      return E_FAIL;
    }
    std::size_t got = 0;
    // A frame cut off by the end of the file still counts as a success; bytes then tells how much
    // of it came.
    const HRESULT hr = ReadAt(static_cast<INT64>(span->baseOffset + entry.offset), buffer, size, &got);
    *bytes = static_cast<INT>(got);
    return hr;
  }
}

HRESULT CAviParser::ReadAudioSamples(INT64 position, BYTE* buffer, INT count, INT* countRead) {
  *countRead = 0;
  if (audioIndex_.empty() || !audioFormat_ || position < 0) return E_FAIL;
  if (count <= 0) return S_FALSE;
  const std::uint64_t blockAlign = audioFormat_->blockAlign;
  if (blockAlign == 0) return E_FAIL;
  auto p = static_cast<std::uint64_t>(position);
  auto remaining = static_cast<std::uint64_t>(count);
  HRESULT status = S_FALSE;
  // Each round serves blocks from a single chunk, so a request that crosses chunks or spans takes
  // several.
  while (remaining > 0) {
    const AviIndexSpan* span = FindSpan(audioIndex_, p);
    // Once some blocks are in, running out of index ends the read with what it has and is no
    // failure.
    if (!span) return *countRead > 0 ? status : E_FAIL;
    const std::uint64_t r = p - span->start;
    // The chunk wanted is the one before the first that starts after r. An empty chunk shares its
    // start with the chunk behind it and is passed over: with starts 0, 250 and 250, r = 250 lands
    // on the third chunk.
    const auto next = std::upper_bound(span->chunkStarts.begin(), span->chunkStarts.end(), r);
    if (next == span->chunkStarts.begin()) return *countRead > 0 ? status : E_FAIL;
    const auto chunk = static_cast<std::size_t>(next - span->chunkStarts.begin() - 1);
    if (chunk >= span->entries.size()) break;
    // With a block size of 4, a chunk start of 250 and r = 300, reading begins 200 bytes into the
    // chunk. If the chunk has 400 bytes, 200 bytes or 50 blocks are left in it.
    const std::uint64_t offset = blockAlign * (r - span->chunkStarts[chunk]);
    const DWORD chunkSize = span->entries[chunk].size & ~kNotKeyFrame;
    if (offset >= chunkSize) break;
    // Whole sample blocks only: a chunk's odd tail is not a sample.
    const std::uint64_t wholeBytes = (chunkSize - offset) / blockAlign * blockAlign;
    const std::uint64_t wanted = std::min(remaining * blockAlign, wholeBytes);
    if (wanted == 0) break;
    std::size_t got = 0;
    status = ReadAt(static_cast<INT64>(span->baseOffset + span->entries[chunk].offset + offset), buffer,
                    static_cast<std::size_t>(wanted), &got);
    const std::uint64_t blocks = got / blockAlign;
    if (FAILED(status) || blocks == 0) break;
    buffer += blocks * blockAlign;
    *countRead += static_cast<INT>(blocks);
    remaining -= blocks;
    p += blocks;
    // Fewer bytes than wanted means that the source ended inside this chunk, so another round
    // would bring nothing.
    if (blocks * blockAlign != wanted) break;
  }
  return status;
}

void CAviParser::LogBitmapInfo(const AviBitmapInfo& info) const {
  log_.Info(L"parse BITMAPINFOHEADER");
  log_.Info(L"biSize : %d", static_cast<INT>(info.size));
  log_.Info(L"biWidth : %d", info.width);
  log_.Info(L"biHeight : %d", info.height);
  log_.Info(L"biPlanes : %d", static_cast<INT>(info.planes));
  log_.Info(L"biBitCount : %d", static_cast<INT>(info.bitCount));
  // A FourCC shows up here as one decimal number: MJPG is logged as 1196444237.
  log_.Info(L"biCompression : %d", static_cast<INT>(info.compression));
  log_.Info(L"biSizeImage : %d", static_cast<INT>(info.sizeImage));
  log_.Info(L"biXPelsPerMeter : %d", info.xPelsPerMeter);
  log_.Info(L"biYPelsPerMeter : %d", info.yPelsPerMeter);
  log_.Info(L"biClrUsed : %d", static_cast<INT>(info.clrUsed));
  log_.Info(L"biClrImportant : %d", static_cast<INT>(info.clrImportant));
}

// Called before CheckAudio decides, so the log also has the values of a stream that is dropped
// later.
void CAviParser::LogWaveFormat(const AviWaveFormat& format) const {
  log_.Info(L"parse WAVEFORMATEX");
  log_.Info(L"wFormatTag : %d", static_cast<INT>(format.formatTag));
  log_.Info(L"nChannels : %d", static_cast<INT>(format.channels));
  log_.Info(L"nSamplesPerSec : %d", static_cast<INT>(format.samplesPerSec));
  log_.Info(L"nAvgBytesPerSec : %d", static_cast<INT>(format.avgBytesPerSec));
  log_.Info(L"nBlockAlign : %d", static_cast<INT>(format.blockAlign));
  log_.Info(L"wBitsPerSample : %d", static_cast<INT>(format.bitsPerSample));
  log_.Info(L"cbSize : %d", static_cast<INT>(format.cbSize));
}

// Needs the full 32-byte DVINFO, which ReadStreamFormat makes sure of. Its last two fields are
// reserved and not logged.
void CAviParser::LogDvInfo(const BYTE* dvInfo) const {
  log_.Info(L"parse DVINFO");
  log_.Info(L"DVAAuxSrc : %08x", Le32(dvInfo));
  log_.Info(L"DVAAuxCtl : %08x", Le32(dvInfo + 4));
  log_.Info(L"DVAAuxSrc1 : %08x", Le32(dvInfo + 8));
  log_.Info(L"DVAAuxCtl1 : %08x", Le32(dvInfo + 12));
  log_.Info(L"DVVAuxSrc : %08x", Le32(dvInfo + 16));
  log_.Info(L"DVVAuxCtl : %08x", Le32(dvInfo + 20));
}
