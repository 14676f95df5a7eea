#pragma once
// Reads a content description file into a document: the root, the content
// with its update records, and the channels with their movies and marks.
// The additional information goes to CAdditionalInfoReader. One pass with a
// pull reader; known elements are read wherever they occur below the
// element being read.

#include "PaxContentParser.h"
#include "PaxContentParser/file/CContentReadContext.h"

class CContentFileReader {
 public:
  CContentFileReader(CContentReadContext& context, IPaxContentParser* document);

  // True when the root's version was read.
  [[nodiscard]] bool Read();

 private:
  void ReadRoot();
  void ReadContent();
  [[nodiscard]] HRESULT ReadUpdateInfo(IHdpUpdateInfo* info);
  [[nodiscard]] HRESULT ReadChannel(IHdpChannel* channel);
  [[nodiscard]] HRESULT ReadMovie(IHdpMovie* movie);
  [[nodiscard]] HRESULT ReadMovieItem(IHdpMovieItem* item);
  void ReadMovieFileAttributes(IHdpMovieItem* item);
  [[nodiscard]] HRESULT ReadVideo(IHdpMovieItem* item);
  [[nodiscard]] HRESULT ReadAudio(IHdpMovieItem* item);
  [[nodiscard]] HRESULT ReadSection(IHdpMovieFileSection* section);
  [[nodiscard]] HRESULT ReadMark(IHdpMark* mark);
  [[nodiscard]] HRESULT ReadMarkItem(IHdpMarkItem* item);
  void ReadMarkFileAttributes(IHdpMarkItem* item);
  [[nodiscard]] HRESULT ReadLinkedMovie(IHdpLinkedMovie* link);

  // The attributes of the current start tag: username, password and
  // passwordSalt go to the credentials (the password deciphered), every
  // other one to other(name, value).
  template <typename Credentials, typename Other>
  void ReadAttributesWithCredentials(Credentials* credentials, Other&& other);

  CContentReadContext& context_;
  IPaxContentParser* document_;
  bool versionRead_ = false;
};
