/*
 * Writes an AVI front to back and goes back to patch what is known only later. Open lays down a
 * header block with zeroed gaps and starts the first part; WriteChunk appends chunks, records them
 * in the indexes and opens a new index or RIFF part when one is full. Close finishes the last part
 * and fills the gaps from the running counts. riffStart_ is the base of the standard index
 * offsets, and zero in it marks the first part.
 */
#include "TeskEncEngine/avi/CAviFileWriter.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "TeskEncodeResult.h"

namespace {

using avi::FourCC;

constexpr std::uint64_t kMoviAlignment = 2048;
constexpr std::uint64_t kMainHeaderOffset = 24;
// The main header starts behind 12 bytes of RIFF header and 12 of LIST, size and 'hdrl', and ends
// at 24 + 64 = 88; LIST, size and 'strl' take 12 more. Both offsets must follow any change of
// order in WriteHeaderBlock.
constexpr std::uint64_t kVideoStrhOffset = 100;
// Serves twice with the same value: the key frame flag of an idx1 entry and the has-index flag of
// the main header.
constexpr std::uint32_t kKeyFrame = 0x10;

std::uint32_t Clamp32(std::uint64_t value) {
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(value, std::numeric_limits<std::uint32_t>::max()));
}

// Assembles the header block, which starts at file offset 12.
class HeaderBlock {
 public:
  explicit HeaderBlock(std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
  // The file offset of the next byte.
  std::uint64_t At() const { return 12 + bytes_.size(); }
  void Word(std::uint32_t value) { Raw(&value, sizeof value); }
  void Raw(const void* data, std::size_t size) {
    const auto* from = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), from, from + size);
  }
  void Zeros(std::size_t size) { bytes_.resize(bytes_.size() + size, 0); }

 private:
  std::vector<std::uint8_t>& bytes_;
};

}  // namespace

// Stores only the first failure but hands back the result of the step it was given.
HRESULT CAviFileWriter::Note(HRESULT result) {
  if (FAILED(result) && SUCCEEDED(failure_)) failure_ = result;
  return result;
}

HRESULT CAviFileWriter::Open(const wchar_t* path, const _avistreamheader* videoHeader,
                             const tagBITMAPINFOHEADER* videoFormat, const _avistreamheader* audioHeader,
                             const tWAVEFORMATEX* audioFormat) {
  (void)Close();  // an earlier file still open is finished without an answer
  if (!path || !videoHeader || !videoFormat || (audioHeader == nullptr) != (audioFormat == nullptr))
    return E_INVALIDARG;
  if (videoHeader->dwScale == 0 || videoHeader->dwRate == 0 || videoFormat->biWidth == 0 || videoFormat->biHeight == 0)
    return E_FAIL;

  videoHeader_ = *videoHeader;
  videoFormat_ = *videoFormat;
  audioHeader_.reset();
  if (audioHeader) {
    audioHeader_ = *audioHeader;
    audioFormat_ = *audioFormat;
    // The record is written as a fixed 18 bytes with nothing behind it, so it must not announce
    // extra bytes.
    audioFormat_.cbSize = 0;
  }
  videoChunks_ = 0;
  audioBlocks_ = 0;
  idx1_.clear();
  // Trailing chunks are not cleared along with the rest: those set earlier go into the next file
  // too.
  failure_ = S_OK;
  video_ = Stream{};
  audio_ = Stream{};
  video_.chunkId = FourCC("00db");
  audio_.chunkId = FourCC("01wb");
  // Index memory is taken before the file is created, so running out of it leaves an existing file
  // at path untouched.
  if (FAILED(video_.superIndex.Init(video_.chunkId)) || FAILED(video_.stdIndex.Init(FourCC("ix00"), video_.chunkId)))
    return E_OUTOFMEMORY;
  if (HasAudio() &&
      (FAILED(audio_.superIndex.Init(audio_.chunkId)) || FAILED(audio_.stdIndex.Init(FourCC("ix01"), audio_.chunkId))))
    return E_OUTOFMEMORY;

  if (FAILED(file_.Create(path))) return TESK_E_CREATE_FILE;
  riffStart_ = 0;
  const std::uint32_t riff[] = {FourCC("RIFF"), 0, FourCC("AVI ")};
  HRESULT result = file_.Append(riff, sizeof riff);
  if (SUCCEEDED(result)) result = WriteHeaderBlock();
  if (SUCCEEDED(result)) result = StartMovi();
  if (FAILED(result)) {
    (void)file_.Close();  // the header block's failure is the answer
    return result;
  }
  return S_OK;
}

HRESULT CAviFileWriter::WriteHeaderBlock() {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(0x30000);
  HeaderBlock block(bytes);
  const std::uint32_t strlVideo = 4 + 64 + 8 + sizeof(tagBITMAPINFOHEADER) + AVI_INDEX_CHUNK_BYTES;
  const std::uint32_t strlAudio = 4 + 64 + 8 + sizeof(tWAVEFORMATEX) + AVI_INDEX_CHUNK_BYTES;
  const std::uint32_t odml = 4 + sizeof(_aviextheader);
  // A list's size leaves out its own tag and size field, hence the extra 8 for each list nested in
  // it. With audio the sum is 131,634.
  const std::uint32_t hdrl = 4 + sizeof(_avimainheader) + 8 + strlVideo + (HasAudio() ? 8 + strlAudio : 0) + 8 + odml;

  block.Word(FourCC("LIST"));
  block.Word(hdrl);
  block.Word(FourCC("hdrl"));
  block.Zeros(sizeof(_avimainheader));
  block.Word(FourCC("LIST"));
  block.Word(strlVideo);
  block.Word(FourCC("strl"));
  block.Zeros(sizeof(_avistreamheader));
  block.Word(FourCC("strf"));
  block.Word(sizeof(tagBITMAPINFOHEADER));
  block.Raw(&videoFormat_, sizeof videoFormat_);
  video_.superIndexOffset = block.At();
  block.Zeros(AVI_INDEX_CHUNK_BYTES);
  if (HasAudio()) {
    block.Word(FourCC("LIST"));
    block.Word(strlAudio);
    block.Word(FourCC("strl"));
    audioStrhOffset_ = block.At();
    block.Zeros(sizeof(_avistreamheader));
    block.Word(FourCC("strf"));
    block.Word(sizeof(tWAVEFORMATEX));
    block.Raw(&audioFormat_, sizeof audioFormat_);
    audio_.superIndexOffset = block.At();
    block.Zeros(AVI_INDEX_CHUNK_BYTES);
  }
  block.Word(FourCC("LIST"));
  block.Word(odml);
  block.Word(FourCC("odml"));
  dmlhOffset_ = block.At();
  block.Zeros(sizeof(_aviextheader));
  const std::uint64_t junk = block.At();
  // Rounds up so that 'JUNK' has room for at least its 8-byte header and the 'movi' list starts on
  // a 2,048-byte boundary. With audio, junk is 131,654, movi becomes 133,120 and the filler is
  // 1,458 bytes.
  const std::uint64_t movi = (junk + 8 + kMoviAlignment - 1) / kMoviAlignment * kMoviAlignment;
  block.Word(FourCC("JUNK"));
  block.Word(static_cast<std::uint32_t>(movi - junk - 8));
  block.Zeros(movi - junk - 8);
  return file_.Append(bytes.data(), bytes.size());
}

// Reserves a blank standard index for each stream at the head of 'movi' and enters it in the super
// index with duration 0; RollStdIndex or FinishRiffPart later writes the real values over both.
HRESULT CAviFileWriter::StartMovi() {
  moviOffset_ = file_.End();
  const std::uint32_t list[] = {FourCC("LIST"), 0, FourCC("movi")};
  if (const HRESULT written = file_.Append(list, sizeof list); FAILED(written)) return written;
  const std::uint64_t indexesAt = file_.End();
  for (Stream* stream : {&video_, &audio_}) {
    if (stream == &audio_ && !HasAudio()) break;
    stream->stdIndexOffset = file_.End();
    stream->stdIndex.Reset(riffStart_);
    if (const HRESULT written = file_.Append(stream->stdIndex.Image(), AVI_INDEX_CHUNK_BYTES); FAILED(written))
      return written;
    // A part starts only while every super index has room.
    (void)stream->superIndex.Append(stream->stdIndexOffset, AVI_INDEX_CHUNK_BYTES, 0);
  }
  // idx1 covers the first part only; its first entry spans the reserved index chunks as one piece,
  // 131,072 bytes with audio and 65,536 without.
  if (riffStart_ == 0)
    idx1_.push_back({FourCC("7Fxx"), 0, static_cast<std::uint32_t>(indexesAt),
                     static_cast<std::uint32_t>(file_.End() - indexesAt)});
  return S_OK;
}

HRESULT CAviFileWriter::StartRiffPart() {
  // Checked before the running part is finished, since StartMovi adds a super index entry for each
  // stream and ignores the answer.
  if (video_.superIndex.IsFull() || (HasAudio() && audio_.superIndex.IsFull())) return TESK_E_WRITE_FILE;
  if (const HRESULT finished = FinishRiffPart(); FAILED(finished)) return finished;
  const std::uint64_t start = file_.End();
  const std::uint32_t riff[] = {FourCC("RIFF"), 0, FourCC("AVIX")};
  if (const HRESULT written = file_.Append(riff, sizeof riff); FAILED(written)) return written;
  riffStart_ = start;
  return StartMovi();
}

void CAviFileWriter::SetTrailingChunks(std::vector<std::uint8_t> first, std::vector<std::uint8_t> second) {
  trailingFirst_ = std::move(first);
  trailingSecond_ = std::move(second);
}

HRESULT CAviFileWriter::WriteVideoChunk(const std::uint8_t* data, std::uint32_t length) {
  return WriteChunk(video_, data, length);
}

HRESULT CAviFileWriter::WriteAudioChunk(const std::uint8_t* data, std::uint32_t length) {
  if (!HasAudio()) return file_.IsOpen() ? E_INVALIDARG : E_FAIL;
  return WriteChunk(audio_, data, length);
}

HRESULT CAviFileWriter::WriteChunk(Stream& stream, const std::uint8_t* data, std::uint32_t length) {
  if (!file_.IsOpen()) return E_FAIL;
  if (FAILED(failure_)) return failure_;
  if (length > 0x7FFFFFFFu || (length > 0 && !data)) return E_INVALIDARG;
  // Looks at the size before this chunk, so a part can end past the limit by the last chunk and
  // its overhead. It comes before the index test because a new part brings empty standard indexes.
  if (file_.End() - riffStart_ > riffPartLimit_) {
    if (const HRESULT started = StartRiffPart(); FAILED(started)) return Note(started);
  }
  if (stream.stdIndex.IsFull()) {
    if (const HRESULT rolled = RollStdIndex(stream); FAILED(rolled)) return Note(rolled);
  }

  // Partial blocks are dropped: 1,001 bytes at a block size of 4 count as 250. A block size of 0
  // counts nothing rather than dividing by zero.
  if (&stream == &video_)
    ++videoChunks_;
  else if (audioFormat_.nBlockAlign != 0)
    audioBlocks_ += length / audioFormat_.nBlockAlign;

  const std::uint32_t header[] = {stream.chunkId, length};
  HRESULT result = file_.Append(header, sizeof header);
  const std::uint64_t payload = file_.End();
  if (SUCCEEDED(result)) result = file_.Append(data, length);
  // RIFF chunks start at even offsets, and the pad byte is not part of the length. A 5-byte chunk
  // takes 8 + 5 + 1 = 14 bytes.
  if (SUCCEEDED(result) && length % 2 != 0) {
    const std::uint8_t pad = 0;
    result = file_.Append(&pad, 1);
  }
  if (FAILED(result)) return Note(result);

  // The two indexes point at different places: the standard index is given the data, idx1 the
  // chunk header 8 bytes before it. The first chunk of a file with audio has its header at 264,204
  // and its data at 264,212.
  stream.stdIndex.Append(payload, length);
  if (riffStart_ == 0)
    idx1_.push_back(
        {stream.chunkId, &stream == &video_ ? kKeyFrame : 0u, static_cast<std::uint32_t>(payload - 8), length});
  stream.largest = std::max(stream.largest, length);
  return S_OK;
}

HRESULT CAviFileWriter::RollStdIndex(Stream& stream) {
  // A stream that filled every entry of its super index takes no more chunks.
  if (stream.superIndex.IsFull()) return TESK_E_WRITE_FILE;
  // Has to come before Reset, which empties the index the duration is counted from.
  stream.superIndex.SetLastDuration(IndexedDuration(stream));
  if (const HRESULT written = file_.WriteAt(stream.stdIndexOffset, stream.stdIndex.Image(), AVI_INDEX_CHUNK_BYTES);
      FAILED(written))
    return written;
  stream.stdIndex.Reset(riffStart_);
  const std::uint64_t at = file_.End();
  if (const HRESULT written = file_.Append(stream.stdIndex.Image(), AVI_INDEX_CHUNK_BYTES); FAILED(written))
    return written;
  stream.stdIndexOffset = at;
  (void)stream.superIndex.Append(at, AVI_INDEX_CHUNK_BYTES, 0);  // room checked above
  return S_OK;
}

// Counts in the units of the stream header's length: one per video chunk, and whole blocks for
// audio, where one entry can hold many.
std::uint32_t CAviFileWriter::IndexedDuration(const Stream& stream) const {
  if (&stream == &video_) return stream.stdIndex.EntriesInUse();
  return Clamp32(stream.stdIndex.SumOfEntries(audioFormat_.nBlockAlign));
}

HRESULT CAviFileWriter::FinishRiffPart() {
  HRESULT result = S_OK;
  const auto keep = [&result](HRESULT step) {
    if (FAILED(step) && SUCCEEDED(result)) result = step;
  };
  for (Stream* stream : {&video_, &audio_}) {
    if (stream == &audio_ && !HasAudio()) break;
    stream->superIndex.SetLastDuration(IndexedDuration(*stream));
    keep(file_.WriteAt(stream->superIndexOffset, stream->superIndex.Image(), AVI_INDEX_CHUNK_BYTES));
    keep(file_.WriteAt(stream->stdIndexOffset, stream->stdIndex.Image(), AVI_INDEX_CHUNK_BYTES));
  }
  // Read before idx1 is appended, which keeps idx1 outside the list. The 8 bytes are the tag and
  // the size field: a list at 133,120 in a file ending at 1,133,128 has size 1,000,000.
  const std::uint32_t moviSize = static_cast<std::uint32_t>(file_.End() - moviOffset_ - 8);
  keep(file_.WriteAt(moviOffset_ + 4, &moviSize, sizeof moviSize));
  if (riffStart_ == 0) {
    const std::uint32_t header[] = {FourCC("idx1"),
                                    static_cast<std::uint32_t>(idx1_.size() * sizeof(AviOldIndexEntry))};
    keep(file_.Append(header, sizeof header));
    keep(file_.Append(idx1_.data(), idx1_.size() * sizeof(AviOldIndexEntry)));
    keep(file_.Append(trailingFirst_.data(), trailingFirst_.size()));
    keep(file_.Append(trailingSecond_.data(), trailingSecond_.size()));
  }
  // Computed last because idx1 and the trailing chunks belong to the RIFF part.
  const std::uint32_t riffSize = static_cast<std::uint32_t>(file_.End() - riffStart_ - 8);
  keep(file_.WriteAt(riffStart_ + 4, &riffSize, sizeof riffSize));
  return result;
}

HRESULT CAviFileWriter::WriteFinalHeaders() {
  HRESULT result = S_OK;
  const auto keep = [&result](HRESULT step) {
    if (FAILED(step) && SUCCEEDED(result)) result = step;
  };
  _avimainheader main{};
  main.fcc = FourCC("avih");
  main.cb = sizeof(_avimainheader) - 8;
  // Rounded down: scale 1001 at rate 30000 gives 33,366.
  main.dwMicroSecPerFrame = Clamp32(std::uint64_t{videoHeader_.dwScale} * 1000000 / videoHeader_.dwRate);
  // Whole seconds, so a file shorter than one second has 0 here and skips the division below.
  const std::uint64_t seconds = videoChunks_ * videoHeader_.dwScale / videoHeader_.dwRate;
  main.dwMaxBytesPerSec = seconds == 0 ? 0 : Clamp32(file_.End() / seconds);
  main.dwFlags = kKeyFrame;
  main.dwTotalFrames = Clamp32(videoChunks_);
  main.dwStreams = HasAudio() ? 2 : 1;
  main.dwSuggestedBufferSize = std::max(video_.largest, audio_.largest);
  main.dwWidth = static_cast<std::uint32_t>(videoFormat_.biWidth);
  // A negative height, which marks rows stored top down, is written as positive here but stays
  // negative in the stream format.
  main.dwHeight =
      static_cast<std::uint32_t>(videoFormat_.biHeight < 0 ? -videoFormat_.biHeight : videoFormat_.biHeight);
  keep(file_.WriteAt(kMainHeaderOffset, &main, sizeof main));

  _aviextheader extended{};
  extended.fcc = FourCC("dmlh");
  extended.cb = sizeof(_aviextheader) - 8;
  extended.dwGrandFrames = Clamp32(videoChunks_);
  keep(file_.WriteAt(dmlhOffset_, &extended, sizeof extended));

  videoHeader_.dwLength = Clamp32(videoChunks_);
  videoHeader_.dwSuggestedBufferSize = video_.largest;
  keep(file_.WriteAt(kVideoStrhOffset, &videoHeader_, sizeof videoHeader_));
  if (HasAudio()) {
    audioHeader_->dwLength = Clamp32(audioBlocks_);
    audioHeader_->dwSuggestedBufferSize = audio_.largest;
    keep(file_.WriteAt(audioStrhOffset_, &*audioHeader_, sizeof *audioHeader_));
  }
  return result;
}

HRESULT CAviFileWriter::Close() {
  if (!file_.IsOpen()) return S_OK;
  // The order matters: FinishRiffPart may still append idx1, and WriteFinalHeaders divides the
  // resulting file size by the duration. A failed step does not skip the ones after it.
  Note(FinishRiffPart());
  Note(WriteFinalHeaders());
  Note(file_.Close());
  return failure_;
}
