// The file reader base over a format class of the test's own: each record's
// getter before an open, while open and after a close, the open sequence's
// closes, and the channel map's answer.

#include <gtest/gtest.h>

#include <functional>

#include "RovaReader/audio/CAudioChannelMap.h"
#include "RovaReader/filereader/CFileReaderBase.h"

namespace {

using platform::ComPtr;

// Fills in every record and a channel map while it opens; fails after that
// when told to.
class FakeFormatReader final : public CFileReaderBase {
 public:
  explicit FakeFormatReader(HRESULT openResult) : CFileReaderBase(nullptr), openResult_(openResult) {}
  // The close has to run here, while the object is still a FakeFormatReader: once the base's
  // destructor runs, a virtual call no longer reaches this class's CloseFile.
  ~FakeFormatReader() override { CloseLocked(); }

  // Counts the calls of CloseFile, which is how the tests see the closes that the base makes on
  // its own.
  int closes = 0;

  HRESULT GetStreamFormat(RovaStreamFormat*) noexcept override { return E_NOTIMPL; }
  HRESULT GetTotalFrames(INT*) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioLength(INT64*) noexcept override { return E_NOTIMPL; }
  HRESULT GetVideoBuffer(INT, UINT, IRovaVideoFrame*, UINT) noexcept override { return E_NOTIMPL; }
  HRESULT GetAudioBuffer(INT64, BYTE*, INT, INT*, INT) noexcept override { return E_NOTIMPL; }
  HRESULT Activate(INT) noexcept override { return S_OK; }
  INT IsActive() noexcept override { return 1; }

 private:
  // Every record is filled in before openResult_ is returned, so an open that is told to fail
  // leaves the base with a path, records and a map to deal with, not with empty members.
  HRESULT OpenFile(const wchar_t* path, UINT, platform::Event*) override {
    path_ = path;
    HRESULT hr = CreateRovaVideoInfo(videoInfo_.ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) hr = CreateRovaVideoStreamInfo(videoStreamInfo_.ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) hr = CreateRovaAudioInfo(audioInfo_.ReleaseAndGetAddressOf(), nullptr);
    // The channel count goes in before the channel map is created from this same audio info.
    if (SUCCEEDED(hr)) hr = audioInfo_->SetChannels(2);
    if (SUCCEEDED(hr)) hr = CreateRovaAudioStreamInfo(audioStreamInfo_.ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) hr = CreateRovaUserData(userData_.ReleaseAndGetAddressOf(), nullptr);
    if (SUCCEEDED(hr)) hr = CreateAudioChannelMap(channelMap_.ReleaseAndGetAddressOf(), audioInfo_.Get());
    // A record that could not be created takes precedence over openResult_, so a broken setup
    // shows up as a failed open even in the tests that expect S_OK.
    return FAILED(hr) ? hr : openResult_;
  }
  // Releases nothing, channelMap_ included; the last test relies on this to find the same map
  // after a close.
  void CloseFile() override { ++closes; }

  const HRESULT openResult_;
};

ComPtr<IRovaFileReader> MakeReader(HRESULT openResult = S_OK) {
  ComPtr<IRovaFileReader> reader;
  EXPECT_EQ(
      platform::CreateComObject<FakeFormatReader>(reader.ReleaseAndGetAddressOf(), platform::NoInit{}, openResult),
      S_OK);
  return reader;
}

// The cast holds only for readers that come from MakeReader, which creates no other class.
int Closes(const ComPtr<IRovaFileReader>& reader) { return static_cast<FakeFormatReader*>(reader.Get())->closes; }

// A getter's answer: its result, and whether it handed out an object (a null
// out pointer when `out` is false).
struct GetterCase {
  const char* name;
  std::function<HRESULT(IRovaFileReader&, bool out, bool* handedOut)> get;
  // The result expected while there is no record to give: before an open, after a close and after
  // a failed open.
  HRESULT absent;
};

// T is deduced from the getter's own signature, so one template serves all five interfaces. With
// `out` false the getter receives a null pointer and `record` stays empty, so `handedOut` comes
// back false.
template <typename T>
std::function<HRESULT(IRovaFileReader&, bool, bool*)> Getter(HRESULT (IRovaFileReader::*method)(T**) noexcept) {
  // The member pointer is captured by value because the returned function outlives the parameter
  // it came from.
  return [method](IRovaFileReader& reader, bool out, bool* handedOut) {
    ComPtr<T> record;
    const HRESULT hr = (reader.*method)(out ? record.ReleaseAndGetAddressOf() : nullptr);
    *handedOut = static_cast<bool>(record);
    return hr;
  };
}

// The two media infos answer E_INVALIDARG when absent and the other three records E_FAIL; callers
// can tell these apart, so the difference is held here case by case.
const GetterCase kGetters[] = {
    {"video info", Getter(&IRovaFileReader::GetVideoInfo), E_INVALIDARG},
    {"video stream info", Getter(&IRovaFileReader::GetVideoStreamInfo), E_FAIL},
    {"audio info", Getter(&IRovaFileReader::GetAudioInfo), E_INVALIDARG},
    {"audio stream info", Getter(&IRovaFileReader::GetAudioStreamInfo), E_FAIL},
    {"user data", Getter(&IRovaFileReader::GetUserData), E_FAIL},
};

TEST(FileReaderBaseTest, EachRecordIsHandedOutOnlyWhileOpen) {
  for (const GetterCase& c : kGetters) {
    SCOPED_TRACE(c.name);
    const auto reader = MakeReader();
    // Starts as true so that the false expected below must have been written by the call.
    bool handedOut = true;
    EXPECT_EQ(c.get(*reader.Get(), true, &handedOut), c.absent);
    EXPECT_FALSE(handedOut);
    ASSERT_EQ(reader->Open(L"a.file", 0, nullptr, nullptr), S_OK);
    // The null pointer is tried only while the record exists, so E_POINTER cannot be confused with
    // the answer for an absent record.
    EXPECT_EQ(c.get(*reader.Get(), false, &handedOut), E_POINTER);
    EXPECT_EQ(c.get(*reader.Get(), true, &handedOut), S_OK);
    EXPECT_TRUE(handedOut);
    ASSERT_EQ(reader->Close(), S_OK);
    EXPECT_EQ(c.get(*reader.Get(), true, &handedOut), c.absent);
    EXPECT_FALSE(handedOut);
  }
}

TEST(FileReaderBaseTest, AnOpenClosesFirstAndAFailedOneLeavesNothing) {
  const auto reader = MakeReader(E_FAIL);
  const wchar_t* path = nullptr;
  // A null path is refused before anything is closed, as the count of 0 shows, so a bad call does
  // not cost the caller a file that is already open.
  EXPECT_EQ(reader->Open(nullptr, 0, nullptr, nullptr), E_POINTER);
  EXPECT_EQ(Closes(reader), 0);
  EXPECT_EQ(reader->Open(L"a.file", 0, nullptr, nullptr), E_FAIL);
  // One close before the open and one after its failure.
  EXPECT_EQ(Closes(reader), 2);
  ASSERT_EQ(reader->GetPath(&path), S_OK);
  // OpenFile had already stored "a.file" when it failed, so the base must have cleared it. The
  // path is then an empty string, not a null pointer.
  EXPECT_STREQ(path, L"");
  // The records existed too when OpenFile failed; their absence here is the base's cleaning up.
  for (const GetterCase& c : kGetters) {
    SCOPED_TRACE(c.name);
    bool handedOut = true;
    EXPECT_EQ(c.get(*reader.Get(), true, &handedOut), c.absent);
  }

  const auto opened = MakeReader();
  ASSERT_EQ(opened->Open(L"a.file", 0, nullptr, nullptr), S_OK);
  ASSERT_EQ(opened->GetPath(&path), S_OK);
  EXPECT_STREQ(path, L"a.file");
  ASSERT_EQ(opened->Open(L"b.file", 0, nullptr, nullptr), S_OK);
  // One close for each open: the first runs although nothing was open yet, the second ends
  // "a.file" before "b.file" is opened.
  EXPECT_EQ(Closes(opened), 2);
  ASSERT_EQ(opened->GetPath(&path), S_OK);
  EXPECT_STREQ(path, L"b.file");
}

TEST(FileReaderBaseTest, TheChannelMapAnswersAsItsOwnObjectAndOutlivesAClose) {
  const auto reader = MakeReader();
  ComPtr<IRovaFileReaderAudioChannelMap> map;
  EXPECT_EQ(reader->QueryInterface(platform::IidOf<IRovaFileReaderAudioChannelMap>(), nullptr), E_POINTER);
  // The interface depends on the reader's state: it is refused until an open has created a map.
  EXPECT_EQ(reader->QueryInterface(platform::IidOf<IRovaFileReaderAudioChannelMap>(),
                                   reinterpret_cast<void**>(map.ReleaseAndGetAddressOf())),
            E_NOINTERFACE);
  ASSERT_EQ(reader->Open(L"a.file", 0, nullptr, nullptr), S_OK);
  ASSERT_EQ(reader->QueryInterface(platform::IidOf<IRovaFileReaderAudioChannelMap>(),
                                   reinterpret_cast<void**>(map.ReleaseAndGetAddressOf())),
            S_OK);
  // The way from reader to map is one way: the map does not lead back to the reader, so whoever
  // needs both has to keep both pointers.
  EXPECT_FALSE(platform::QueryAs<IRovaFileReader>(map.Get()));
  // The base leaves the map to the format class's close.
  ASSERT_EQ(reader->Close(), S_OK);
  // `map` keeps its reference while `again` is fetched, so equal addresses mean the same living
  // object and not a new one in the old one's place.
  ComPtr<IRovaFileReaderAudioChannelMap> again;
  ASSERT_EQ(reader->QueryInterface(platform::IidOf<IRovaFileReaderAudioChannelMap>(),
                                   reinterpret_cast<void**>(again.ReleaseAndGetAddressOf())),
            S_OK);
  EXPECT_EQ(again.Get(), map.Get());
  // The reader's own interfaces still answer as ever.
  EXPECT_TRUE(platform::QueryAs<IRovaFileReader2>(reader.Get()));
}

}  // namespace
