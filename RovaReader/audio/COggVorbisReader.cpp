/*
 * Decodes Ogg Vorbis files to 16-bit PCM with vorbisfile. Opening takes the format from the first
 * link and the length from the run of leading links that share it. Reads are served from the
 * cache, which FillOggCache refills through wrapped vorbisfile calls. The decoder works on file_
 * by pointer, so it is opened after the file and released before it.
 */
#include "RovaReader/audio/COggVorbisReader.h"

#include <algorithm>

#include "RovaReader/audio/AudioReaderFactory.h"
#include "common/log/UrlForLog.h"

HRESULT COggVorbisReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return CreateAudioReader<COggVorbisReader>(out, logger, L"COggVorbisReader");
}

HRESULT COggVorbisReader::OpenAudioFile(const wchar_t* path, UINT, platform::Event*) {
  Log().Info(L"COggVorbisReader::OpenAudioFile(%s)", PathForLog(path).c_str());
  if (FAILED(file_.Open(path))) {
    Log().Error(L"ov_fopen() failed. error : %d", static_cast<INT>(OV_EREAD));
    return E_FAIL;
  }
  // Until the open succeeds this pointer merely deletes the structure. vorbis_ has a deleter that
  // also calls ov_clear, so it takes over only a structure that was really opened.
  auto vorbis = std::make_unique<OggVorbis_File>();
  const int result = ov_open_callbacks(&file_, vorbis.get(), nullptr, 0, VorbisFileCallbacks());
  if (result < 0) {
    // ov_open_callbacks leaves nothing to clear when it fails.
    Log().Error(L"ov_fopen() failed. error : %d", result);
    return E_FAIL;
  }
  vorbis_.reset(vorbis.release());
  return SetUp();
}

HRESULT COggVorbisReader::SetUp() {
  const vorbis_info* info = ov_info(vorbis_.get(), 0);
  // Missing info becomes zeros, which the range check below rejects together with bad values.
  const INT rate = info ? static_cast<INT>(info->rate) : 0;
  const INT channels = info ? info->channels : 0;
  if (rate <= 0 || channels <= 0) {
    Log().Error(L"invalid wave format. SamplesPerSec : %d, Channels : %d", rate, channels);
    return E_FAIL;
  }
  HRESULT hr = SetAudioFormat(rate, 16, channels);
  if (FAILED(hr)) return hr;
  length_ = 0;
  // Only an unbroken run from the first link counts, and a negative total, an error code, adds
  // nothing.
  for (int link = 0; link < ov_streams(vorbis_.get()) && SameLayout(link); ++link) {
    const ogg_int64_t total = ov_pcm_total(vorbis_.get(), link);
    if (total > 0) length_ += total;
  }
  SetAudioLength(length_);
  hr = SetAudioStream(RovaAudio_Vorbis, RoundedBitrate(static_cast<double>(ov_bitrate(vorbis_.get(), -1))));
  if (FAILED(hr)) return hr;
  cache_.emplace(AudioFormat()->GetBlockAlign());
  return S_OK;
}

// Rate and channels must both match, since vorbisfile decodes a link at its own rate: 44100 Hz
// followed by 48000 Hz ends the playable length at the join.
bool COggVorbisReader::SameLayout(int link) {
  const vorbis_info* first = ov_info(vorbis_.get(), 0);
  const vorbis_info* info = ov_info(vorbis_.get(), link);
  return first && info && info->rate == first->rate && info->channels == first->channels;
}

void COggVorbisReader::CloseAudioFile() {
  Log().Info(L"COggVorbisReader::CloseAudioFile()");
  // ov_clear runs here, while the file behind the callbacks is still open.
  vorbis_.reset();
  file_.Close();
  cache_.reset();
  length_ = 0;
}

HRESULT COggVorbisReader::ReadAudio(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) {
  if (!cache_ || !vorbis_) return E_FAIL;
  OggVorbis_File* vorbis = vorbis_.get();
  const OggDecoderCalls calls{
      [vorbis] { return static_cast<INT64>(ov_pcm_tell(vorbis)); },
      [vorbis](INT64 at) { return ov_pcm_seek(vorbis, at); },
      [vorbis](BYTE* bytes, size_t capacity, int* link) {
        const int length = static_cast<int>(std::min<size_t>(capacity, 1 << 20));
        // The three numbers ask for little-endian, 2-byte, signed samples, matching the 16-bit
        // format set in SetUp. ov_read already returns bytes, so the result needs no scaling.
        return ov_read(vorbis, reinterpret_cast<char*>(bytes), length, 0, 2, 1, link);
      },
      [this](int link) { return SameLayout(link); },
  };
  const INT blockAlign = AudioFormat()->GetBlockAlign();
  // The frames in one second at the file's own rate, which sets the size of a refill.
  const INT64 second = AudioFormat()->GetSamplesPerSec();
  return cache_->Serve(position, buffer, count, delivered, [&](INT64 at, INT wanted) {
    return FillOggCache(*cache_, at, wanted, length_, second, blockAlign, calls, Log());
  });
}
