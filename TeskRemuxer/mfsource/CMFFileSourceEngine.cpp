/*
 * Remuxes an MP4-family file through two source readers that share one byte source, one for video
 * and one for audio, so that the two streams can be read at separate positions. OpenSource makes
 * the readers, ParseStreams turns their media types into stream objects bound to the multiplexer,
 * and a SeekInOut method places the readers and sets the time offset before VideoStep and
 * AudioStep pull samples and hand them to Deliver. Reader times are in 100 ns units and the
 * engine's in 27 MHz ticks, hence the factors 27/10 and 10/27 throughout. State carries over
 * between the phases: the codec found in setup steers the parameter set search, and the seek
 * clears the flag that makes VideoStep wait for parameter sets.
 */
#include "TeskRemuxer/mfsource/CMFFileSourceEngine.h"

#include <cmath>

#include "TeskRemuxer/inout/ParseInOut.h"
#include "TeskRemuxer/sourceio/SourceIo.h"
#include "common/media/DisplayAspect.h"

namespace mf = platform::mf;

namespace {

constexpr std::uint32_t kDefaultFrameDuration = 166'666;  // 100 ns, 60 frames a second
constexpr std::int64_t kBitrateWindow = 30'000'000;       // 3 s in 100 ns
// Bounds the search for parameter sets, so a file without them costs at most 300 reads at each
// start instead of a pass to its end.
constexpr int kStartSearchSamples = 300;
constexpr std::int64_t kAacFrameDurationTimesRate = 10'240'000'000;  // 1024 samples in 100 ns, times the rate

struct SubtypeMapping {
  GUID subtype;
  INT mediaType;
};

// Several subtypes may share one media type number: H265, HEVC and HEVC_ES all give 13. A subtype
// missing here makes the video setup fail, and the run with it.
constexpr SubtypeMapping kVideoSubtypes[] = {
    {mf::MFVideoFormat_H264, 10}, {mf::MFVideoFormat_H264_ES, 10}, {mf::MFVideoFormat_H265, 13},
    {mf::MFVideoFormat_HEVC, 13}, {mf::MFVideoFormat_HEVC_ES, 13}, {mf::MFVideoFormat_AV1, 41},
    {mf::MFVideoFormat_MP4V, 4},  {mf::MFVideoFormat_MJPG, 26},
};

// A subtype missing here costs the run its sound but does not stop it, since ParseStreams drops
// the result of the audio setup.
constexpr SubtypeMapping kAudioSubtypes[] = {
    {mf::MFAudioFormat_AAC, 141},       {mf::MFAudioFormat_MPEG, 131}, {mf::MFAudioFormat_MP3, 131},
    {mf::MFAudioFormat_Dolby_AC3, 150}, {mf::MFAudioFormat_PCM, 230},  {mf::MFAudioFormat_ImaAdpcm, 232},
};

// Media Foundation packs two 32-bit values into one 64-bit attribute: width above height,
// numerator above denominator. For 1920 x 1080, High gives 1920 and Low 1080.
std::uint32_t High(std::uint64_t pair) { return static_cast<std::uint32_t>(pair >> 32); }
std::uint32_t Low(std::uint64_t pair) { return static_cast<std::uint32_t>(pair); }

// 100 ns to 27 MHz, in double precision, rounded half away from zero.
std::int64_t RoundedTicks(std::int64_t hundredNs) { return std::llround(static_cast<double>(hundredNs) * 27 / 10); }

// Walks the table in order and answers the first match. An unknown subtype gives nullopt rather
// than a number, so the callers choose their own error code for it.
template <std::size_t N>
std::optional<INT> MediaTypeOf(const SubtypeMapping (&table)[N], const GUID& subtype) {
  for (const SubtypeMapping& mapping : table)
    if (mapping.subtype == subtype) return mapping.mediaType;
  return std::nullopt;
}

}  // namespace

CMFFileSourceEngine::CMFFileSourceEngine(const RemuxEngineSettings& settings, Clock clock, VolumeProbe volume)
    : CSourceRemuxEngine(settings, std::move(clock), volume, L"media foundation") {}

// Stop() comes first, while everything the step methods use still exists. The streams go before
// the multiplexer because they were initialised with a plain pointer to it.
CMFFileSourceEngine::~CMFFileSourceEngine() {
  Stop();
  FreeParsers();
  multiplexer_.Reset();
  // The readers read through the I/O, which goes last.
  videoReader_.reset();
  audioReader_.reset();
  io_.reset();
}

HRESULT CMFFileSourceEngine::OpenSource() {
  const std::wstring& path = settings_.sourcePath;
  // The byte source below and its two callbacks keep plain pointers to this object, so io_ must
  // outlive both readers.
  io_ = MakeSourceIo(Log());
  HRESULT hr = io_->Init(path.c_str());
  const mf::ByteSource bytes{io_.get(), {&CMCExtIO::CancelInterrupt, io_.get()}, {&CMCExtIO::ReadFailed, io_.get()}};
  if (SUCCEEDED(hr)) hr = mf::MFCreateSourceReaderFromURL(path.c_str(), bytes, mf::kMp4FamilyFormats, videoReader_);
  // With audio ignored audioReader_ stays null, so nothing may touch it in such a run. The video
  // reader is made even when video is ignored, because the duration below is read from it.
  if (SUCCEEDED(hr) && !settings_.ignoreAudio)
    hr = mf::MFCreateSourceReaderFromURL(path.c_str(), bytes, mf::kMp4FamilyFormats, audioReader_);
  if (FAILED(hr)) {
    Log().Error(L"MFCreateSourceReaderFromURL() failed : %08x", hr);
    return hr;
  }
  std::int64_t duration = 0;
  hr = videoReader_->GetDuration(&duration);
  if (FAILED(hr)) {
    Log().Error(L"GetPresentationAttribute() failed : %08x", hr);
    return hr;
  }
  // Multiplies before dividing to keep the fraction: 10 s is 100,000,000 units of 100 ns and
  // becomes 270,000,000 ticks.
  duration_ = duration * 27 / 10;
  return S_OK;
}

HRESULT CMFFileSourceEngine::ParseStreams() {
  Log().Info(L"parse stream");
  // A source without video answers S_FALSE, which FAILED() lets through, so the run can go on with
  // sound alone. A real failure ends the parse, and its own code is replaced by E_FAIL.
  if (!settings_.ignoreVideo && FAILED(SetupVideoStream())) return E_FAIL;
  // Without an audio stream the run goes on with the video alone.
  if (!settings_.ignoreAudio) (void)SetupAudioStream();
  return FinishStreamChoice();
}

// Answers S_OK with video_ set, S_FALSE when the source has no video, or a failure. video_ and
// videoCodec_ are assigned only after the stream's Init succeeded, so a refused stream leaves both
// untouched.
HRESULT CMFFileSourceEngine::SetupVideoStream() {
  mf::MediaType type;
  HRESULT hr = videoReader_->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &type);
  if (hr == mf::MF_E_INVALIDSTREAMNUMBER) {
    // An audio file: the run takes its sound alone.
    Log().Info(L"Video stream couldn't be found");
    return S_FALSE;
  }
  if (FAILED(hr)) {
    Log().Error(L"IMFSourceReader::GetNativeMediaType(MF_SOURCE_READER_FIRST_VIDEO_STREAM) failed : %08x", hr);
    return hr;
  }
  GUID major{};
  if (FAILED(hr = type.GetGUID(mf::MF_MT_MAJOR_TYPE, &major))) {
    Log().Error(L"IMFMediaType::GetGUID(MF_MT_MAJOR_TYPE) failed : %08x", hr);
    return hr;
  }
  if (major != mf::MFMediaType_Video) {
    Log().Error(L"Video stream couldn't be found");
    return S_FALSE;
  }
  RemuxVideoInfo info{};
  // May move the video reader, since a missing bitrate is estimated by reading samples. That does
  // no harm here because the start search seeks again before the video is remuxed.
  if (FAILED(hr = ReadVideoMediaType(type, info))) return hr;
  INT mediaType = 0;
  if (FAILED(MapVideoSubtype(type, &mediaType))) return E_FAIL;
  auto object = std::make_shared<CVideoStream>(Log().Get());
  if (FAILED(hr = object->Init(mediaType, &info, multiplexer_.Get()))) return hr;
  videoCodec_ = NalCodecOf(mediaType);
  video_ = std::move(object);
  return S_OK;
}

// Only the frame size is required. The other attributes are logged when missing and leave a
// default or the zero the caller's record started with.
HRESULT CMFFileSourceEngine::ReadVideoMediaType(const mf::MediaType& type, RemuxVideoInfo& info) {
  std::uint64_t pair = 0;
  if (FAILED(type.GetUINT64(mf::MF_MT_FRAME_SIZE, &pair))) {
    Log().Info(L"MF_MT_FRAME_SIZE cannot get");
    return E_FAIL;
  }
  Log().Info(L"MF_MT_FRAME_SIZE : %d x %d", High(pair), Low(pair));
  info.width = High(pair);
  info.height = Low(pair);

  info.avgFrameDuration = kDefaultFrameDuration;
  if (SUCCEEDED(type.GetUINT64(mf::MF_MT_FRAME_RATE, &pair))) {
    Log().Info(L"MF_MT_FRAME_RATE : %d / %d", High(pair), Low(pair));
    // Frame duration is denominator * 10,000,000 / numerator: 30000/1001 gives 333,666. The
    // product is formed in 64 bits because 1001 * 10,000,000 already exceeds 32 bits. A zero in
    // either half keeps the default, which also avoids a division by zero.
    if (High(pair) != 0 && Low(pair) != 0) info.avgFrameDuration = std::uint64_t{Low(pair)} * 10'000'000 / High(pair);
  } else {
    Log().Info(L"MF_MT_FRAME_RATE cannot get");
  }

  std::uint32_t value = 0;
  // Holds for a missing mode and for every mode other than the two field-interleaved ones tested
  // below.
  info.interlaceFlags = 2;
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_INTERLACE_MODE, &value))) {
    Log().Info(L"MF_MT_INTERLACE_MODE : %d", value);
    if (value == mf::MFVideoInterlace_FieldInterleavedUpperFirst) info.interlaceFlags = 0x11;
    if (value == mf::MFVideoInterlace_FieldInterleavedLowerFirst) info.interlaceFlags = 0x21;
  } else {
    Log().Info(L"MF_MT_INTERLACE_MODE cannot get");
  }

  if (SUCCEEDED(type.GetUINT64(mf::MF_MT_PIXEL_ASPECT_RATIO, &pair))) {
    Log().Info(L"MF_MT_PIXEL_ASPECT_RATIO : %d x %d", High(pair), Low(pair));
    const DisplayAspect display = DisplayAspectFromPixelAspect(static_cast<INT>(info.width),
                                                               static_cast<INT>(info.height), High(pair), Low(pair));
    // An unknown result leaves both aspect fields as the caller zeroed them.
    if (display.Known()) {
      info.aspectX = static_cast<std::uint32_t>(display.x);
      info.aspectY = static_cast<std::uint32_t>(display.y);
    }
  } else {
    Log().Info(L"MF_MT_PIXEL_ASPECT_RATIO cannot get");
  }

  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_AVG_BITRATE, &value))) {
    Log().Info(L"MF_MT_AVG_BITRATE : %d", value);
    info.bitrate = value;
  } else {
    Log().Info(L"MF_MT_AVG_BITRATE cannot get");
  }
  // Covers both a missing attribute and one that is present but zero.
  if (info.bitrate == 0) info.bitrate = EstimateVideoBitrate();
  return S_OK;
}

// Adds up the sample sizes from the start of the file over a window of 3 s, counted from the first
// sample's own time, so a stream that does not begin at 0 is measured over the same span. The
// reader is left wherever the reading stopped.
std::uint32_t CMFFileSourceEngine::EstimateVideoBitrate() {
  // No estimate (0) when the start cannot be reached.
  if (FAILED(videoReader_->SetCurrentPosition(0))) return 0;
  std::uint64_t sum = 0;
  std::optional<std::int64_t> first;
  for (;;) {
    std::uint32_t flags = 0;
    std::int64_t time = 0;
    std::unique_ptr<mf::MediaSample> sample;
    if (FAILED(videoReader_->ReadSample(mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &flags, &time, &sample)) ||
        (flags & mf::MF_SOURCE_READERF_ENDOFSTREAM) || !sample)
      break;
    if (!first) first = time;
    if (time > *first + kBitrateWindow) break;
    sum += sample->bytes.size();
  }
  // Bytes over 3 s to bits per second: 3,000,000 bytes give 8,000,000. The sum is 64 bits wide and
  // the result is capped at UINT32_MAX on return rather than wrapping.
  const std::uint64_t bitrate = sum * 8 / 3;
  Log().Info(L"approximate video bitrate : %I64d", static_cast<INT64>(bitrate));
  return static_cast<std::uint32_t>(std::min<std::uint64_t>(bitrate, UINT32_MAX));
}

// Writes mediaType only on success, so the caller's value stays as it was when the subtype is
// unreadable or unknown.
HRESULT CMFFileSourceEngine::MapVideoSubtype(const mf::MediaType& type, INT* mediaType) {
  GUID subtype{};
  const HRESULT hr = type.GetGUID(mf::MF_MT_SUBTYPE, &subtype);
  if (FAILED(hr)) {
    Log().Error(L"IMFMediaType::GetGUID(MF_MT_SUBTYPE) failed : %08x", hr);
    return hr;
  }
  Log().Info(L"video subtype : %08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", subtype.Data1, subtype.Data2,
             subtype.Data3, subtype.Data4[0], subtype.Data4[1], subtype.Data4[2], subtype.Data4[3], subtype.Data4[4],
             subtype.Data4[5], subtype.Data4[6], subtype.Data4[7]);
  const std::optional<INT> mapped = MediaTypeOf(kVideoSubtypes, subtype);
  if (!mapped) {
    Log().Warn(L"unknown subtype");
    return TESK_REMUX_E_VIDEO_KIND;
  }
  *mediaType = *mapped;
  return S_OK;
}

HRESULT CMFFileSourceEngine::MapAudioSubtype(const mf::MediaType& type, INT* mediaType) {
  GUID subtype{};
  const HRESULT hr = type.GetGUID(mf::MF_MT_SUBTYPE, &subtype);
  if (FAILED(hr)) {
    Log().Error(L"IMFMediaType::GetGUID(MF_MT_SUBTYPE) failed : %08x", hr);
    return hr;
  }
  Log().Info(L"audio subtype : %08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X", subtype.Data1, subtype.Data2,
             subtype.Data3, subtype.Data4[0], subtype.Data4[1], subtype.Data4[2], subtype.Data4[3], subtype.Data4[4],
             subtype.Data4[5], subtype.Data4[6], subtype.Data4[7]);
  const std::optional<INT> mapped = MediaTypeOf(kAudioSubtypes, subtype);
  if (!mapped) {
    Log().Warn(L"unknown subtype");
    return TESK_REMUX_E_AUDIO_DECODE;
  }
  *mediaType = *mapped;
  return S_OK;
}

// Needs a channel count and a sample rate; without either there is no audio stream. audioInfo_ and
// audio_ are set together at the end, so a set audio_ means the record AudioStep consults is
// filled too.
HRESULT CMFFileSourceEngine::SetupAudioStream() {
  mf::MediaType type;
  HRESULT hr = audioReader_->GetNativeMediaType(mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &type);
  if (FAILED(hr)) {
    Log().Info(L"IMFSourceReader::GetNativeMediaType(MF_SOURCE_READER_FIRST_AUDIO_STREAM) failed : %08x", hr);
    return S_FALSE;
  }
  GUID major{};
  if (FAILED(hr = type.GetGUID(mf::MF_MT_MAJOR_TYPE, &major))) {
    Log().Info(L"IMFMediaType::GetGUID(MF_MT_MAJOR_TYPE) failed : %08x", hr);
    return S_FALSE;
  }
  if (major != mf::MFMediaType_Audio) {
    Log().Info(L"Audio stream couldn't be found");
    return S_FALSE;
  }
  RemuxAudioInfo info{};
  std::uint32_t value = 0;
  if (FAILED(type.GetUINT32(mf::MF_MT_AUDIO_NUM_CHANNELS, &value))) {
    Log().Info(L"MF_MT_AUDIO_NUM_CHANNELS cannot get");
    return E_FAIL;
  }
  Log().Info(L"MF_MT_AUDIO_NUM_CHANNELS : %d", value);
  info.channels = static_cast<std::uint16_t>(value);
  if (FAILED(type.GetUINT32(mf::MF_MT_AUDIO_SAMPLES_PER_SECOND, &value))) {
    Log().Info(L"MF_MT_AUDIO_SAMPLES_PER_SECOND cannot get");
    return E_FAIL;
  }
  Log().Info(L"MF_MT_AUDIO_SAMPLES_PER_SECOND : %d", value);
  info.samplesPerSec = value;
  // Used when the source gives no sample width.
  info.bitsPerSample = 16;
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_AUDIO_BITS_PER_SAMPLE, &value))) {
    Log().Info(L"MF_MT_AUDIO_BITS_PER_SAMPLE : %d", value);
    info.bitsPerSample = value;
  } else {
    Log().Info(L"MF_MT_AUDIO_BITS_PER_SAMPLE cannot get");
  }
  if (SUCCEEDED(type.GetUINT32(mf::MF_MT_AUDIO_BLOCK_ALIGNMENT, &value))) {
    Log().Info(L"MF_MT_AUDIO_BLOCK_ALIGNMENT : %d", value);
    info.blockAlign = static_cast<std::uint16_t>(value);
  } else {
    Log().Info(L"MF_MT_AUDIO_BLOCK_ALIGNMENT cannot get");
  }
  // Two channels of 16 bits at 48,000 Hz give 2 * 16 / 8 * 48,000 = 192,000 bytes per second.
  info.avgBytesPerSec = info.channels * info.bitsPerSample / 8 * info.samplesPerSec;

  INT mediaType = 0;
  if (FAILED(MapAudioSubtype(type, &mediaType))) return E_FAIL;
  std::shared_ptr<CAudioStream> object = MakeAudioStream(mediaType, AudioTable::Mp4Family);
  if (const HRESULT refused =
          object->Init(DeclaredAudioType(mediaType, AudioTable::Mp4Family), &info, multiplexer_.Get());
      FAILED(refused)) {
    // Records why the stream object refused the format. The E_FAIL returned next does not carry
    // that reason, and ParseStreams ignores it.
    NoteAudioRefused(refused);
    return E_FAIL;
  }
  audioInfo_ = info;
  audio_ = std::move(object);
  return S_OK;
}

// The duration is read again through the loop's reader; {0, -1} when it
// cannot be.
CSourceRemuxEngine::StreamSpan CMFFileSourceEngine::VideoSpan() const {
  std::int64_t duration = 0;
  if (FAILED(videoReader_->GetDuration(&duration))) return {0, -1};
  return {0, duration * 27 / 10};
}

CSourceRemuxEngine::StreamSpan CMFFileSourceEngine::AudioSpan() const {
  std::int64_t duration = 0;
  // The same {0, -1} as for video. Its end lies before its begin, which is the sign ParseInOut
  // tests for.
  if (FAILED(audioReader_->GetDuration(&duration))) return {0, -1};
  return {0, duration * 27 / 10};
}

HRESULT CMFFileSourceEngine::ParseInOut(const StreamSpan& span) {
  // Catches the {0, -1} of a span whose duration could not be read. An empty span of length 0
  // passes.
  if (span.end < span.begin) {
    Log().Error(L"GetPresentationAttribute() failed : %08x", E_FAIL);
    return E_FAIL;
  }
  const RemuxRange range = ParseInOutOverDuration(Log(), settings_, span.end - span.begin, DurationText::Ticks);
  TakeRange(range);
  return S_OK;
}

// Looks for the time of the first sample at or after the seek position that holds parameter sets,
// and answers in 100 ns units. If the seek fails or none is found, the requested start itself is
// the answer, so the run still gets an offset.
std::int64_t CMFFileSourceEngine::FindVideoStartTimeStamp() {
  const std::int64_t target = start_ * 10 / 27;
  Log().Info(L"find video start time stamp. tartget : %I64d (100ns)", target);
  std::int64_t found = target;
  if (FAILED(videoReader_->SetCurrentPosition(target))) {
    Log().Warn(L"video start time stamp not searched: the reader does not seek");
    return found;
  }
  for (int read = 0;; ++read) {
    std::uint32_t flags = 0;
    std::int64_t time = 0;
    std::unique_ptr<mf::MediaSample> sample;
    // The count is tested ahead of the read, so reads 0 to 299 happen and a 301st does not.
    if (read == kStartSearchSamples ||
        FAILED(videoReader_->ReadSample(mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &flags, &time, &sample)) ||
        (flags & mf::MF_SOURCE_READERF_ENDOFSTREAM) || !sample) {
      Log().Warn(L"vps/sps data couldn't be found");
      break;
    }
    if (FindParameterSetNal(videoCodec_, sample->bytes.data(), sample->bytes.size())) {
      Log().Info(L"found vps/sps data. timestamp : %I64d (100ns)", time);
      found = time;
      break;
    }
  }
  // Goes back to the target and not to the sample found. VideoStep reads the same stretch again
  // and drops the samples ahead of the parameter sets itself.
  if (FAILED(videoReader_->SetCurrentPosition(target))) Log().Warn(L"video reader not returned to the start");
  return found;
}

// Reads one sample just to learn its time, since a seek may land on a sample that starts earlier
// than the position asked for. Answers nullopt when the seek or read fails or no sample comes;
// both callers then use the position itself.
std::optional<std::int64_t> CMFFileSourceEngine::FindAudioStartTimeStamp(std::int64_t position) {
  if (FAILED(audioReader_->SetCurrentPosition(position))) return std::nullopt;
  std::uint32_t flags = 0;
  std::int64_t time = 0;
  std::unique_ptr<mf::MediaSample> sample;
  const HRESULT hr = audioReader_->ReadSample(mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &flags, &time, &sample);
  // Runs before the read's result is looked at, so the reader is put back even after a failed
  // read, and AudioStep gets the probed sample again.
  if (FAILED(audioReader_->SetCurrentPosition(position))) Log().Warn(L"audio reader not returned to the start");
  if (FAILED(hr) || !sample) return std::nullopt;
  return time;
}

HRESULT CMFFileSourceEngine::SeekInOut_VideoAudioRemux() {
  // Every start, the first and each split's, waits for parameter sets.
  parameterSetsFound_ = false;
  const std::int64_t videoStart = FindVideoStartTimeStamp();
  std::int64_t offset = videoStart * 27 / 10;
  if (audio_) {
    // The audio is placed at the video start that was found, not at the requested start, so the
    // video search has to come first.
    const std::int64_t a = FindAudioStartTimeStamp(videoStart).value_or(videoStart);
    // Both streams get one common offset, the earlier of the two starts, which keeps their
    // distance from each other. With video at 100,000,000 and audio at 99,900,000 (100 ns) it is
    // 269,730,000 ticks; with audio later than video it stays at 270,000,000.
    if (a < videoStart) offset = a * 27 / 10;
    audio_->SetTimeOffset(offset);
    Log().Info(L"audio seek result - %I64d", offset);
  }
  video_->SetTimeOffset(offset);
  // Tested after the search, which may have read up to 300 samples, so a stop requested meanwhile
  // ends the run here.
  if (BreakSignalled()) {
    Log().Info(L"thread break command detected in SeekInOut_VideoAudioRemux()");
    return E_ABORT;
  }
  return S_OK;
}

// With no video to align to, the offset is the time of the first audio sample at the requested
// start, or that start when no sample can be read.
HRESULT CMFFileSourceEngine::SeekInOut_AudioOnlyRemux() {
  const std::int64_t position = start_ * 10 / 27;
  const std::int64_t offset = FindAudioStartTimeStamp(position).value_or(position) * 27 / 10;
  audio_->SetTimeOffset(offset);
  Log().Info(L"audio seek result - %I64d", offset);
  if (BreakSignalled()) {
    Log().Info(L"thread break command detected in SeekInOut_AudioOnlyRemux()");
    return E_ABORT;
  }
  return S_OK;
}

// Hands over the bytes first, then the two records that describe them: times and size, then length
// and flags. Start and stop are in 27 MHz ticks, so callers convert beforehand.
void CMFFileSourceEngine::Deliver(CEsStream& stream, const std::uint8_t* data, std::uint32_t length, std::int64_t start,
                                  std::int64_t stop, std::uint32_t chunkFlags) {
  SAMPLE_INFO info{};
  info.rtStart = start;
  info.rtStop = stop;
  info.cbSize = length;
  info.bTimeValid = 1;
  DMUX_CHUNK_INFO chunk{};
  chunk.length = length;
  chunk.flags = chunkFlags;
  platform::codecsdk::BufferStream* face = stream.WriteFace();
  // The face only copies out of the buffer.
  face->copy(face, const_cast<std::uint8_t*>(data), length);
  face->auxInfo(face, 0, AUX_SAMPLE_INFO, &info, sizeof info);
  face->auxInfo(face, 0, AUX_DMUX_CHUNK_INFO, &chunk, sizeof chunk);
}

// Reads through here in the remux loop, where lost bytes would reach the output. The I/O is asked
// with the reader's own handle, and a failure it recorded replaces the result even when ReadSample
// succeeded.
HRESULT CMFFileSourceEngine::ReadChecked(mf::SourceReader& reader, std::uint32_t stream, std::uint32_t* flags,
                                         std::int64_t* time, std::unique_ptr<mf::MediaSample>* sample) {
  const HRESULT hr = reader.ReadSample(stream, flags, time, sample);
  // The demuxer may read on after a failed read; the bytes it lost are not
  // in the output, so the run ends with the read's own error.
  const HRESULT readFailure = io_->FirstReadFailure(reader.ReadHandle());
  return FAILED(readFailure) ? readFailure : hr;
}

// Remuxes one video sample. A count of 0 with S_OK means the end of the stream, so a sample that
// was read reports at least 1, even when it is empty or was dropped.
CSourceRemuxEngine::StepResult CMFFileSourceEngine::VideoStep() {
  std::uint32_t flags = 0;
  std::int64_t time = 0;
  std::unique_ptr<mf::MediaSample> sample;
  const HRESULT hr = ReadChecked(*videoReader_, mf::MF_SOURCE_READER_FIRST_VIDEO_STREAM, &flags, &time, &sample);
  if (FAILED(hr)) {
    Log().Error(L"video read sample failed. %08x", hr);
    return {hr, 0};
  }
  if ((flags & mf::MF_SOURCE_READERF_ENDOFSTREAM) || !sample) {
    Log().Info(L"video read sample detected eos");
    return {S_OK, 0};
  }
  const auto length = static_cast<std::uint32_t>(sample->bytes.size());
  const std::uint8_t* data = sample->bytes.data();
  std::uint32_t delivered = length;
  std::uint32_t chunkFlags = 0;
  if (!parameterSetsFound_) {
    const std::optional<ParameterSetNal> found = FindParameterSetNal(videoCodec_, data, length);
    // Before the first parameter sets a sample cannot begin the stream.
    if (!found) return {S_OK, std::max<std::uint64_t>(length, 1)};
    if (videoCodec_ != NalCodec::Other)
      Log().Info(L"found sps. offset : %d, nal_unit_type : %02x", static_cast<INT>(found->offset), found->nalUnitType);
    parameterSetsFound_ = true;
    // Cuts off what lies ahead of the parameter set: with an offset of 6 in a sample of 1,000
    // bytes, 994 are delivered. The count returned below is still the full 1,000.
    data += found->offset;
    delivered = length - static_cast<std::uint32_t>(found->offset);
    // Marks just the first sample delivered after a start; later ones go out with flags 0.
    chunkFlags = DMUX_CHUNK_RANDOM_ACCESS;
  }
  // Start and end are converted separately from their 100 ns sums, so the rounding of one sample
  // does not add up over the following ones.
  Deliver(*video_, data, delivered, RoundedTicks(time), RoundedTicks(time + sample->duration), chunkFlags);
  return {S_OK, std::max<std::uint64_t>(length, 1)};
}

CSourceRemuxEngine::StepResult CMFFileSourceEngine::AudioStep() {
  std::uint32_t flags = 0;
  std::int64_t time = 0;
  std::unique_ptr<mf::MediaSample> sample;
  const HRESULT hr = ReadChecked(*audioReader_, mf::MF_SOURCE_READER_FIRST_AUDIO_STREAM, &flags, &time, &sample);
  if (FAILED(hr)) {
    Log().Error(L"audio read sample failed. %08x", hr);
    return {hr, 0};
  }
  if ((flags & mf::MF_SOURCE_READERF_ENDOFSTREAM) || !sample) {
    Log().Info(L"audio read sample detected eos");
    return {S_OK, 0};
  }
  std::int64_t duration = sample->duration;
  // A sample without a usable duration is taken as one AAC frame of 1,024 samples: at 48,000 Hz
  // that is 213,333 units, about 21.3 ms. The test of the rate prevents a division by zero.
  if (duration <= 0 && audioInfo_.samplesPerSec > 0) duration = kAacFrameDurationTimesRate / audioInfo_.samplesPerSec;
  // Audio times are cut off by integer division where video times are rounded: a time of 1 becomes
  // 2 ticks here and 3 in VideoStep.
  const std::int64_t start = time * 27 / 10;
  const auto length = static_cast<std::uint32_t>(sample->bytes.size());
  Deliver(*audio_, sample->bytes.data(), length, start, start + duration * 27 / 10, 0);
  // The audio-only loop counts its bytes itself; beside video they count too.
  if (video_) CountBytes(length);
  return {S_OK, std::max<std::uint64_t>(length, 1)};
}

// After this neither step method may run, since both dereference their stream without a check.
void CMFFileSourceEngine::FreeParsers() {
  video_.reset();
  audio_.reset();
}

HRESULT CreateMFFileSourceEngine(const RemuxEngineSettings& settings, CRemuxerEngine::Clock clock, VolumeProbe volume,
                                 ITeskFileRemuxerEngine** out) {
  return CreateSourceEngine<CMFFileSourceEngine>(settings, std::move(clock), volume, out);
}

// Passes a null clock and a default volume probe to the full form.
HRESULT CreateMFFileSourceEngine(const RemuxEngineSettings& settings, ITeskFileRemuxerEngine** out) {
  return CreateMFFileSourceEngine(settings, nullptr, VolumeProbe(), out);
}
