/*
 * Plays a scripted Video for Windows codec and records how it was driven. Each call of the
 * installed factory makes a session with its own script copy and picture counter, while the
 * journal is shared by all of them. Begin restarts the counter, from which Compress derives both
 * its failure and its output length.
 */
#include "vfw/VfwTestCompressor.h"

#include <algorithm>
#include <cstring>

namespace mf = platform::mf;

VfwTestCompressor::VfwTestCompressor(DWORD handler, VfwCompressorScript script,
                                     std::shared_ptr<VfwCompressorJournal> journal)
    : handler_(handler), script_(std::move(script)), journal_(std::move(journal)) {
  ++journal_->sessions;
}

mf::LRESULT VfwTestCompressor::GetFormat(const mf::BITMAPINFOHEADER& input, mf::BITMAPINFOHEADER* output) {
  if (!output) return script_.formatSize;
  if (script_.formatAnswer != mf::ICERR_OK) return script_.formatAnswer;
  *output = mf::BITMAPINFOHEADER{};
  output->biSize = sizeof(mf::BITMAPINFOHEADER);
  output->biWidth = input.biWidth;
  output->biHeight = input.biHeight;
  output->biCompression = handler_;
  output->biSizeImage = script_.imageSize;
  return mf::ICERR_OK;
}

mf::LRESULT VfwTestCompressor::GetSize(const mf::BITMAPINFOHEADER&, const mf::BITMAPINFOHEADER&) {
  return script_.largest;
}

mf::LRESULT VfwTestCompressor::Begin(const mf::BITMAPINFOHEADER& input, const mf::BITMAPINFOHEADER&) {
  ++journal_->begins;
  journal_->lastInput = input;
  picture_ = 0;
  return script_.beginAnswer;
}

DWORD VfwTestCompressor::Compress(mf::BITMAPINFOHEADER& output, void* outputData, const mf::BITMAPINFOHEADER& input,
                                  const void* inputData, DWORD* outputFlags) {
  // A failing picture uses up its number too: with failingPicture 1, the next call is picture 2.
  const int picture = picture_++;
  if (picture == script_.failingPicture) return static_cast<DWORD>(mf::ICERR_INTERNAL);
  const DWORD length =
      script_.lengths[std::min<std::size_t>(static_cast<std::size_t>(picture), script_.lengths.size() - 1)];
  const DWORD copied = std::min(length, input.biSizeImage);
  std::memcpy(outputData, inputData, copied);
  // A script length of 8000 for a 6144-byte picture copies 6144 bytes and zeroes 1856, so
  // outputData must hold the script's length.
  std::memset(static_cast<BYTE*>(outputData) + copied, 0, length - copied);
  output.biSizeImage = length;
  *outputFlags = mf::AVIIF_KEYFRAME;
  ++journal_->pictures;
  return static_cast<DWORD>(mf::ICERR_OK);
}

mf::LRESULT VfwTestCompressor::End() {
  ++journal_->ends;
  return mf::ICERR_OK;
}

// journal_ is declared before installed_, so it exists when the lambda copies it.
InstalledTestCompressor::InstalledTestCompressor(DWORD handler, VfwCompressorScript script)
    : installed_(handler, [handler, script, journal = journal_] {
        return std::make_unique<VfwTestCompressor>(handler, script, journal);
      }) {}
