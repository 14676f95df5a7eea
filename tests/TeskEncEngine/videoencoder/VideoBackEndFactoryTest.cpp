/*
 * Drives CreateVideoBackEndInstance with a scripted back end whose Init succeeds, fails or throws,
 * and checks both the caller's pointer and the fate of the object. The scripted class counts in
 * its Close and destructor, so the test can still judge an object that is gone. Null arguments
 * come last.
 */
#include "TeskEncEngine/videoencoder/VideoBackEndFactory.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/com/ComObject.h"

namespace {

struct Record {
  HRESULT answer;
  bool throws;
};

// Kept outside the object because they are read after its destruction; each case sets both back to
// 0 first.
int closes = 0;
int destroyed = 0;

// A back end whose Init answers or throws as the record says, and which
// closes itself when destroyed.
class ScriptedBackEnd final : public platform::ComObject<ITeskVideoEncoder> {
 public:
  ScriptedBackEnd(ITeskLogger*, IRovaVideoInfo*) {}
  ~ScriptedBackEnd() override {
    Close();
    ++destroyed;
  }
  HRESULT Init(Record* record) {
    if (record->throws) throw std::runtime_error("settings");
    return record->answer;
  }
  HRESULT SetMultiplexer(ITeskMultiplexer*) noexcept override { return S_OK; }
  TeskCodecType GetCodecType() noexcept override { return TeskCodec_H264; }
  HRESULT GetVideoInfo(IRovaVideoInfo**) noexcept override { return E_FAIL; }
  INT GetBitrate() noexcept override { return 0; }
  HRESULT Open() noexcept override { return S_OK; }
  HRESULT SetVideoFrame(INT64, IRovaVideoFrame*, INT) noexcept override { return S_OK; }
  HRESULT Flush() noexcept override { return S_OK; }
  HRESULT Close() noexcept override {
    ++closes;
    return S_OK;
  }
  HRESULT Reopen() noexcept override { return S_OK; }
};

TEST(VideoBackEndFactory, FailuresDestroyAndCloseTheObjectAndLeaveOutUnwritten) {
  const struct {
    Record record;
    HRESULT result;
  } cases[] = {{{S_OK, false}, S_OK},
               {{static_cast<HRESULT>(0x80040519), false}, static_cast<HRESULT>(0x80040519)},
               {{S_OK, true}, E_FAIL}};
  for (auto c : cases) {
    closes = destroyed = 0;
    // Never dereferenced. A factory that wrote null on failure would change this value, which a
    // null start could not show.
    auto* marker = reinterpret_cast<ITeskVideoEncoder*>(0x1);
    ITeskVideoEncoder* out = marker;
    EXPECT_EQ(CreateVideoBackEndInstance<ScriptedBackEnd>(&out, nullptr, nullptr, &c.record), c.result);
    if (c.result == S_OK) {
      ASSERT_NE(out, marker);
      EXPECT_EQ(destroyed, 0);
      EXPECT_EQ(out->Release(), 0u);  // the count was 1
    } else {
      EXPECT_EQ(out, marker);
    }
    // After success the Release above destroyed the object, after a failure the factory did.
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(closes, 1);
  }
  Record record{S_OK, false};
  EXPECT_EQ(CreateVideoBackEndInstance<ScriptedBackEnd>(nullptr, nullptr, nullptr, &record), E_POINTER);
  ITeskVideoEncoder* out = nullptr;
  // Init would read through the null record, so E_POINTER has to be answered before it runs.
  EXPECT_EQ(CreateVideoBackEndInstance<ScriptedBackEnd>(&out, nullptr, nullptr, static_cast<Record*>(nullptr)),
            E_POINTER);
  EXPECT_EQ(out, nullptr);
}

}  // namespace
