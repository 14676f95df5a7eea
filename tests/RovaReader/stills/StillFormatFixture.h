#pragma once
// What the still-format reader tests share: making files with the outside
// encoders, reading the reference decoders' output, and a reader under test
// whose frames are read back as packed planes.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "RovaFileReader.h"
#include "platform/com/ComPtr.h"
#include "support/RecordingLogger.h"
#include "support/TemporaryFolder.h"

using Bytes = std::vector<BYTE>;

// Runs a tool; false (with the tool's errors reported) when it fails.
bool Make(const std::vector<std::string>& arguments);
// What a tool prints on its standard output.
Bytes Output(const std::vector<std::string>& arguments);
Bytes ReadFileBytes(const std::filesystem::path& file);
void WriteFileBytes(const std::filesystem::path& file, const Bytes& bytes);

// The pictures of a YUV4MPEG2 stream, each as its planes one after another.
std::vector<Bytes> Y4mPictures(const Bytes& stream);
// The samples of a PPM or PAM file (8-bit, or 16-bit big-endian turned
// into host order), with its channel count.
struct NetpbmPicture {
  int width = 0;
  int height = 0;
  int channels = 0;
  int maximum = 0;
  Bytes samples;
};
NetpbmPicture ReadNetpbm(const std::filesystem::path& file);
// BGRA (or 16-bit BGRA) rows from an RGB or RGBA netpbm picture; opaque
// when it has no alpha.
Bytes BgraFromNetpbm(const NetpbmPicture& picture);

// The largest difference between two pictures of samples of one width.
int LargestDifference8(const Bytes& a, const Bytes& b);
int LargestDifference16(const Bytes& a, const Bytes& b);

using ReaderMaker = std::function<HRESULT(IRovaFileReader** out, IRovaLogger* logger)>;

class StillFormatTest : public ::testing::Test {
 protected:
  explicit StillFormatTest(ReaderMaker maker) : maker_(std::move(maker)) {}

  void SetUp() override { Renew(); }
  // A fresh reader and log.
  void Renew();

  HRESULT Open(const std::filesystem::path& file, UINT flags = RovaOpen_Still);
  // The reader's log, one line a line, for failure messages.
  std::string LogText() const;
  platform::ComPtr<IRovaVideoInfo> Info();
  INT Frames();
  UINT VideoCode();
  // Frame index in fourCC: every plane of the frame, rows packed, planes one
  // after another; rowBytes and rows give each plane's size.
  struct PlaneSize {
    INT rowBytes;
    INT rows;
  };
  Bytes Read(INT index, UINT fourCC, const std::vector<PlaneSize>& planes);
  HRESULT TryRead(INT index, UINT fourCC);

  TemporaryFolder folder_;
  platform::ComPtr<RecordingLogger> logger_;
  platform::ComPtr<IRovaFileReader> reader_;

 private:
  ReaderMaker maker_;
};
