/*
 * Test content is built through the content parser's own interfaces, from the document down to
 * channel, movie and movie item. HostContent starts from NewContentDocument and passes its null on
 * when the parser cannot be loaded. MakeTransportStream has ffmpeg produce the small files that
 * stand in for exports.
 */
#include "HostContent.h"

#include <gtest/gtest.h>

#include "common/content/ContentParserClient.h"
#include "platform/text/Path.h"
#include "support/FfmpegReference.h"

platform::ComPtr<IPaxContentParser> NewContentDocument() {
  // One client serves the whole process, so documents from separate calls come from the same
  // loaded parser.
  static CContentParserClient client;
  platform::ComPtr<IPaxContentParser> document;
  // The document stays null when either fails: the callers look for it.
  if (SUCCEEDED(client.Load())) (void)client.CreateDocument(document.ReleaseAndGetAddressOf());
  return document;
}

platform::ComPtr<IPaxContentParser> HostContent(
    const std::vector<std::tuple<LONG, std::wstring, std::wstring>>& channels) {
  auto document = NewContentDocument();
  if (!document) return document;
  platform::ComPtr<IHdpContent> content;
  if (SUCCEEDED(document->GetContent(content.ReleaseAndGetAddressOf()))) content->SetStartTime(&kHostItemTime);
  // Each object is created by its parent and must also be added to it; creating alone does not put
  // it into the document. A channel gets one movie with one item.
  for (const auto& [id, name, file] : channels) {
    platform::ComPtr<IHdpChannel> channel;
    platform::ComPtr<IHdpMovie> movie;
    platform::ComPtr<IHdpMovieItem> item;
    EXPECT_EQ(S_OK, document->CreateChannel(channel.ReleaseAndGetAddressOf()));
    channel->SetId(id);
    EXPECT_EQ(S_OK, channel->SetName(name.c_str()));
    EXPECT_EQ(S_OK, document->AddChannel(channel.Get()));
    EXPECT_EQ(S_OK, channel->CreateMovie(movie.ReleaseAndGetAddressOf()));
    EXPECT_EQ(S_OK, channel->AddMovie(movie.Get()));
    EXPECT_EQ(S_OK, movie->CreateMovieItem(item.ReleaseAndGetAddressOf()));
    EXPECT_EQ(S_OK, item->SetMovieFile(file.c_str()));
    item->SetTime(&kHostItemTime);
    EXPECT_EQ(S_OK, movie->AddMovieItem(item.Get()));
  }
  return document;
}

std::wstring MakeTransportStream(const std::filesystem::path& path, int seconds) {
  // A failed ffmpeg run marks the test as failed, but the path is still returned, so a file need
  // not exist there.
  EXPECT_TRUE(MakeWithFfmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", std::to_string(seconds),
                              "-c:v", "mpeg2video", "-f", "mpegts", path.string()}));
  return platform::WideFromPath(path);
}
