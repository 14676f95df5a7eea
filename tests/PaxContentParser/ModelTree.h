/*
 * Holds references to a set of model objects and provides the fixture that builds them for each
 * test. The fixture creates the tree once the base class has made a document, and releases it
 * before the base class checks for surviving objects.
 */
#pragma once
// One detached object of every model class, with every interface it has.

#include "ContentParserTest.h"

// Fields that differ only in a trailing number are interfaces of the same object, each holding its
// own reference.
struct ModelTree {
  explicit ModelTree(IPaxContentParser* document);

  ComPtr<IHdpContent> content;
  ComPtr<IHdpContent2> content2;
  ComPtr<IHdpUpdateInfo> update;
  ComPtr<IHdpUpdateInfo2> update2;
  ComPtr<IHdpChannel> channel;
  ComPtr<IHdpChannel2> channel2;
  ComPtr<IHdpChannel3> channel3;
  ComPtr<IHdpMovie> movie;
  ComPtr<IHdpMovie2> movie2;
  ComPtr<IHdpMovieItem> item;
  ComPtr<IHdpMovieItem2> item2;
  ComPtr<IHdpMovieItem3> item3;
  ComPtr<IHdpMovieItem4> item4;
  ComPtr<IHdpMovieFileSection> section;
  ComPtr<IHdpMovieFileSection2> section2;
  ComPtr<IHdpVideo> video;
  ComPtr<IHdpVideo2> video2;
  ComPtr<IHdpAudio> audio;
  ComPtr<IHdpMark> mark;
  ComPtr<IHdpMarkItem> markItem;
  ComPtr<IHdpMarkItem2> markItem2;
  ComPtr<IHdpMarkItem3> markItem3;
  ComPtr<IHdpMarkItem4> markItem4;
  ComPtr<IHdpMarkItem5> markItem5;
  ComPtr<IHdpLinkedMovie> link;
  ComPtr<IHdpLinkedMovie2> link2;
  ComPtr<IHdpAdditionalInfo> additional;
  ComPtr<IHdpAdditionalInfo2> additional2;
  ComPtr<IHdpAdditionalInfo3> additional3;
  ComPtr<IHdpCommonInfo> common;
  ComPtr<IHdpCommonInfo2> common2;
  ComPtr<IHdpCommentInfo> comment;
  ComPtr<IHdpCommentInfo2> comment2;
  ComPtr<IHdpMedicalInfo> medical;
  ComPtr<IHdpDicomInfo> dicom;
  ComPtr<IHdpDicomScheduledProcedureStepSequence> step;
};

// A fixture whose document holds one object of every kind.
class ModelTreeTest : public ContentParserTest {
 protected:
  void SetUp() override {
    ContentParserTest::SetUp();
    tree_.emplace(document_.Get());
  }
  // The tree goes first because the base class then asks whether the server can unload, and one
  // reference still held here would fail that check.
  void TearDown() override {
    tree_.reset();
    ContentParserTest::TearDown();
  }

  // Optional, since a ModelTree needs a document, which exists only after the base SetUp.
  std::optional<ModelTree> tree_;
};
