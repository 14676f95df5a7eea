#pragma once
// Writes a document as a content description file: the root, the content
// with its update records, and the channels with their movies and marks;
// the additional information goes to CAdditionalInfoWriter. One pass over
// the model; a property is written only when it is set.

#include "PaxContentParser.h"
#include "PaxContentParser/file/CContentWriteContext.h"

class CContentFileWriter {
 public:
  CContentFileWriter(CContentWriteContext& context, IPaxContentParser* document, LPCWSTR password);

  void Write();

 private:
  void WriteContent();
  void WriteUpdateInfo(IHdpUpdateInfo* info);
  void WriteChannel(IHdpChannel* channel);
  void WriteMovie(IHdpMovie* movie);
  void WriteMovieItem(IHdpMovieItem* item);
  void WriteSection(IHdpMovieFileSection* section);
  void WriteVideo(IHdpVideo* video);
  void WriteAudio(IHdpAudio* audio);
  void WriteMark(IHdpMark* mark);
  void WriteMarkItem(IHdpMarkItem* item);
  void WriteLinkedMovie(IHdpLinkedMovie* link);

  // A list element with one item per entry; nothing for an empty list.
  template <typename Item, typename Get, typename WriteItem>
  void List(const wchar_t* name, LONG count, Get&& get, WriteItem&& write);

  CContentWriteContext& context_;
  platform::xml::XmlWriter& out_;
  IPaxContentParser* document_;
  LPCWSTR password_;
};
