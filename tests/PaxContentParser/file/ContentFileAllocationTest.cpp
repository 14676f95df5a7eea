// Memory that runs out anywhere in a load, also inside the XML parser's
// callbacks, is reported as E_OUTOFMEMORY: never as a crash, and never as
// a document that loaded while part of the file was left unread.

#include <gtest/gtest.h>

#include <fstream>

#include "ContentModelDump.h"
#include "platform/text/Utf.h"
#include "support/RefusedAllocations.h"
#include "support/TemporaryFolder.h"

namespace {

// Small, so that a sweep over every allocation stays short: attributes,
// texts, references and a comment, in every kind of element reader.
void WriteSmallContentFile(const std::string& path) {
  std::ofstream(path) << "<?xml version=\"1.0\"?>\n<haldenContent version=\"3\"><!-- c -->\n"
                         "<content id=\"5\" name=\"a&amp;b\"><thumbnailFile>t.png</thumbnailFile></content>\n"
                         "<channelList><channel id=\"1\" name=\"c\"><remarkList><remark index=\"1\" name=\"n\">"
                         "value &lt;x&gt;</remark></remarkList></channel></channelList>\n"
                         "<additionalInfo encryption=\"0\"><commonInfo><place>room</place></commonInfo>"
                         "</additionalInfo></haldenContent>\n";
}

TEST(ContentFileUnderRefusedAllocations, ALoadThatRunsOutOfMemorySaysSo) {
  const TemporaryFolder folder;
  const std::string path = folder.File("content.hdx").string();
  WriteSmallContentFile(path);
  ContentDocuments documents;
  const platform::ComPtr<IPaxContentParser> source = documents.Create();
  ASSERT_EQ(Load(source.Get(), path), S_OK);
  const std::wstring expected = DumpDocument(source.Get());
  ASSERT_NE(expected.find(L"room"), std::wstring::npos) << expected;

  const platform::ComPtr<IPaxContentParser> document = documents.Create();
  const auto third = platform::QueryAs<IPaxContentParser3>(document.Get());
  const std::wstring widePath = platform::Utf8ToWide(path);
  // Far more than one load needs; bounds the sweep.
  constexpr long kMostAllocations = 100000;
  long allowed = 0;
  for (;; ++allowed) {
    ASSERT_LT(allowed, kMostAllocations);
    HRESULT hr;
    {
      RefuseAllocations refuse(allowed);
      hr = third->Load(widePath.c_str(), L"");
    }
    if (hr == S_OK) break;
    ASSERT_EQ(hr, E_OUTOFMEMORY) << allowed << " allocations allowed";
  }
  EXPECT_EQ(DumpDocument(document.Get()), expected) << allowed << " allocations allowed";
}

// A heap that is full only for a moment: the load that met it either says
// so or holds the whole file, never a document with a text or an item left
// out.
TEST(ContentFileUnderRefusedAllocations, ALoadThatLostOneAllocationSaysSo) {
  const TemporaryFolder folder;
  const std::string path = folder.File("content.hdx").string();
  WriteSmallContentFile(path);
  ContentDocuments documents;
  const platform::ComPtr<IPaxContentParser> source = documents.Create();
  ASSERT_EQ(Load(source.Get(), path), S_OK);
  const std::wstring expected = DumpDocument(source.Get());

  const std::wstring widePath = platform::Utf8ToWide(path);
  constexpr long kMostAllocations = 100000;
  for (long allowed = 0;; ++allowed) {
    ASSERT_LT(allowed, kMostAllocations);
    const platform::ComPtr<IPaxContentParser> document = documents.Create();
    const auto third = platform::QueryAs<IPaxContentParser3>(document.Get());
    HRESULT hr;
    bool refused;
    {
      RefuseOneAllocation refuse(allowed);
      hr = third->Load(widePath.c_str(), L"");
      refused = refuse.Refused();
    }
    if (!refused) {
      EXPECT_EQ(hr, S_OK);
      break;
    }
    if (hr == S_OK) {
      EXPECT_EQ(DumpDocument(document.Get()), expected) << allowed << " allocations allowed";
    } else {
      EXPECT_EQ(hr, E_OUTOFMEMORY) << allowed << " allocations allowed";
    }
  }
}

}  // namespace
