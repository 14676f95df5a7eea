/*
 * Builds the object tree that the model tests work on, from the document downwards. Each parent is
 * obtained before the children it creates, and further interfaces are queried from the object just
 * made. The created objects are held only by the tree's members: no Add or Set call attaches them
 * to their parents.
 */
#include "ModelTree.h"

ModelTree::ModelTree(IPaxContentParser* document) {
  // Content, like the additional info further down, is fetched from the document, whereas the
  // other objects come from Create calls.
  EXPECT_EQ(document->GetContent(content.ReleaseAndGetAddressOf()), S_OK);
  content2 = Query<IHdpContent2>(content);
  EXPECT_EQ(content->CreateUpdateInfo(update.ReleaseAndGetAddressOf()), S_OK);
  update2 = Query<IHdpUpdateInfo2>(update);
  EXPECT_EQ(document->CreateChannel(channel.ReleaseAndGetAddressOf()), S_OK);
  channel2 = Query<IHdpChannel2>(channel);
  channel3 = Query<IHdpChannel3>(channel);
  EXPECT_EQ(channel->CreateMovie(movie.ReleaseAndGetAddressOf()), S_OK);
  movie2 = Query<IHdpMovie2>(movie);
  EXPECT_EQ(movie->CreateMovieItem(item.ReleaseAndGetAddressOf()), S_OK);
  item2 = Query<IHdpMovieItem2>(item);
  item3 = Query<IHdpMovieItem3>(item);
  item4 = Query<IHdpMovieItem4>(item);
  // Sections are created through the third item interface, so item3 has to be queried before this
  // line.
  EXPECT_EQ(item3->CreateSection(section.ReleaseAndGetAddressOf()), S_OK);
  section2 = Query<IHdpMovieFileSection2>(section);
  EXPECT_EQ(item->CreateVideo(video.ReleaseAndGetAddressOf()), S_OK);
  video2 = Query<IHdpVideo2>(video);
  EXPECT_EQ(item->CreateAudio(audio.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(channel->CreateMark(mark.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(mark->CreateMarkItem(markItem.ReleaseAndGetAddressOf()), S_OK);
  markItem2 = Query<IHdpMarkItem2>(markItem);
  markItem3 = Query<IHdpMarkItem3>(markItem);
  markItem4 = Query<IHdpMarkItem4>(markItem);
  markItem5 = Query<IHdpMarkItem5>(markItem);
  EXPECT_EQ(markItem->CreateLinkedMovie(link.ReleaseAndGetAddressOf()), S_OK);
  link2 = Query<IHdpLinkedMovie2>(link);
  EXPECT_EQ(document->GetAdditionalInfo(additional.ReleaseAndGetAddressOf()), S_OK);
  additional2 = Query<IHdpAdditionalInfo2>(additional);
  additional3 = Query<IHdpAdditionalInfo3>(additional);
  EXPECT_EQ(additional->CreateCommonInfo(common.ReleaseAndGetAddressOf()), S_OK);
  common2 = Query<IHdpCommonInfo2>(common);
  // Creating a comment needs common2, just as the DICOM info below needs additional3; the queries
  // must stay ahead of these calls.
  EXPECT_EQ(common2->CreateCommentInfo(comment.ReleaseAndGetAddressOf()), S_OK);
  comment2 = Query<IHdpCommentInfo2>(comment);
  EXPECT_EQ(additional->CreateMedicalInfo(medical.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(additional3->CreateDicomInfo(dicom.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(dicom->CreateScheduledProcedureStepSequence(step.ReleaseAndGetAddressOf()), S_OK);
}
