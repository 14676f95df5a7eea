/*
 * Decodes Ogg Opus files to 16-bit PCM at 48 kHz with opusfile. Opening reads the first link's
 * header and adds up the lengths of the leading links with the same channel count. Reads go
 * through the cache, and FillOggCache gets missing audio by way of a small table of calls that
 * wraps opusfile's tell, seek and read. Each seek decodes and discards some audio first, so that a
 * sample sounds the same however it is reached.
 */
#include "RovaReader/audio/COggOpusReader.h"

#include <algorithm>
#include <vector>

#include "RovaReader/audio/AudioReaderFactory.h"
#include "common/log/UrlForLog.h"

namespace {

// opusfile decodes every stream at this rate.
constexpr INT kOpusRate = 48000;
// A decoder needs this much audio after a seek before its output settles
// on what a decode from the start gives; opusfile's own pre-roll of 80 ms
// leaves errors of a tenth of full scale.
constexpr INT64 kSettleFrames = 9600;
constexpr int kScratchValues = 5760 * 2;

// Seeks to position by decoding from kSettleFrames before it; 0 or the
// library's error.
int SettledSeek(OggOpusFile* opus, INT64 position, INT channels) {
  // Position 100000 starts decoding at 90400 and discards 9600 frames; position 5000 starts at 0.
  int error = op_pcm_seek(opus, std::max<INT64>(position - kSettleFrames, 0));
  std::vector<opus_int16> scratch(kScratchValues);
  while (error == 0 && op_pcm_tell(opus) < position) {
    // op_read counts single values, not frames, so the distance is multiplied by the channels.
    // Limiting the read to it keeps the decoder from running past position: 9600 stereo frames are
    // 19200 values, read in pieces of at most 11520.
    const INT64 left = (position - op_pcm_tell(opus)) * channels;
    const int frames = op_read(opus, scratch.data(), static_cast<int>(std::min<INT64>(left, kScratchValues)), nullptr);
    // No frames before position is reached means that the stream ended early. It is made an error,
    // as the loop would otherwise never finish.
    if (frames <= 0) error = frames < 0 ? frames : OP_EBADLINK;
  }
  return error;
}

}  // namespace

HRESULT COggOpusReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return CreateAudioReader<COggOpusReader>(out, logger, L"COggOpusReader");
}

HRESULT COggOpusReader::OpenAudioFile(const wchar_t* path, UINT, platform::Event*) {
  Log().Info(L"COggOpusReader::OpenAudioFile(%s)", PathForLog(path).c_str());
  if (FAILED(file_.Open(path))) {
    Log().Error(L"op_open_file() failed. error : %d", static_cast<INT>(OP_EREAD));
    return E_FAIL;
  }
  const OpusFileCallbacks callbacks = OpusFileCallbacksOf();
  int error = 0;
  opus_.reset(op_open_callbacks(&file_, &callbacks, nullptr, 0, &error));
  if (!opus_) {
    Log().Error(L"op_open_file() failed. error : %d", error);
    return E_FAIL;
  }
  return SetUp();
}

HRESULT COggOpusReader::SetUp() {
  const OpusHead* head = op_head(opus_.get(), 0);
  if (!head) {
    Log().Error(L"op_head() failed. error : %d", static_cast<INT>(OP_EFAULT));
    return E_FAIL;
  }
  if (head->input_sample_rate == 0 || head->channel_count <= 0) {
    Log().Error(L"invalid wave format. SamplesPerSec : %d, Channels : %d", static_cast<INT>(head->input_sample_rate),
                head->channel_count);
    return E_FAIL;
  }
  // The rate is the decoder's, not the one in the header: a file made from 44100 Hz audio still
  // comes out at 48000.
  HRESULT hr = SetAudioFormat(kOpusRate, 16, head->channel_count);
  if (FAILED(hr)) return hr;
  length_ = 0;
  // Counting stops at the first link with another layout, even if later ones match: links of 2, 2,
  // 1 and 2 channels count only the first two.
  for (int link = 0; link < op_link_count(opus_.get()) && SameLayout(link); ++link) {
    const ogg_int64_t total = op_pcm_total(opus_.get(), link);
    if (total > 0) length_ += total;
  }
  SetAudioLength(length_);
  hr = SetAudioStream(RovaAudio_Opus, RoundedBitrate(static_cast<double>(op_bitrate(opus_.get(), -1))));
  if (FAILED(hr)) return hr;
  cache_.emplace(AudioFormat()->GetBlockAlign());
  return S_OK;
}

// Comparing channels is enough, because links of any original rate are decoded at 48 kHz.
bool COggOpusReader::SameLayout(int link) {
  const OpusHead* first = op_head(opus_.get(), 0);
  const OpusHead* head = op_head(opus_.get(), link);
  return first && head && head->channel_count == first->channel_count;
}

void COggOpusReader::CloseAudioFile() {
  Log().Info(L"COggOpusReader::CloseAudioFile()");
  // Freed before file_ is closed, as opusfile reads through a pointer to it.
  opus_.reset();
  file_.Close();
  cache_.reset();
  length_ = 0;
}

HRESULT COggOpusReader::ReadAudio(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) {
  if (!cache_ || !opus_) return E_FAIL;
  OggOpusFile* opus = opus_.get();
  const INT blockAlign = AudioFormat()->GetBlockAlign();
  const OggDecoderCalls calls{
      [opus] { return static_cast<INT64>(op_pcm_tell(opus)); },
      [opus, channels = AudioFormat()->GetChannels()](INT64 at) { return SettledSeek(opus, at, channels); },
      [opus, blockAlign](BYTE* bytes, size_t capacity, int* link) -> long {
        // Converts bytes to 16-bit values; the bound of 1 MiB keeps the count within an int.
        const int values = static_cast<int>(std::min<size_t>(capacity, 1 << 20) / sizeof(opus_int16));
        const int frames = op_read(opus, reinterpret_cast<opus_int16*>(bytes), values, link);
        // The cache works in bytes, so 960 stereo frames become 3840. A negative error code passes
        // unscaled.
        return frames < 0 ? frames : static_cast<long>(frames) * blockAlign;
      },
      [this](int link) { return SameLayout(link); },
  };
  return cache_->Serve(position, buffer, count, delivered, [&](INT64 at, INT wanted) {
    return FillOggCache(*cache_, at, wanted, length_, kOpusRate, blockAlign, calls, Log());
  });
}
