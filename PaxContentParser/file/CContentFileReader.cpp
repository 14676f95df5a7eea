/*
 * Fills a document from a content description in one forward pass over the XML, choosing what to
 * do by element name. Read picks out the top-level parts, and for each list ReadList gets
 * callbacks that create an object, fill it and add it to its parent; the fill callback repeats the
 * scheme one level down, from channel to movie or mark and on to their items. All methods move the
 * same reader in context_, so each takes the attributes of a start tag before going on to its
 * children. Nothing but the root is read until versionRead_ is set.
 */
#include "PaxContentParser/file/CContentFileReader.h"

#include "PaxContentParser/file/CAdditionalInfoReader.h"
#include "PaxContentParser/file/ContentValueText.h"

using platform::ComPtr;

namespace {

// Sets a number property when the text reads as one.
template <typename Object>
void SetNumber(Object* object, HRESULT (Object::*set)(LONG), const std::wstring& text) {
  // The object may be null, because callers pass the result of an interface query directly; the
  // property is then dropped, as it is when the text does not parse. The setter's own result is
  // not looked at, unlike that of the text setters, which goes to context_.Note.
  if (const auto value = ParseContentNumber(text); value && object) (object->*set)(*value);
}

template <typename Object>
void SetTime(Object* object, HRESULT (Object::*set)(const SYSTEMTIME*), const std::wstring& text) {
  // Follows the same rules as SetNumber. The setter receives the address of a local value, which
  // is valid only during the call.
  if (const auto value = ParseContentTime(text); value && object) (object->*set)(&*value);
}

// Fills the text callback of ReadContent for elements whose children hold no text to keep, as in
// ReadMark.
void IgnoreText(const std::wstring&, const std::wstring&) {}

}  // namespace

CContentFileReader::CContentFileReader(CContentReadContext& context, IPaxContentParser* document)
    : context_(context), document_(document) {}

// Returns false when the root gave no usable version, and in that case none of the other parts has
// been read either. The methods called from the loop advance the same reader, so the next turn
// continues from where they stopped.
bool CContentFileReader::Read() {
  platform::xml::XmlNodeType type{};
  while (context_.Next(type)) {
    if (type != platform::xml::XmlNodeType::Element) continue;
    const std::wstring name = context_.Name();
    // Tested ahead of the version gate, since reading the root is what opens it.
    if (SameName(name, L"haldenContent")) {
      ReadRoot();
    } else if (!versionRead_) {
      // Parts met before the version are passed over for good, as the reader does not go back for
      // them.
      continue;
    } else if (SameName(name, L"content")) {
      ReadContent();
    } else if (SameName(name, L"channelList")) {
      context_.ReadList<IHdpChannel>(
          L"channelList", L"channel", [&](IHdpChannel** out) { return document_->CreateChannel(out); },
          [&](IHdpChannel* channel) { return ReadChannel(channel); },
          [&](IHdpChannel* channel) { return document_->AddChannel(channel); });
    } else if (SameName(name, L"additionalInfo")) {
      // Works on the same context and so takes over at the current start tag.
      CAdditionalInfoReader(context_, document_).Read();
    }
  }
  return versionRead_;
}

void CContentFileReader::ReadRoot() {
  const ComPtr<IPaxContentParser2> document = platform::QueryAs<IPaxContentParser2>(document_);
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (!SameName(name, L"version")) return;
    // Needs both a number that parses and a document with IPaxContentParser2. Without that
    // interface versionRead_ stays false even for a good version, and Read returns false. A
    // version of 3 calls SetVersion(3) and opens the gate; a text that is no number leaves it
    // shut.
    if (const auto version = ParseContentNumber(value); version && document) {
      document->SetVersion(*version);
      versionRead_ = true;
    }
  });
}

void CContentFileReader::ReadContent() {
  ComPtr<IHdpContent> content;
  // The content object comes from the document and is filled in place, so there is no create or
  // add step as there is for list entries.
  if (FAILED(document_->GetContent(content.ReleaseAndGetAddressOf()))) return;
  const ComPtr<IHdpContent2> content2 = platform::QueryAs<IHdpContent2>(content.Get());
  // Asked while the reader stands on the start tag, before the attribute walk. A self-closed
  // element has no body and no end tag, so the method must stop after the attributes.
  const bool empty = context_.IsEmptyElement();
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"id")) {
      SetNumber(content.Get(), &IHdpContent::SetId, value);
    } else if (SameName(name, L"name")) {
      context_.Note(content->SetName(value.c_str()));
    } else if (SameName(name, L"startTime")) {
      SetTime(content.Get(), &IHdpContent::SetStartTime, value);
    } else if (SameName(name, L"endTime")) {
      SetTime(content.Get(), &IHdpContent::SetEndTime, value);
    } else if (SameName(name, L"startTimeUTC")) {
      // content2 is null when the content lacks the later interface; SetTime checks for that, so
      // no test is needed here.
      SetTime(content2.Get(), &IHdpContent2::SetStartTimeUTC, value);
    } else if (SameName(name, L"endTimeUTC")) {
      SetTime(content2.Get(), &IHdpContent2::SetEndTimeUTC, value);
    }
  });
  if (empty) return;
  // The first callback sees the start tag of a child, the second the text together with the name
  // of the element holding it. Children described by attributes or by their own children therefore
  // belong in the first, and plain text values such as thumbnailFile in the second.
  context_.ReadContent(
      L"content",
      [&](const std::wstring& element) {
        if (SameName(element, L"unit")) {
          context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
            if (SameName(name, L"name")) context_.Note(content->SetUnitName(value.c_str()));
          });
        } else if (SameName(element, L"creator")) {
          // The reader now stands on the creator tag, so name and version here are the creator's
          // and not those of the content or the root.
          context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
            if (SameName(name, L"name")) {
              context_.Note(content->SetCreatorName(value.c_str()));
            } else if (SameName(name, L"version")) {
              context_.Note(content->SetCreatorVersion(value.c_str()));
            }
          });
        } else if (SameName(element, L"updateInfoList")) {
          context_.ReadList<IHdpUpdateInfo>(
              L"updateInfoList", L"updateInfo", [&](IHdpUpdateInfo** out) { return content->CreateUpdateInfo(out); },
              [&](IHdpUpdateInfo* info) { return ReadUpdateInfo(info); },
              [&](IHdpUpdateInfo* info) { return content->AddUpdateInfo(info); });
        }
      },
      [&](const std::wstring& element, const std::wstring& text) {
        if (SameName(element, L"thumbnailFile")) context_.Note(content->SetThumbnailFile(text.c_str()));
      });
}

// Serves as the fill callback for one updateInfo entry: its times are attributes, the modifier is
// a child with attributes, and the note is a child with text.
HRESULT CContentFileReader::ReadUpdateInfo(IHdpUpdateInfo* info) {
  const ComPtr<IHdpUpdateInfo2> info2 = platform::QueryAs<IHdpUpdateInfo2>(info);
  const bool empty = context_.IsEmptyElement();
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"time")) {
      SetTime(info, &IHdpUpdateInfo::SetTime, value);
    } else if (SameName(name, L"timeUTC")) {
      SetTime(info2.Get(), &IHdpUpdateInfo2::SetTimeUTC, value);
    }
  });
  // S_FALSE is a success code, so FAILED does not hold for it.
  if (empty) return S_FALSE;
  context_.ReadContent(
      L"updateInfo",
      [&](const std::wstring& element) {
        if (!SameName(element, L"modifier")) return;
        context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
          if (SameName(name, L"name")) {
            context_.Note(info->SetModifierName(value.c_str()));
          } else if (SameName(name, L"version")) {
            context_.Note(info->SetModifierVersion(value.c_str()));
          }
        });
      },
      [&](const std::wstring& element, const std::wstring& text) {
        // Only the text of note is kept; text found in other children is ignored.
        if (SameName(element, L"note")) context_.Note(info->SetNote(text.c_str()));
      });
  return S_FALSE;
}

// Handles the login attributes shared by channels, movie files and mark files, and leaves the
// remaining ones to the caller's function. Password and salt are only collected during the walk,
// because attributes may come in any order and deciphering needs both. With null credentials the
// three login attributes are still taken out and never reach other.
template <typename Credentials, typename Other>
void CContentFileReader::ReadAttributesWithCredentials(Credentials* credentials, Other&& other) {
  std::wstring password;
  std::wstring salt;
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"username")) {
      if (credentials) context_.Note(credentials->SetUserName(value.c_str()));
    } else if (SameName(name, L"password")) {
      password = value;
    } else if (SameName(name, L"passwordSalt")) {
      salt = value;
    } else {
      other(name, value);
    }
  });
  // A missing password and an empty one are treated alike: SetPassword is not called and the
  // object keeps what it had.
  if (password.empty() || !credentials) return;
  const ComPtr<IContentCipher> cipher = context_.ItemPasswordCipher(salt);
  // The deciphered text is a temporary that lives until the end of this statement, long enough for
  // SetPassword but not for a pointer kept afterwards.
  context_.Note(credentials->SetPassword(context_.Decipher(cipher.Get(), password).c_str()));
}

// Fills one channel. Its login belongs to IHdpChannel3 and its main channel number to
// IHdpChannel2; a channel lacking either interface loses just those values and is otherwise read
// in full.
HRESULT CContentFileReader::ReadChannel(IHdpChannel* channel) {
  const ComPtr<IHdpChannel2> channel2 = platform::QueryAs<IHdpChannel2>(channel);
  const ComPtr<IHdpChannel3> channel3 = platform::QueryAs<IHdpChannel3>(channel);
  const bool empty = context_.IsEmptyElement();
  ReadAttributesWithCredentials(channel3.Get(), [&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"id")) {
      SetNumber(channel, &IHdpChannel::SetId, value);
    } else if (SameName(name, L"name")) {
      context_.Note(channel->SetName(value.c_str()));
    } else if (SameName(name, L"mainChannelID")) {
      SetNumber(channel2.Get(), &IHdpChannel2::SetMainChannelID, value);
    }
  });
  if (empty) return S_FALSE;
  // Movies, marks and remarks are each recognised by their list element, so their order inside the
  // channel does not matter.
  context_.ReadContent(
      L"channel",
      [&](const std::wstring& element) {
        if (SameName(element, L"movieList")) {
          context_.ReadList<IHdpMovie>(
              L"movieList", L"movie", [&](IHdpMovie** out) { return channel->CreateMovie(out); },
              [&](IHdpMovie* movie) { return ReadMovie(movie); },
              [&](IHdpMovie* movie) { return channel->AddMovie(movie); });
        } else if (SameName(element, L"markList")) {
          context_.ReadList<IHdpMark>(
              L"markList", L"mark", [&](IHdpMark** out) { return channel->CreateMark(out); },
              [&](IHdpMark* mark) { return ReadMark(mark); }, [&](IHdpMark* mark) { return channel->AddMark(mark); });
        } else if (SameName(element, L"remarkList")) {
          // No cipher is passed for remarks here or on movies, marks and their items, matching the
          // null that CContentFileWriter gives when it writes them.
          context_.ReadRemarkList(channel, nullptr);
        }
      },
      [&](const std::wstring& element, const std::wstring& text) {
        if (SameName(element, L"thumbnailFile")) context_.Note(channel->SetThumbnailFile(text.c_str()));
      });
  return S_FALSE;
}

// Reads the attributes first and then the items, the remarks and the thumbnail, handing each item
// to ReadMovieItem.
HRESULT CContentFileReader::ReadMovie(IHdpMovie* movie) {
  const ComPtr<IHdpMovie2> movie2 = platform::QueryAs<IHdpMovie2>(movie);
  const bool empty = context_.IsEmptyElement();
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"id")) {
      SetNumber(movie, &IHdpMovie::SetId, value);
    } else if (SameName(name, L"multiSaveID")) {
      SetNumber(movie, &IHdpMovie::SetMultiSaveID, value);
    } else if (SameName(name, L"type")) {
      // Needs its own null test, since the call goes straight to the object and not through
      // SetNumber or SetTime.
      if (movie2) context_.Note(movie2->SetType(value.c_str()));
    }
  });
  if (empty) return S_FALSE;
  context_.ReadContent(
      L"movie",
      [&](const std::wstring& element) {
        if (SameName(element, L"movieItemList")) {
          context_.ReadList<IHdpMovieItem>(
              L"movieItemList", L"movieItem", [&](IHdpMovieItem** out) { return movie->CreateMovieItem(out); },
              [&](IHdpMovieItem* item) { return ReadMovieItem(item); },
              [&](IHdpMovieItem* item) { return movie->AddMovieItem(item); });
        } else if (SameName(element, L"remarkList")) {
          context_.ReadRemarkList(movie, nullptr);
        }
      },
      [&](const std::wstring& element, const std::wstring& text) {
        if (SameName(element, L"thumbnailFile")) context_.Note(movie->SetThumbnailFile(text.c_str()));
      });
  return S_FALSE;
}

// The index is the item's sole attribute; the times, format, length and login are attributes of
// its movieFile child.
HRESULT CContentFileReader::ReadMovieItem(IHdpMovieItem* item) {
  const bool empty = context_.IsEmptyElement();
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"index")) SetNumber(item, &IHdpMovieItem::SetIndex, value);
  });
  if (empty) return S_FALSE;
  // Remains S_FALSE unless a video or audio element is met. Each of the two replaces it, so with
  // both present the one that comes later in the file decides the code returned.
  HRESULT result = S_FALSE;
  context_.ReadContent(
      L"movieItem",
      [&](const std::wstring& element) {
        if (SameName(element, L"movieFile")) {
          // movieFile is handled twice: its attributes here, at the start tag, and its path in the
          // text callback below.
          ReadMovieFileAttributes(item);
        } else if (SameName(element, L"sectionList")) {
          const ComPtr<IHdpMovieItem3> item3 = platform::QueryAs<IHdpMovieItem3>(item);
          // Leaves the callback only, not ReadMovieItem, so the item's other children can still be
          // read.
          if (!item3) return;
          context_.ReadList<IHdpMovieFileSection>(
              L"sectionList", L"section", [&](IHdpMovieFileSection** out) { return item3->CreateSection(out); },
              [&](IHdpMovieFileSection* section) { return ReadSection(section); },
              [&](IHdpMovieFileSection* section) { return item3->AddSection(section); });
        } else if (SameName(element, L"video")) {
          result = ReadVideo(item);
        } else if (SameName(element, L"audio")) {
          result = ReadAudio(item);
        } else if (SameName(element, L"remarkList")) {
          context_.ReadRemarkList(item, nullptr);
        }
      },
      [&](const std::wstring& element, const std::wstring& text) {
        if (SameName(element, L"movieFile")) {
          context_.Note(item->SetMovieFile(text.c_str()));
        } else if (SameName(element, L"thumbnailFile")) {
          context_.Note(item->SetThumbnailFile(text.c_str()));
        }
      });
  return result;
}

// Runs while the reader is on the movieFile tag. The login goes to IHdpMovieItem2 and the UTC time
// to IHdpMovieItem4; either is dropped when the item lacks that interface, while the remaining
// values go to the item itself.
void CContentFileReader::ReadMovieFileAttributes(IHdpMovieItem* item) {
  const ComPtr<IHdpMovieItem2> item2 = platform::QueryAs<IHdpMovieItem2>(item);
  const ComPtr<IHdpMovieItem4> item4 = platform::QueryAs<IHdpMovieItem4>(item);
  ReadAttributesWithCredentials(item2.Get(), [&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"time")) {
      SetTime(item, &IHdpMovieItem::SetTime, value);
    } else if (SameName(name, L"timeUTC")) {
      SetTime(item4.Get(), &IHdpMovieItem4::SetTimeUTC, value);
    } else if (SameName(name, L"format")) {
      context_.Note(item->SetFormat(value.c_str()));
    } else if (SameName(name, L"duration")) {
      SetNumber(item, &IHdpMovieItem::SetDuration, value);
    } else if (SameName(name, L"frameCount")) {
      SetNumber(item, &IHdpMovieItem::SetFrameCount, value);
    }
  });
}

// Creates the video and attaches it before looking at any attribute, so the item has a video even
// if none of the values parses. A failed creation returns at once and leaves the item without one.
HRESULT CContentFileReader::ReadVideo(IHdpMovieItem* item) {
  ComPtr<IHdpVideo> video;
  const HRESULT hr = item->CreateVideo(video.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  item->SetVideo(video.Get());
  const ComPtr<IHdpVideo2> video2 = platform::QueryAs<IHdpVideo2>(video.Get());
  // Width and height arrive as separate attributes in any order but are set by one call, so they
  // are held until the walk is over.
  std::optional<LONG> width;
  std::optional<LONG> height;
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"format")) {
      context_.Note(video->SetFormat(value.c_str()));
    } else if (SameName(name, L"frameRate")) {
      // A rate that is not finite is left out, as a value that does not read.
      if (const auto rate = ParseContentReal(value)) (void)video->SetFrameRate(*rate);
    } else if (SameName(name, L"bitRate")) {
      SetNumber(video.Get(), &IHdpVideo::SetBitRate, value);
    } else if (SameName(name, L"width")) {
      width = ParseContentNumber(value);
    } else if (SameName(name, L"height")) {
      height = ParseContentNumber(value);
    } else if (SameName(name, L"aspectRatio")) {
      if (const auto ratio = ParseContentPair(value)) video->SetAspectRatio(*ratio);
    } else if (SameName(name, L"scanMode")) {
      context_.Note(video->SetScanMode(value.c_str()));
    } else if (SameName(name, L"stereoscopics")) {
      if (video2) context_.Note(video2->SetStereoscopics(value.c_str()));
    }
  });
  // Half a size is not stored: a width of 1920 without a readable height leaves the size unset.
  if (width && height) video->SetSize(SIZE{*width, *height});
  return hr;
}

// Works like ReadVideo, attaching the new object first and filling it afterwards; its values are
// independent of each other, so none has to wait for another.
HRESULT CContentFileReader::ReadAudio(IHdpMovieItem* item) {
  ComPtr<IHdpAudio> audio;
  const HRESULT hr = item->CreateAudio(audio.ReleaseAndGetAddressOf());
  if (FAILED(hr)) return hr;
  item->SetAudio(audio.Get());
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"format")) {
      context_.Note(audio->SetFormat(value.c_str()));
    } else if (SameName(name, L"bitRate")) {
      SetNumber(audio.Get(), &IHdpAudio::SetBitRate, value);
    } else if (SameName(name, L"channelNum")) {
      SetNumber(audio.Get(), &IHdpAudio::SetChannelNum, value);
    } else if (SameName(name, L"samplingBit")) {
      SetNumber(audio.Get(), &IHdpAudio::SetSamplingBit, value);
    } else if (SameName(name, L"samplingRate")) {
      SetNumber(audio.Get(), &IHdpAudio::SetSamplingRate, value);
    }
  });
  return hr;
}

// Fills one section from its attributes alone; no body is read.
HRESULT CContentFileReader::ReadSection(IHdpMovieFileSection* section) {
  const ComPtr<IHdpMovieFileSection2> section2 = platform::QueryAs<IHdpMovieFileSection2>(section);
  std::optional<LONG> inTime, outTime, inFrame, outFrame;
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"index")) {
      SetNumber(section, &IHdpMovieFileSection::SetIndex, value);
    } else if (SameName(name, L"time")) {
      SetTime(section, &IHdpMovieFileSection::SetTime, value);
    } else if (SameName(name, L"timeUTC")) {
      SetTime(section2.Get(), &IHdpMovieFileSection2::SetTimeUTC, value);
    } else if (SameName(name, L"inTime")) {
      inTime = ParseContentNumber(value);
    } else if (SameName(name, L"outTime")) {
      outTime = ParseContentNumber(value);
    } else if (SameName(name, L"inFrame")) {
      inFrame = ParseContentNumber(value);
    } else if (SameName(name, L"outFrame")) {
      outFrame = ParseContentNumber(value);
    }
  });
  // The two pairs are judged separately, and each is stored only when complete. With inTime 0,
  // outTime 500 and inFrame 10 but no outFrame, the times are set and the frames are not.
  if (inTime && outTime) section->SetInOutTime(*inTime, *outTime);
  if (inFrame && outFrame) section->SetInOutFrame(*inFrame, *outFrame);
  return S_OK;
}

// Fills one mark in the same way as ReadMovie does a movie, except that the type is part of the
// base interface and there is no thumbnail.
HRESULT CContentFileReader::ReadMark(IHdpMark* mark) {
  const bool empty = context_.IsEmptyElement();
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"id")) {
      SetNumber(mark, &IHdpMark::SetId, value);
    } else if (SameName(name, L"multiSaveID")) {
      SetNumber(mark, &IHdpMark::SetMultiSaveID, value);
    } else if (SameName(name, L"type")) {
      context_.Note(mark->SetType(value.c_str()));
    }
  });
  if (empty) return S_FALSE;
  context_.ReadContent(
      L"mark",
      [&](const std::wstring& element) {
        if (SameName(element, L"markItemList")) {
          context_.ReadList<IHdpMarkItem>(
              L"markItemList", L"markItem", [&](IHdpMarkItem** out) { return mark->CreateMarkItem(out); },
              [&](IHdpMarkItem* item) { return ReadMarkItem(item); },
              [&](IHdpMarkItem* item) { return mark->AddMarkItem(item); });
        } else if (SameName(element, L"remarkList")) {
          context_.ReadRemarkList(mark, nullptr);
        }
      },
      IgnoreText);
  return S_FALSE;
}

HRESULT CContentFileReader::ReadMarkItem(IHdpMarkItem* item) {
  const ComPtr<IHdpMarkItem4> item4 = platform::QueryAs<IHdpMarkItem4>(item);
  const bool empty = context_.IsEmptyElement();
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"index")) {
      SetNumber(item, &IHdpMarkItem::SetIndex, value);
    } else if (SameName(name, L"markType")) {
      // SetMarkType takes the number by address, so SetNumber does not fit; the pointer refers to
      // a value that ends with this statement.
      if (const auto type = ParseContentNumber(value); type && item4) item4->SetMarkType(&*type);
    } else if (SameName(name, L"markComment")) {
      if (item4) context_.Note(item4->SetMarkComment(value.c_str()));
    }
  });
  if (empty) return S_FALSE;
  context_.ReadContent(
      L"markItem",
      [&](const std::wstring& element) {
        if (SameName(element, L"markFile")) {
          // As with movieFile, the attributes are taken at the start tag and the path comes later
          // through the text callback.
          ReadMarkFileAttributes(item);
        } else if (SameName(element, L"linkedMovieList")) {
          context_.ReadList<IHdpLinkedMovie>(
              L"linkedMovieList", L"linkedMovie", [&](IHdpLinkedMovie** out) { return item->CreateLinkedMovie(out); },
              [&](IHdpLinkedMovie* link) { return ReadLinkedMovie(link); },
              [&](IHdpLinkedMovie* link) { return item->AddLinkedMovie(link); });
        } else if (SameName(element, L"remarkList")) {
          context_.ReadRemarkList(item, nullptr);
        }
      },
      [&](const std::wstring& element, const std::wstring& text) {
        if (SameName(element, L"markFile")) context_.Note(item->SetMarkFile(text.c_str()));
      });
  return S_FALSE;
}

// Spreads the attributes of markFile over the item's interfaces: the login to IHdpMarkItem3, the
// stereo type to IHdpMarkItem2, the UTC time to IHdpMarkItem5 and the rest to the item.
void CContentFileReader::ReadMarkFileAttributes(IHdpMarkItem* item) {
  const ComPtr<IHdpMarkItem2> item2 = platform::QueryAs<IHdpMarkItem2>(item);
  const ComPtr<IHdpMarkItem3> item3 = platform::QueryAs<IHdpMarkItem3>(item);
  const ComPtr<IHdpMarkItem5> item5 = platform::QueryAs<IHdpMarkItem5>(item);
  std::optional<LONG> width;
  std::optional<LONG> height;
  ReadAttributesWithCredentials(item3.Get(), [&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"time")) {
      SetTime(item, &IHdpMarkItem::SetTime, value);
    } else if (SameName(name, L"timeUTC")) {
      SetTime(item5.Get(), &IHdpMarkItem5::SetTimeUTC, value);
    } else if (SameName(name, L"format")) {
      context_.Note(item->SetFormat(value.c_str()));
    } else if (SameName(name, L"width")) {
      width = ParseContentNumber(value);
    } else if (SameName(name, L"height")) {
      height = ParseContentNumber(value);
    } else if (SameName(name, L"quality")) {
      context_.Note(item->SetQuality(value.c_str()));
    } else if (SameName(name, L"stereoImageType")) {
      if (item2) context_.Note(item2->SetStereoImageType(value.c_str()));
    }
  });
  // Stored only if both numbers were read, by the same rule as the video size.
  if (width && height) item->SetSize(SIZE{*width, *height});
}

// Fills one link from its attributes. The id and index are gathered first and set together at the
// end; the offsets are set as they are met.
HRESULT CContentFileReader::ReadLinkedMovie(IHdpLinkedMovie* link) {
  const ComPtr<IHdpLinkedMovie2> link2 = platform::QueryAs<IHdpLinkedMovie2>(link);
  std::optional<LONG> id;
  // Minus one means that the link has no index, and WriteLinkedMovie omits the attribute for that
  // value.
  LONG index = -1;
  context_.ForEachAttribute([&](const std::wstring& name, const std::wstring& value) {
    if (SameName(name, L"id")) {
      id = ParseContentNumber(value);
    } else if (SameName(name, L"index")) {
      // An index that does not parse counts as no index, while the id is kept.
      index = ParseContentNumber(value).value_or(-1);
    } else if (SameName(name, L"timeOffset")) {
      SetNumber(link, &IHdpLinkedMovie::SetTimeOffset, value);
    } else if (SameName(name, L"frameOffset")) {
      SetNumber(link, &IHdpLinkedMovie::SetFrameOffset, value);
    } else if (SameName(name, L"sectionTimeOffset")) {
      SetNumber(link2.Get(), &IHdpLinkedMovie2::SetSectionTimeOffset, value);
    } else if (SameName(name, L"sectionnFrameOffset")) {
      // WriteLinkedMovie uses the same spelling of the attribute, double n included, so the two
      // have to change together or the value is lost between writing and reading.
      SetNumber(link2.Get(), &IHdpLinkedMovie2::SetSectionFrameOffset, value);
    } else if (SameName(name, L"sectionIndex")) {
      SetNumber(link2.Get(), &IHdpLinkedMovie2::SetSectionIndex, value);
    } else if (SameName(name, L"linkedMovieStatus") && link2) {
      // ACTIVE is stored as 1 and INACTIVE as 2, the reverse of the mapping in WriteLinkedMovie.
      // Any other text leaves the status as it was.
      if (SameName(value, L"ACTIVE")) {
        link2->SetLinkedMovieStatus(1);
      } else if (SameName(value, L"INACTIVE")) {
        link2->SetLinkedMovieStatus(2);
      }
    }
  });
  // An id of 5 alone gives the pair 5 and -1; an index without a readable id sets nothing.
  if (id) link->SetIdAndIndex(*id, index);
  return S_FALSE;
}
