#pragma once
// A compressor the Video for Windows back-end tests install in the
// registry: it answers the format, size and begin messages as its script
// says, "compresses" a picture into the script's next length (the picture's
// leading YUY2 bytes, then zeros), fails the picture the script names, and
// notes what it was asked in a journal the test keeps.

#include <memory>
#include <vector>

#include "platform/mf/VideoCompressor.h"

struct VfwCompressorScript {
  // What ICM_COMPRESS_GET_FORMAT answers without an output, and with one.
  platform::mf::LRESULT formatSize = sizeof(platform::mf::BITMAPINFOHEADER);
  platform::mf::LRESULT formatAnswer = platform::mf::ICERR_OK;
  // The output format's image size and the worst case ICM_COMPRESS_GET_SIZE gives.
  DWORD imageSize = 4096;
  platform::mf::LRESULT largest = 0;
  platform::mf::LRESULT beginAnswer = platform::mf::ICERR_OK;
  // Compressed lengths, taken in turn and then the last again.
  std::vector<DWORD> lengths{256};
  // The picture (counted from 0 in each session) whose compression fails.
  int failingPicture = -1;
};

struct VfwCompressorJournal {
  // Sessions opened, and closed again.
  int sessions = 0;
  int closed = 0;
  int begins = 0;
  int ends = 0;
  // Pictures compressed over all sessions.
  int pictures = 0;
  platform::mf::BITMAPINFOHEADER lastInput{};
};

class VfwTestCompressor final : public platform::mf::VideoCompressor {
 public:
  VfwTestCompressor(DWORD handler, VfwCompressorScript script, std::shared_ptr<VfwCompressorJournal> journal);
  ~VfwTestCompressor() override { ++journal_->closed; }

  platform::mf::LRESULT GetFormat(const platform::mf::BITMAPINFOHEADER& input,
                                  platform::mf::BITMAPINFOHEADER* output) override;
  platform::mf::LRESULT GetSize(const platform::mf::BITMAPINFOHEADER& input,
                                const platform::mf::BITMAPINFOHEADER& output) override;
  platform::mf::LRESULT Begin(const platform::mf::BITMAPINFOHEADER& input,
                              const platform::mf::BITMAPINFOHEADER& output) override;
  DWORD Compress(platform::mf::BITMAPINFOHEADER& output, void* outputData, const platform::mf::BITMAPINFOHEADER& input,
                 const void* inputData, DWORD* outputFlags) override;
  platform::mf::LRESULT End() override;

 private:
  const DWORD handler_;
  const VfwCompressorScript script_;
  const std::shared_ptr<VfwCompressorJournal> journal_;
  int picture_ = 0;
};

// Installs a scripted compressor under handler while it lives.
class InstalledTestCompressor {
 public:
  InstalledTestCompressor(DWORD handler, VfwCompressorScript script = {});

  const VfwCompressorJournal& Journal() const { return *journal_; }

 private:
  std::shared_ptr<VfwCompressorJournal> journal_ = std::make_shared<VfwCompressorJournal>();
  platform::mf::ScopedVideoCompressor installed_;
};
