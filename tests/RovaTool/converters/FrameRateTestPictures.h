#pragma once
// Pictures and an output recorder for the frame-rate converter's tests.
// A test picture is given by one byte (or 16-bit word) value per row, so
// that copies, blends and field weaving show up row by row.

#include <gtest/gtest.h>

#include <functional>
#include <mutex>
#include <vector>

#include "RovaTool.h"
#include "platform/com/ComPtr.h"
#include "support/FormatRecords.h"

inline platform::ComPtr<IRovaVideoInfo> MakeConverterFormat(UINT fourCC, INT width, INT height, UINT64 rate,
                                                            INT fieldOrder) {
  auto format = MakeVideoFormat(fourCC, width, height);
  format->SetFrameRate(rate);
  format->SetFieldOrder(fieldOrder);
  return format;
}

// Calls paint(row pointer, row index) for every row of the locked picture.
inline void ForEachRow(IRovaVideoFrame* frame, INT rows, const std::function<void(BYTE*, INT)>& visit) {
  auto raw = platform::QueryAs<IRovaRawVideoBuffer>(frame);
  ASSERT_TRUE(raw);
  BYTE* pixels = nullptr;
  INT pitch = 0;
  ASSERT_EQ(raw->Lock(&pixels, &pitch), S_OK);
  for (INT row = 0; row < rows; ++row) visit(pixels + INT64{row} * pitch, row);
  raw->Unlock();
}

// Every byte of row r holds rowValue(r).
inline platform::ComPtr<IRovaVideoFrame> MakeBytePicture(IRovaVideoInfo* format, INT rows, INT rowBytes,
                                                         const std::function<BYTE(INT)>& rowValue) {
  platform::ComPtr<IRovaVideoFrame> frame;
  EXPECT_EQ(CreateRovaSystemMemoryVideoFrame(frame.ReleaseAndGetAddressOf(), format, nullptr), S_OK);
  ForEachRow(frame.Get(), rows, [&](BYTE* row, INT index) {
    for (INT i = 0; i < rowBytes; ++i) row[i] = rowValue(index);
  });
  return frame;
}

// The rows of a picture, one value a row, after checking that every sample
// of the row holds it.
inline std::vector<int> RowValues(IRovaVideoFrame* frame, INT rows, INT rowBytes, bool wordSamples = false) {
  std::vector<int> values;
  ForEachRow(frame, rows, [&](BYTE* row, INT index) {
    const auto sample = [&](INT i) { return wordSamples ? int(reinterpret_cast<const WORD*>(row)[i]) : int(row[i]); };
    const INT samples = wordSamples ? rowBytes / 2 : rowBytes;
    for (INT i = 1; i < samples; ++i) EXPECT_EQ(sample(i), sample(0)) << "row " << index << " sample " << i;
    values.push_back(sample(0));
  });
  return values;
}

// Records every delivered output: its index, value and row values.
class OutputRecorder {
 public:
  struct Output {
    UINT64 index;
    UINT64 value;
    std::vector<int> rows;
  };

  OutputRecorder(INT rows, INT rowBytes, bool wordSamples = false)
      : rows_(rows), rowBytes_(rowBytes), wordSamples_(wordSamples) {}

  static HRESULT Callback(UINT64 index, IRovaVideoFrame* picture, UINT64 value, void* context) {
    auto& self = *static_cast<OutputRecorder*>(context);
    std::lock_guard hold(self.lock_);
    self.outputs_.push_back({index, value, RowValues(picture, self.rows_, self.rowBytes_, self.wordSamples_)});
    return self.result_;
  }

  std::vector<Output> Outputs() const {
    std::lock_guard hold(lock_);
    return outputs_;
  }
  std::size_t Count() const { return Outputs().size(); }
  void ReturnFromCallback(HRESULT result) { result_ = result; }

 private:
  const INT rows_;
  const INT rowBytes_;
  const bool wordSamples_;
  HRESULT result_ = S_OK;
  mutable std::mutex lock_;
  std::vector<Output> outputs_;
};

// A picture whose rows all hold one value.
inline std::vector<int> Flat(int value, INT rows) { return std::vector<int>(static_cast<std::size_t>(rows), value); }
