/*
 * Plays native FLAC files through libFLAC's callback interface. Opening runs the decoder to the
 * end of the metadata, where OnMetadata leaves the stream info that the audio format, the length
 * and the cache are then built from. A read goes to the cache, which is handed SeekTo as its way
 * to get missing samples. During that seek libFLAC pulls file bytes through OnRead and its sibling
 * callbacks and pushes the decoded block into OnWrite, which stores it in the cache. Results thus
 * travel through the reader's fields, and the decoder must be gone before the file is closed.
 */
#include "RovaReader/audio/CFlacReader.h"

#include <algorithm>
#include <cerrno>

#include "RovaReader/audio/AudioReaderFactory.h"
#include "RovaReader/audio/FlacSamples.h"
#include "RovaReader/audio/TextConversion.h"
#include "common/log/UrlForLog.h"

namespace {

// The pointer is the one InitDecoder passes as the last argument of the stream setup, a
// CFlacReader*, so the cast returns it to exactly the type it had.
CFlacReader& Reader(void* self) { return *static_cast<CFlacReader*>(self); }

}  // namespace

HRESULT CFlacReader::CreateInstance(IRovaFileReader** out, IRovaLogger* logger) {
  return CreateAudioReader<CFlacReader>(out, logger, L"CFlacReader");
}

HRESULT CFlacReader::OpenAudioFile(const wchar_t* path, UINT, platform::Event* cancel) {
  Log().Info(L"CFlacReader::OpenAudioFile(%s)", PathForLog(path).c_str());
  if (FAILED(file_.Open(path))) {
    Log().Error(L"file open failed.");
    return E_FAIL;
  }
  return InitDecoder(cancel);
}

HRESULT CFlacReader::InitDecoder(platform::Event* cancel) {
  decoder_.reset(FLAC__stream_decoder_new());
  if (!decoder_) {
    Log().Error(L"FLAC__stream_decoder_new() failed");
    return E_FAIL;
  }
  const FLAC__StreamDecoderInitStatus status = FLAC__stream_decoder_init_stream(
      decoder_.get(), &OnRead, &OnSeek, &OnTell, &OnLength, &OnEof, &OnWrite, &OnMetadata, &OnError, this);
  if (status != FLAC__STREAM_DECODER_INIT_STATUS_OK) {
    Log().Error(L"FLAC__stream_decoder_init_stream() failed. status : %s",
                Utf8ToWide(FLAC__StreamDecoderInitStatusString[status]).c_str());
    return E_FAIL;
  }
  // This call runs OnMetadata but stops ahead of the first audio block, so the cache need not
  // exist yet.
  if (!FLAC__stream_decoder_process_until_end_of_metadata(decoder_.get())) {
    Log().Error(L"FLAC__stream_decoder_process_until_end_of_metadata() failed");
    return E_FAIL;
  }
  // A zero timeout only polls the event, so opening never blocks here. The event is looked at
  // once, after the metadata has been read.
  if (cancel && cancel->Wait(0) == WAIT_OBJECT_0) {
    Log().Info(L"FLAC reader operation cancelled");
    return E_ABORT;
  }
  // Still empty when the metadata ended without a STREAMINFO block, since only OnMetadata sets it.
  if (!streamInfo_) {
    Log().Error(L"invalid FLAC format. cannot get audio info");
    return E_FAIL;
  }
  const StreamInfo& info = *streamInfo_;
  if (info.samplesPerSec == 0 || info.bitsPerSample == 0 || info.channels == 0) {
    Log().Error(L"invalid FLAC format. nSamplesPerSec : %d, wBitsPerSample : %d, nChannels : %d", info.samplesPerSec,
                info.bitsPerSample, info.channels);
    return E_FAIL;
  }
  // The output width comes from FlacContainerBits, not straight from the coded depth, and OnWrite
  // relies on the same block size when it lays out samples.
  HRESULT hr = SetAudioFormat(info.samplesPerSec, FlacContainerBits(info.bitsPerSample), info.channels);
  if (FAILED(hr)) return hr;
  // FLAC counts a sample once for all channels together, so the total already is a number of
  // sample frames and is not divided by the channel count.
  SetAudioLength(info.totalSamples);
  // This is the bitrate of the decoded PCM, not of the compressed file: 176400 bytes per second
  // give 1411200 bits per second.
  hr = SetAudioStream(RovaAudio_Flac, AudioFormat()->GetAvgBytesPerSec() * 8);
  if (FAILED(hr)) return hr;
  // Made last because it needs the block size of the format set above. Until then ReadAudio fails
  // and OnWrite discards its blocks.
  cache_.emplace(AudioFormat()->GetBlockAlign());
  return S_OK;
}

void CFlacReader::CloseAudioFile() {
  Log().Info(L"CFlacReader::CloseAudioFile()");
  // The decoder goes first because its callbacks work on file_; the other order would leave a live
  // decoder over a closed file.
  decoder_.reset();
  file_.Close();
  streamInfo_.reset();
  cache_.reset();
}

HRESULT CFlacReader::ReadAudio(INT64 position, BYTE* buffer, INT count, INT* delivered, INT) {
  if (!cache_ || !decoder_) return E_FAIL;
  // The number of frames wanted is ignored: one seek yields one block, however much was asked for.
  return cache_->Serve(position, buffer, count, delivered, [this](INT64 at, INT) { return SeekTo(at); });
}

HRESULT CFlacReader::SeekTo(INT64 position) {
  // The seek itself decodes: before it returns, libFLAC passes OnWrite the block holding the
  // target, cut to start there. With a block of 4096 samples from 8192 on, a seek to 10000
  // delivers 2288 samples numbered from 10000.
  if (FLAC__stream_decoder_seek_absolute(decoder_.get(), static_cast<FLAC__uint64>(position))) return S_OK;
  Log().Error(L"FLAC__stream_decoder_seek_absolute() failed. sample num : %I64d", position);
  // A failed search leaves libFLAC refusing every later seek until it is
  // flushed; only this read fails.
  if (FLAC__stream_decoder_get_state(decoder_.get()) == FLAC__STREAM_DECODER_SEEK_ERROR)
    FLAC__stream_decoder_flush(decoder_.get());
  return E_FAIL;
}

// On entry *bytes is the room in the buffer, on return the number of bytes stored.
FLAC__StreamDecoderReadStatus CFlacReader::OnRead(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes,
                                                  void* self) {
  CFlacReader& reader = Reader(self);
  size_t read = 0;
  if (!reader.file_.Read(buffer, *bytes, &read)) {
    reader.Log().Error(L"ReadFile() failed. error code : %d", errno);
    *bytes = 0;
    return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
  }
  *bytes = read;
  // A short read still continues; only a read of nothing ends the stream.
  return read == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

FLAC__StreamDecoderSeekStatus CFlacReader::OnSeek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* self) {
  CFlacReader& reader = Reader(self);
  // libFLAC's offset is unsigned and the file's is signed, so a value above INT64_MAX is refused
  // before the cast could turn it negative.
  if (offset > static_cast<FLAC__uint64>(INT64_MAX) || !reader.file_.Seek(static_cast<INT64>(offset))) {
    reader.Log().Error(L"SetFilePointerEx() failed. error code : %d", errno);
    return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
  }
  return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus CFlacReader::OnTell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* self) {
  *offset = static_cast<FLAC__uint64>(Reader(self).file_.Tell());
  return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus CFlacReader::OnLength(const FLAC__StreamDecoder*, FLAC__uint64* length, void* self) {
  CFlacReader& reader = Reader(self);
  INT64 size = 0;
  if (!reader.file_.Size(&size)) {
    reader.Log().Error(L"GetFileSizeEx() failed. error code : %d", errno);
    return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
  }
  *length = static_cast<FLAC__uint64>(size);
  return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool CFlacReader::OnEof(const FLAC__StreamDecoder*, void* self) {
  CFlacReader& reader = Reader(self);
  INT64 size = 0;
  if (!reader.file_.Size(&size)) {
    reader.Log().Error(L"GetFileSizeEx() failed. error code : %d", errno);
    // With the size unknown the decoder is told that the file has ended, which stops it from
    // reading on.
    return true;
  }
  return reader.file_.Tell() >= size;
}

// Turns libFLAC's separate channel arrays into one interleaved block in the cache. The silent
// substitute is 128 for 8-bit output, where PCM is unsigned and 128 is the midpoint, and 0 for
// wider samples.
FLAC__StreamDecoderWriteStatus CFlacReader::OnWrite(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                    const FLAC__int32* const buffer[], void* self) {
  CFlacReader& reader = Reader(self);
  if (!reader.cache_ || !reader.streamInfo_) return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
  const StreamInfo& info = *reader.streamInfo_;
  const auto blocksize = static_cast<INT>(frame->header.blocksize);
  const auto blockAlign = static_cast<size_t>(reader.AudioFormat()->GetBlockAlign());
  // Room for the whole block is taken before anything is written: 4096 frames of 4 bytes need
  // 16384 bytes.
  BYTE* bytes = reader.cache_->Prepare(static_cast<size_t>(blocksize) * blockAlign);
  // A block in another layout than the stream's would not fit the audio
  // format; it plays as silence.
  if (static_cast<INT>(frame->header.channels) == info.channels &&
      static_cast<INT>(frame->header.bits_per_sample) == info.bitsPerSample)
    InterleaveFlacBlock(buffer, info.channels, blocksize, info.bitsPerSample, bytes);
  else
    std::fill(bytes, bytes + static_cast<size_t>(blocksize) * blockAlign,
              static_cast<BYTE>(FlacContainerBits(info.bitsPerSample) == 8 ? 128 : 0));
  // The block is filed under its first sample's number, which after a seek is the sample sought.
  reader.cache_->Fill(static_cast<INT64>(frame->header.number.sample_number),
                      static_cast<size_t>(blocksize) * blockAlign);
  return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void CFlacReader::OnMetadata(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* self) {
  // The metadata payload is a union, so stream_info may be read only for this block type.
  if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO) return;
  const FLAC__StreamMetadata_StreamInfo& info = metadata->data.stream_info;
  // The values are copied because libFLAC owns the metadata block and keeps it valid only during
  // the callback.
  Reader(self).streamInfo_ = StreamInfo{static_cast<INT>(info.sample_rate), static_cast<INT>(info.bits_per_sample),
                                        static_cast<INT>(info.channels), static_cast<INT64>(info.total_samples)};
}

// Only logs: the callback has no result to stop the decoder with.
void CFlacReader::OnError(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus status, void* self) {
  Reader(self).Log().Error(L"FLAC decoder error: %s", Utf8ToWide(FLAC__StreamDecoderErrorStatusString[status]).c_str());
}
