/*
 * Writes a document as one XML tree, going down from the root through content, channels, movies
 * and marks. Each method opens its element, writes the attributes, then the children, and closes
 * it; this order is required because attributes cannot follow child elements or text in a start
 * tag. List produces the repeated groups, and the additional information is left to
 * CAdditionalInfoWriter. The names written are those CContentFileReader looks for, so both sides
 * have to change together.
 */
#include "PaxContentParser/file/CContentFileWriter.h"

#include "PaxContentParser/file/CAdditionalInfoWriter.h"
#include "platform/com/ComPtr.h"

using platform::ComPtr;

// Holds the password only to pass it on to CAdditionalInfoWriter. Nothing is copied or owned, so
// the context, the document and the password text must stay valid while the writer is in use.
CContentFileWriter::CContentFileWriter(CContentWriteContext& context, IPaxContentParser* document, LPCWSTR password)
    : context_(context), out_(context.Output()), document_(document), password_(password) {}

// Fetches each entry by its index and passes it to the given writer. Item has to be named in the
// call, as it cannot be deduced from the two functions.
template <typename Item, typename Get, typename WriteItem>
void CContentFileWriter::List(const wchar_t* name, LONG count, Get&& get, WriteItem&& write) {
  // A zero or negative count writes no list element at all.
  if (count <= 0) return;
  out_.WriteStartElement(name);
  for (LONG index = 0; index < count; ++index) {
    ComPtr<Item> item;
    // An entry that cannot be fetched is skipped and the loop goes on, so the list element may end
    // up with fewer entries than count, or none.
    if (SUCCEEDED(get(index, item.ReleaseAndGetAddressOf())) && item) write(item.Get());
  }
  out_.WriteEndElement();
}

void CContentFileWriter::Write() {
  LONG version = 3;
  (void)document_->GetVersion(&version);  // unset: written as 3
  out_.WriteStartElement(L"haldenContent");
  // The reader passes over every part until it has seen this attribute, so a file without it would
  // read as having no version.
  context_.Attribute(L"version", FormatContentUint(version));
  WriteContent();
  List<IHdpChannel>(
      L"channelList", document_->GetChannelCount(),
      [&](LONG index, IHdpChannel** channel) { return document_->GetChannel(index, channel); },
      [&](IHdpChannel* channel) { WriteChannel(channel); });
  // Runs while the root is still open, which places the block inside it, after the channels.
  CAdditionalInfoWriter(context_, document_, password_).Write();
  out_.WriteEndElement();
}

void CContentFileWriter::WriteContent() {
  ComPtr<IHdpContent> content;
  // Without content the element is left out, and the channels and additional information are still
  // written.
  if (FAILED(document_->GetContent(content.ReleaseAndGetAddressOf())) || !content) return;
  const ComPtr<IHdpContent2> content2 = platform::QueryAs<IHdpContent2>(content.Get());
  out_.WriteStartElement(L"content");
  LONG id = 1;
  (void)content->GetId(&id);  // unset: written as 1
  context_.Attribute(L"id", FormatContentUint(id));
  context_.TextAttribute(content.Get(), &IHdpContent::GetName, L"name");
  context_.TimeAttribute(content.Get(), &IHdpContent::GetStartTime, L"startTime");
  context_.TimeAttribute(content.Get(), &IHdpContent::GetEndTime, L"endTime");
  // content2 may be null here, as may the later interfaces in the methods below; the attribute
  // helpers are given the pointer as it is and have to cope with that.
  context_.TimeAttribute(content2.Get(), &IHdpContent2::GetStartTimeUTC, L"startTimeUTC");
  context_.TimeAttribute(content2.Get(), &IHdpContent2::GetEndTimeUTC, L"endTimeUTC");
  LPCWSTR unit = nullptr;
  // The name is the only thing a unit holds, so without one there is no element. An empty name is
  // still written, since just the pointer is tested.
  if (SUCCEEDED(content->GetUnitName(&unit)) && unit) {
    out_.WriteStartElement(L"unit");
    context_.Attribute(L"name", unit);
    out_.WriteEndElement();
  }
  context_.TextElement(content.Get(), &IHdpContent::GetThumbnailFile, L"thumbnailFile");
  LPCWSTR creatorName = nullptr;
  LPCWSTR creatorVersion = nullptr;
  const bool hasName = SUCCEEDED(content->GetCreatorName(&creatorName)) && creatorName;
  const bool hasVersion = SUCCEEDED(content->GetCreatorVersion(&creatorVersion)) && creatorVersion;
  // One of the two values is enough: a creator with a name but no version gets an element with the
  // name alone.
  if (hasName || hasVersion) {
    out_.WriteStartElement(L"creator");
    if (hasName) context_.Attribute(L"name", creatorName);
    if (hasVersion) context_.Attribute(L"version", creatorVersion);
    out_.WriteEndElement();
  }
  List<IHdpUpdateInfo>(
      L"updateInfoList", content->GetUpdateInfoCount(),
      [&](LONG index, IHdpUpdateInfo** info) { return content->GetUpdateInfo(index, info); },
      [&](IHdpUpdateInfo* info) { WriteUpdateInfo(info); });
  out_.WriteEndElement();
}

// Writes one update record, with its times as attributes and the modifier and note as children.
void CContentFileWriter::WriteUpdateInfo(IHdpUpdateInfo* info) {
  const ComPtr<IHdpUpdateInfo2> info2 = platform::QueryAs<IHdpUpdateInfo2>(info);
  out_.WriteStartElement(L"updateInfo");
  context_.TimeAttribute(info, &IHdpUpdateInfo::GetTime, L"time");
  context_.TimeAttribute(info2.Get(), &IHdpUpdateInfo2::GetTimeUTC, L"timeUTC");
  LPCWSTR name = nullptr;
  LPCWSTR version = nullptr;
  const bool hasName = SUCCEEDED(info->GetModifierName(&name)) && name;
  const bool hasVersion = SUCCEEDED(info->GetModifierVersion(&version)) && version;
  // Follows the rule of the creator element: either value opens it, and it is left out when both
  // are missing.
  if (hasName || hasVersion) {
    out_.WriteStartElement(L"modifier");
    if (hasName) context_.Attribute(L"name", name);
    if (hasVersion) context_.Attribute(L"version", version);
    out_.WriteEndElement();
  }
  context_.TextElement(info, &IHdpUpdateInfo::GetNote, L"note");
  out_.WriteEndElement();
}

// Writes one channel with its movies ahead of its marks; the reader accepts the lists in either
// order.
void CContentFileWriter::WriteChannel(IHdpChannel* channel) {
  const ComPtr<IHdpChannel2> channel2 = platform::QueryAs<IHdpChannel2>(channel);
  const ComPtr<IHdpChannel3> channel3 = platform::QueryAs<IHdpChannel3>(channel);
  out_.WriteStartElement(L"channel");
  context_.UintAttribute(channel, &IHdpChannel::GetId, L"id");
  context_.TextAttribute(channel, &IHdpChannel::GetName, L"name");
  context_.UintAttribute(channel2.Get(), &IHdpChannel2::GetMainChannelID, L"mainChannelID");
  if (channel3) {
    LPCWSTR userName = nullptr;
    LPCWSTR password = nullptr;
    // Fixed texts, always there.
    (void)channel3->GetUserName(&userName);
    (void)channel3->GetPassword(&password);
    // The login is made of attributes, so it has to be written before the thumbnail, the first
    // child.
    context_.Credentials(userName, password);
  }
  context_.TextElement(channel, &IHdpChannel::GetThumbnailFile, L"thumbnailFile");
  List<IHdpMovie>(
      L"movieList", channel->GetMovieCount(),
      [&](LONG index, IHdpMovie** movie) { return channel->GetMovie(index, movie); },
      [&](IHdpMovie* movie) { WriteMovie(movie); });
  List<IHdpMark>(
      L"markList", channel->GetMarkCount(), [&](LONG index, IHdpMark** mark) { return channel->GetMark(index, mark); },
      [&](IHdpMark* mark) { WriteMark(mark); });
  context_.RemarkList(channel, nullptr);
  out_.WriteEndElement();
}

void CContentFileWriter::WriteMovie(IHdpMovie* movie) {
  const ComPtr<IHdpMovie2> movie2 = platform::QueryAs<IHdpMovie2>(movie);
  out_.WriteStartElement(L"movie");
  context_.UintAttribute(movie, &IHdpMovie::GetId, L"id");
  LONG multiSaveId = 0;
  // Zero counts as not set and is left out, like a failed call; a value of 7 is written as 7.
  // WriteMark does the same.
  if (SUCCEEDED(movie->GetMultiSaveID(&multiSaveId)) && multiSaveId != 0) {
    context_.Attribute(L"multiSaveID", FormatContentUint(multiSaveId));
  }
  context_.TextAttribute(movie2.Get(), &IHdpMovie2::GetType, L"type");
  context_.TextElement(movie, &IHdpMovie::GetThumbnailFile, L"thumbnailFile");
  List<IHdpMovieItem>(
      L"movieItemList", movie->GetMovieItemCount(),
      [&](LONG index, IHdpMovieItem** item) { return movie->GetMovieItem(index, item); },
      [&](IHdpMovieItem* item) { WriteMovieItem(item); });
  context_.RemarkList(movie, nullptr);
  out_.WriteEndElement();
}

// Writes one movie item. Only the index is an attribute of the item itself; what describes the
// file goes onto the movieFile child.
void CContentFileWriter::WriteMovieItem(IHdpMovieItem* item) {
  const ComPtr<IHdpMovieItem2> item2 = platform::QueryAs<IHdpMovieItem2>(item);
  const ComPtr<IHdpMovieItem3> item3 = platform::QueryAs<IHdpMovieItem3>(item);
  const ComPtr<IHdpMovieItem4> item4 = platform::QueryAs<IHdpMovieItem4>(item);
  out_.WriteStartElement(L"movieItem");
  context_.UintAttribute(item, &IHdpMovieItem::GetIndex, L"index");
  LPCWSTR path = nullptr;
  // The path decides over the whole element: when it is missing, the times, format, duration,
  // frame count and login are not written either.
  if (SUCCEEDED(item->GetMovieFile(&path)) && path) {
    out_.WriteStartElement(L"movieFile");
    context_.TimeAttribute(item, &IHdpMovieItem::GetTime, L"time");
    context_.TimeAttribute(item4.Get(), &IHdpMovieItem4::GetTimeUTC, L"timeUTC");
    context_.TextAttribute(item, &IHdpMovieItem::GetFormat, L"format");
    context_.UintAttribute(item, &IHdpMovieItem::GetDuration, L"duration");
    context_.UintAttribute(item, &IHdpMovieItem::GetFrameCount, L"frameCount");
    if (item2) {
      LPCWSTR userName = nullptr;
      LPCWSTR password = nullptr;
      // Fixed texts, always there.
      (void)item2->GetUserName(&userName);
      (void)item2->GetPassword(&password);
      context_.Credentials(userName, password);
    }
    // The path is the element's text and must come after its last attribute.
    out_.WriteString(path);
    out_.WriteEndElement();
  }
  if (item3) {
    List<IHdpMovieFileSection>(
        L"sectionList", item3->GetSectionCount(),
        [&](LONG index, IHdpMovieFileSection** section) { return item3->GetSection(index, section); },
        [&](IHdpMovieFileSection* section) { WriteSection(section); });
  }
  context_.TextElement(item, &IHdpMovieItem::GetThumbnailFile, L"thumbnailFile");
  ComPtr<IHdpVideo> video;
  // An item can have a video, an audio, both or neither; each one that exists gets its own
  // element.
  if (SUCCEEDED(item->GetVideo(video.ReleaseAndGetAddressOf())) && video) WriteVideo(video.Get());
  ComPtr<IHdpAudio> audio;
  if (SUCCEEDED(item->GetAudio(audio.ReleaseAndGetAddressOf())) && audio) WriteAudio(audio.Get());
  context_.RemarkList(item, nullptr);
  out_.WriteEndElement();
}

void CContentFileWriter::WriteSection(IHdpMovieFileSection* section) {
  const ComPtr<IHdpMovieFileSection2> section2 = platform::QueryAs<IHdpMovieFileSection2>(section);
  out_.WriteStartElement(L"section");
  context_.UintAttribute(section, &IHdpMovieFileSection::GetIndex, L"index");
  context_.TimeAttribute(section, &IHdpMovieFileSection::GetTime, L"time");
  context_.TimeAttribute(section2.Get(), &IHdpMovieFileSection2::GetTimeUTC, L"timeUTC");
  // Both fetches below share these variables, but each pair is written only after its own call
  // succeeded, so times never appear as frames.
  LONG in = 0;
  LONG out = 0;
  if (SUCCEEDED(section->GetInOutTime(&in, &out))) {
    context_.Attribute(L"inTime", FormatContentUint(in));
    context_.Attribute(L"outTime", FormatContentUint(out));
  }
  if (SUCCEEDED(section->GetInOutFrame(&in, &out))) {
    context_.Attribute(L"inFrame", FormatContentUint(in));
    context_.Attribute(L"outFrame", FormatContentUint(out));
  }
  out_.WriteEndElement();
}

void CContentFileWriter::WriteVideo(IHdpVideo* video) {
  const ComPtr<IHdpVideo2> video2 = platform::QueryAs<IHdpVideo2>(video);
  out_.WriteStartElement(L"video");
  context_.TextAttribute(video, &IHdpVideo::GetFormat, L"format");
  double rate = 0;
  if (SUCCEEDED(video->GetFrameRate(&rate))) context_.Attribute(L"frameRate", FormatContentReal2(rate));
  context_.UintAttribute(video, &IHdpVideo::GetBitRate, L"bitRate");
  SIZE size{};
  // Both numbers come from one call and are written together, which suits the reader: it stores a
  // size only when it finds both.
  if (SUCCEEDED(video->GetSize(&size))) {
    context_.Attribute(L"width", FormatContentInt(size.cx));
    context_.Attribute(L"height", FormatContentInt(size.cy));
  }
  SIZE ratio{};
  if (SUCCEEDED(video->GetAspectRatio(&ratio))) context_.Attribute(L"aspectRatio", FormatContentPair(ratio));
  context_.TextAttribute(video, &IHdpVideo::GetScanMode, L"scanMode");
  context_.TextAttribute(video2.Get(), &IHdpVideo2::GetStereoscopics, L"stereoscopics");
  out_.WriteEndElement();
}

// The element is written for any audio object, even if none of its attributes can be fetched.
void CContentFileWriter::WriteAudio(IHdpAudio* audio) {
  out_.WriteStartElement(L"audio");
  context_.TextAttribute(audio, &IHdpAudio::GetFormat, L"format");
  context_.UintAttribute(audio, &IHdpAudio::GetBitRate, L"bitRate");
  context_.UintAttribute(audio, &IHdpAudio::GetChannelNum, L"channelNum");
  context_.UintAttribute(audio, &IHdpAudio::GetSamplingBit, L"samplingBit");
  context_.UintAttribute(audio, &IHdpAudio::GetSamplingRate, L"samplingRate");
  out_.WriteEndElement();
}

// Writes one mark with its items; the type is an attribute, and the remarks come last.
void CContentFileWriter::WriteMark(IHdpMark* mark) {
  out_.WriteStartElement(L"mark");
  context_.UintAttribute(mark, &IHdpMark::GetId, L"id");
  LONG multiSaveId = 0;
  if (SUCCEEDED(mark->GetMultiSaveID(&multiSaveId)) && multiSaveId != 0) {
    context_.Attribute(L"multiSaveID", FormatContentUint(multiSaveId));
  }
  context_.TextAttribute(mark, &IHdpMark::GetType, L"type");
  List<IHdpMarkItem>(
      L"markItemList", mark->GetMarkItemCount(),
      [&](LONG index, IHdpMarkItem** item) { return mark->GetMarkItem(index, item); },
      [&](IHdpMarkItem* item) { WriteMarkItem(item); });
  context_.RemarkList(mark, nullptr);
  out_.WriteEndElement();
}

void CContentFileWriter::WriteMarkItem(IHdpMarkItem* item) {
  const ComPtr<IHdpMarkItem2> item2 = platform::QueryAs<IHdpMarkItem2>(item);
  const ComPtr<IHdpMarkItem3> item3 = platform::QueryAs<IHdpMarkItem3>(item);
  const ComPtr<IHdpMarkItem4> item4 = platform::QueryAs<IHdpMarkItem4>(item);
  const ComPtr<IHdpMarkItem5> item5 = platform::QueryAs<IHdpMarkItem5>(item);
  out_.WriteStartElement(L"markItem");
  context_.UintAttribute(item, &IHdpMarkItem::GetIndex, L"index");
  context_.UintAttribute(item4.Get(), &IHdpMarkItem4::GetMarkType, L"markType");
  LPCWSTR comment = nullptr;
  // Unlike the names and texts tested by pointer alone, an empty comment is left out here.
  if (item4 && SUCCEEDED(item4->GetMarkComment(&comment)) && comment && *comment) {
    context_.Attribute(L"markComment", comment);
  }
  // Opened without regard to the path, in contrast to movieFile, so a mark's time, format, size
  // and login are kept even when it has no file.
  out_.WriteStartElement(L"markFile");
  context_.TimeAttribute(item, &IHdpMarkItem::GetTime, L"time");
  context_.TimeAttribute(item5.Get(), &IHdpMarkItem5::GetTimeUTC, L"timeUTC");
  context_.TextAttribute(item, &IHdpMarkItem::GetFormat, L"format");
  SIZE size{};
  if (SUCCEEDED(item->GetSize(&size))) {
    context_.Attribute(L"width", FormatContentInt(size.cx));
    context_.Attribute(L"height", FormatContentInt(size.cy));
  }
  context_.TextAttribute(item, &IHdpMarkItem::GetQuality, L"quality");
  context_.TextAttribute(item2.Get(), &IHdpMarkItem2::GetStereoImageType, L"stereoImageType");
  if (item3) {
    LPCWSTR userName = nullptr;
    LPCWSTR password = nullptr;
    // Fixed texts, always there.
    (void)item3->GetUserName(&userName);
    (void)item3->GetPassword(&password);
    context_.Credentials(userName, password);
  }
  LPCWSTR path = nullptr;
  // Without a path the element closes with its attributes and no text.
  if (SUCCEEDED(item->GetMarkFile(&path)) && path) out_.WriteString(path);
  out_.WriteEndElement();
  List<IHdpLinkedMovie>(
      L"linkedMovieList", item->GetLinkedMovieCount(),
      [&](LONG index, IHdpLinkedMovie** link) { return item->GetLinkedMovie(index, link); },
      [&](IHdpLinkedMovie* link) { WriteLinkedMovie(link); });
  context_.RemarkList(item, nullptr);
  out_.WriteEndElement();
}

// Writes one link entirely as attributes, the counterpart of ReadLinkedMovie.
void CContentFileWriter::WriteLinkedMovie(IHdpLinkedMovie* link) {
  const ComPtr<IHdpLinkedMovie2> link2 = platform::QueryAs<IHdpLinkedMovie2>(link);
  out_.WriteStartElement(L"linkedMovie");
  LONG id = 0;
  LONG index = -1;
  if (SUCCEEDED(link->GetIdAndIndex(&id, &index))) {
    context_.Attribute(L"id", FormatContentUint(id));
    // An index of -1 means none and is not written; the reader starts from the same value, so a
    // link with id 5 and no index comes back as 5 and -1.
    if (index != -1) context_.Attribute(L"index", FormatContentUint(index));
  }
  context_.UintAttribute(link, &IHdpLinkedMovie::GetTimeOffset, L"timeOffset");
  context_.UintAttribute(link, &IHdpLinkedMovie::GetFrameOffset, L"frameOffset");
  context_.UintAttribute(link2.Get(), &IHdpLinkedMovie2::GetSectionTimeOffset, L"sectionTimeOffset");
  // The attribute name must match the spelling that ReadLinkedMovie compares with, letter for
  // letter.
  context_.UintAttribute(link2.Get(), &IHdpLinkedMovie2::GetSectionFrameOffset, L"sectionnFrameOffset");
  LONG status = 0;
  // Only 1 and 2 have a word in the file. Any other status writes nothing, and on reading the link
  // then keeps its initial one.
  if (link2 && SUCCEEDED(link2->GetLinkedMovieStatus(&status)) && (status == 1 || status == 2)) {
    context_.Attribute(L"linkedMovieStatus", status == 1 ? L"ACTIVE" : L"INACTIVE");
  }
  context_.UintAttribute(link2.Get(), &IHdpLinkedMovie2::GetSectionIndex, L"sectionIndex");
  out_.WriteEndElement();
}
