/*
 * Builds the packages that the importer tests read and loads them through the real content parser.
 * One generated MP4 is shared by a whole test suite and copied wherever a package needs a movie,
 * so only the copy costs time per test. A package comes about in two steps: MoviePackage puts the
 * media files on disk and returns the spec, and the caller then writes the content file from it.
 * BuildRecord goes on from a written content file, through Load, to a clip record.
 */
#include "ContentFixture.h"

#include "YolImHaldenContent/CClipInfoParser.h"
#include "common/content/ContentParserClient.h"
#include "platform/text/Path.h"
#include "support/MediaFixture.h"

std::filesystem::path* ContentFixture::movie_ = nullptr;
TemporaryFolder* ContentFixture::mediaFolder_ = nullptr;

void ContentFixture::SetUpTestSuite() {
  if (movie_) return;
  mediaFolder_ = new TemporaryFolder();
  movie_ = new std::filesystem::path(mediaFolder_->File("movie.mp4"));
  ASSERT_TRUE(MakeTestMp4(movie_->string()));
}

void ContentFixture::TearDownTestSuite() {
  delete movie_;
  delete mediaFolder_;
  // Null pointers make the next SetUpTestSuite build the folder and movie again instead of
  // returning early with deleted ones.
  movie_ = nullptr;
  mediaFolder_ = nullptr;
}

void ContentFixture::PutMovie(const std::filesystem::path& path) const {
  std::filesystem::create_directories(path.parent_path());
  std::filesystem::copy_file(*movie_, path, std::filesystem::copy_options::overwrite_existing);
}

void ContentFixture::PutFile(const std::filesystem::path& path, std::size_t size, unsigned seed) const {
  std::filesystem::create_directories(path.parent_path());
  WriteBytes(path, size, seed);
}

PackageSpec ContentFixture::MoviePackage(const std::filesystem::path& contentFile, int channels, LONG version) const {
  PackageSpec spec;
  spec.version = version;
  spec.name = platform::WideFromPath(contentFile.stem());
  spec.start = MakeTime(2026, 3, 4, 10, 0, 0);
  // The stated recording lasts 90 seconds while the copied movie lasts two, so a duration shows
  // which source it was taken from.
  spec.end = MakeTime(2026, 3, 4, 10, 1, 30);
  const std::wstring stem = platform::WideFromPath(contentFile.stem());
  // Channels count from 1 in the file names: rec.hdx with two channels gets rec-1.mp4, rec-2.mp4
  // and their .jpg files. The channel number is also the thumbnail's seed.
  for (int c = 1; c <= channels; ++c) {
    ChannelSpec channel;
    const std::wstring movie = stem + L"-" + std::to_wstring(c) + L".mp4";
    const std::wstring thumbnail = stem + L"-" + std::to_wstring(c) + L".jpg";
    PutMovie(contentFile.parent_path() / platform::PathFromWide(movie));
    PutFile(contentFile.parent_path() / platform::PathFromWide(thumbnail), 5000, static_cast<unsigned>(c));
    channel.thumbnail = thumbnail;
    channel.movies = {{Movie(movie)}};
    spec.channels.push_back(channel);
  }
  return spec;
}

platform::ComPtr<IPaxContentParser> ContentFixture::Load(const std::filesystem::path& contentFile,
                                                         const std::wstring& password) {
  // One client serves all calls; a failed load is tried again on the next call.
  static CContentParserClient client;
  if (!client.IsLoaded() && FAILED(client.Load())) return nullptr;
  platform::ComPtr<IPaxContentParser> document;
  if (FAILED(client.CreateDocument(document.ReleaseAndGetAddressOf()))) return nullptr;
  platform::ComPtr<IPaxContentParser3> protectedLoad;
  // EXPECT, not ASSERT, because ASSERT needs a function that returns void; the null test below
  // ends the failed case.
  EXPECT_EQ(document->QueryInterface(IID_IPaxContentParser3, protectedLoad.ReleaseAndGetVoidAddress()), S_OK);
  if (!protectedLoad || FAILED(protectedLoad->Load(platform::WideFromPath(contentFile).c_str(), password.c_str())))
    return nullptr;
  return document;
}

HRESULT ContentFixture::BuildRecord(const std::filesystem::path& contentFile, INT useRecordingTime,
                                    platform::ComPtr<IYolClipInfo>& record, platform::Event* stop, IJovLogWriter* log) {
  platform::ComPtr<IPaxContentParser> document = Load(contentFile);
  if (!document) return E_FAIL;
  LONG version = 0;
  EXPECT_EQ(document->GetVersion(&version), S_OK);
  ContentClipSetup setup;
  setup.presetName = L"Preset";
  setup.presetId = platform::MakeGuid("11111111-2222-3333-4444-555555555555");
  setup.importerName = L"Halden Content";
  setup.contentPath = platform::WideFromPath(contentFile);
  setup.parser = document;
  setup.checkSum = 0x1234;
  setup.useRecordingTotalDuration = useRecordingTime;
  setup.stop = stop;
  setup.log = CJovLog(log);
  return CreateContentClipRecord(version, std::move(setup), record.ReleaseAndGetAddressOf());
}
