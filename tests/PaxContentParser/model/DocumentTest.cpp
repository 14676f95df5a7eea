// The document: its state when made, its channel list and its interfaces.

#include "ContentParserTest.h"

namespace {

using Document = ContentParserTest;

// A new document already owns a content and an additional information object; neither has to be
// created by the caller. A name that was never set is reported as E_FAIL, not as empty text.
TEST_F(Document, IsMadeWithVersionThreeAContentAndPlainAdditionalInformation) {
  LONG version = 0;
  ASSERT_EQ(document_->GetVersion(&version), S_OK);
  EXPECT_EQ(version, 3);
  EXPECT_EQ(document_->GetChannelCount(), 0);

  ComPtr<IHdpContent> content;
  ASSERT_EQ(document_->GetContent(content.ReleaseAndGetAddressOf()), S_OK);
  LONG id = 0;
  ASSERT_EQ(content->GetId(&id), S_OK);
  LPCWSTR name = nullptr;
  EXPECT_EQ(content->GetName(&name), E_FAIL);

  ComPtr<IHdpAdditionalInfo> additional;
  ASSERT_EQ(document_->GetAdditionalInfo(additional.ReleaseAndGetAddressOf()), S_OK);
  // Starts at a value other than the expected 0, so a getter that succeeds without writing is
  // noticed.
  LONG mode = -1;
  ASSERT_EQ(Query<IHdpAdditionalInfo2>(additional)->GetEncryption(&mode), S_OK);
  EXPECT_EQ(mode, 0);

  // Compared relative to the first id, because the absolute number depends on how many contents
  // the process made before this test.
  auto next = NewDocument();
  ComPtr<IHdpContent> nextContent;
  ASSERT_EQ(next->GetContent(nextContent.ReleaseAndGetAddressOf()), S_OK);
  LONG nextId = 0;
  ASSERT_EQ(nextContent->GetId(&nextId), S_OK);
  EXPECT_EQ(nextId, id + 1) << "content ids count across the documents of the process";
}

// Writes through the second interface and reads through the first, so both must work on the same
// state.
TEST_F(Document, SetVersionIsReadBack) {
  ASSERT_EQ(Query<IPaxContentParser2>(document_)->SetVersion(1), S_OK);
  LONG version = 0;
  ASSERT_EQ(document_->GetVersion(&version), S_OK);
  EXPECT_EQ(version, 1);
}

// The number is given at creation: the second channel has id 2 while the list is still empty.
// Adding it changes the count but not the numbering.
TEST_F(Document, ChannelsAreNumberedByTheDocumentAndListedOnlyWhenAdded) {
  ComPtr<IHdpChannel> first;
  ComPtr<IHdpChannel> second;
  ASSERT_EQ(document_->CreateChannel(first.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(document_->CreateChannel(second.ReleaseAndGetAddressOf()), S_OK);
  LONG id = 0;
  ASSERT_EQ(second->GetId(&id), S_OK);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(document_->GetChannelCount(), 0);

  ASSERT_EQ(document_->AddChannel(second.Get()), S_OK);
  ComPtr<IHdpChannel> got;
  ASSERT_EQ(document_->GetChannel(0, got.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(got, second);
  // Removing a channel that was never added is not an error; S_FALSE tells that nothing was taken
  // out.
  EXPECT_EQ(document_->RemoveChannel(first.Get()), S_FALSE);
  EXPECT_EQ(document_->GetChannelCount(), 1);
}

// A failed Load does not restore the earlier state. The channels, the content and the additional
// information are replaced even though no file could be opened.
TEST_F(Document, LoadOfAMissingFileFailsAndLeavesTheDocumentReset) {
  ComPtr<IHdpChannel> channel;
  ASSERT_EQ(document_->CreateChannel(channel.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(document_->AddChannel(channel.Get()), S_OK);
  ComPtr<IHdpContent> oldContent;
  ASSERT_EQ(document_->GetContent(oldContent.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(oldContent->SetName(L"before"), S_OK);
  LONG oldId = 0;
  ASSERT_EQ(oldContent->GetId(&oldId), S_OK);
  ComPtr<IHdpAdditionalInfo> oldAdditional;
  ASSERT_EQ(document_->GetAdditionalInfo(oldAdditional.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(Query<IHdpAdditionalInfo2>(oldAdditional)->SetEncryption(2), S_OK);

  // Both forms of Load are called, one on each interface, and each resets the document once; the
  // id check below counts on exactly two calls.
  auto third = Query<IPaxContentParser3>(document_);
  EXPECT_EQ(document_->Load(L"/nonexistent/file.hdx"), E_FAIL);
  EXPECT_EQ(third->Load(L"/nonexistent/file.hdx", L""), E_FAIL);
  LONG version = 0;
  EXPECT_EQ(document_->GetVersion(&version), S_OK);
  // The reset version is 1, unlike the 3 of a newly made document.
  EXPECT_EQ(version, 1);
  EXPECT_EQ(document_->GetChannelCount(), 0);

  ComPtr<IHdpContent> content;
  ASSERT_EQ(document_->GetContent(content.ReleaseAndGetAddressOf()), S_OK);
  // oldContent still holds the former object, so its address cannot have been reused and a
  // different pointer proves a new object.
  EXPECT_NE(content, oldContent);
  LONG id = 0;
  ASSERT_EQ(content->GetId(&id), S_OK);
  EXPECT_EQ(id, oldId + 2) << "each Load takes the next content id";
  LPCWSTR name = nullptr;
  EXPECT_EQ(content->GetName(&name), E_FAIL);
  ComPtr<IHdpAdditionalInfo> additional;
  ASSERT_EQ(document_->GetAdditionalInfo(additional.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_NE(additional, oldAdditional);
  LONG mode = -1;
  ASSERT_EQ(Query<IHdpAdditionalInfo2>(additional)->GetEncryption(&mode), S_OK);
  EXPECT_EQ(mode, 0);

  // The channel made before the loads was number 1, so the next is 2 although the list was emptied
  // in between.
  ASSERT_EQ(document_->CreateChannel(channel.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(channel->GetId(&id), S_OK);
  EXPECT_EQ(id, 2) << "Load does not restart the channel numbers";
}

// Follows the COM identity rule: asking any interface of an object for IUnknown gives the same
// pointer. Child and remark interfaces are refused because the document is neither a channel nor a
// holder of remarks.
TEST_F(Document, AnswersItsThreeInterfacesOnOneObject) {
  auto second = Query<IPaxContentParser2>(document_);
  auto third = Query<IPaxContentParser3>(document_);
  ComPtr<IUnknown> fromSecond;
  ComPtr<IUnknown> fromThird;
  ASSERT_EQ(second.As(fromSecond), S_OK);
  ASSERT_EQ(third.As(fromThird), S_OK);
  EXPECT_EQ(fromSecond.Get(), static_cast<IUnknown*>(document_.Get()));
  EXPECT_EQ(fromThird.Get(), static_cast<IUnknown*>(document_.Get()));
  ComPtr<IHdpChannel> notADocumentInterface;
  EXPECT_EQ(document_.As(notADocumentInterface), E_NOINTERFACE);
  ComPtr<IHdpCommonRemark> noRemarks;
  EXPECT_EQ(document_.As(noRemarks), E_NOINTERFACE);
}

}  // namespace
