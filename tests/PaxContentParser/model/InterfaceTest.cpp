// Interfaces, remark lists reached by QueryInterface, sub-object slots and
// lifetimes across the model.

#include <functional>
#include <string>
#include <vector>

#include "ModelTree.h"

namespace {

using ModelInterfaces = ModelTreeTest;

// One model object seen through its interfaces, with the types erased so that a single loop can
// check all kinds.
struct Faces {
  std::string name;
  ComPtr<IUnknown> primary;
  std::vector<ComPtr<IUnknown>> versions;  // every interface, the primary's first
  bool hasRemarks;
};

// The pointers are converted by upcast and not by QueryInterface. Each entry thus stays the
// IUnknown base of its own interface, whose address may differ from the primary's; querying here
// would already collapse them to one pointer and leave the test nothing to prove. With no further
// versions, as for audio, the list holds just the primary.
template <typename Primary, typename... Versions>
Faces FacesOf(std::string name, const ComPtr<Primary>& primary, bool hasRemarks, const ComPtr<Versions>&... versions) {
  return {std::move(name),
          ComPtr<IUnknown>(primary.Get()),
          {ComPtr<IUnknown>(primary.Get()), ComPtr<IUnknown>(versions.Get())...},
          hasRemarks};
}

TEST_F(ModelInterfaces, EveryVersionLeadsBackToThePrimaryAndOnlyHoldersHaveRemarks) {
  ModelTree& t = *tree_;
  const std::vector<Faces> objects = {
      FacesOf("content", t.content, false, t.content2),
      FacesOf("update info", t.update, false, t.update2),
      FacesOf("channel", t.channel, true, t.channel2, t.channel3),
      FacesOf("movie", t.movie, true, t.movie2),
      FacesOf("movie item", t.item, true, t.item2, t.item3, t.item4),
      FacesOf("section", t.section, false, t.section2),
      FacesOf("video", t.video, false, t.video2),
      FacesOf("audio", t.audio, false),
      FacesOf("mark", t.mark, true),
      FacesOf("mark item", t.markItem, true, t.markItem2, t.markItem3, t.markItem4, t.markItem5),
      FacesOf("linked movie", t.link, false, t.link2),
      FacesOf("additional information", t.additional, false, t.additional2, t.additional3),
      FacesOf("common information", t.common, false, t.common2),
      FacesOf("comment", t.comment, false, t.comment2),
      FacesOf("medical information", t.medical, true),
      FacesOf("DICOM information", t.dicom, false),
      FacesOf("scheduled step", t.step, false),
  };
  for (const auto& object : objects) {
    SCOPED_TRACE(object.name);
    for (const auto& face : object.versions) {
      ComPtr<IUnknown> unknown;
      // Here the query is the thing tested: from whichever interface it starts, it has to arrive
      // at the primary's pointer.
      ASSERT_EQ(face.As(unknown), S_OK);
      EXPECT_EQ(unknown, object.primary);
    }
    ComPtr<IHdpCommonRemark> remarks;
    ComPtr<IHdpCommonRemark> again;
    // An object without remarks has to refuse the interface and leave the pointer null; the
    // remaining checks need a list and are skipped.
    if (!object.hasRemarks) {
      EXPECT_EQ(object.primary.As(remarks), E_NOINTERFACE);
      EXPECT_EQ(remarks, nullptr);
      continue;
    }
    ASSERT_EQ(object.primary.As(remarks), S_OK);
    // Asks again through the last interface in the row, so a version that made a list of its own
    // would be caught. For a row with one interface this repeats the same query.
    ASSERT_EQ(object.versions.back().As(again), S_OK);
    EXPECT_EQ(remarks, again) << "one remark list per holder";
    // The remark list has its own identity. Its IUnknown is itself and not the holder, so a
    // holder's QueryInterface for remarks leads to another object and cannot be reversed.
    ComPtr<IUnknown> listUnknown;
    ASSERT_EQ(remarks.As(listUnknown), S_OK);
    EXPECT_EQ(listUnknown.Get(), static_cast<IUnknown*>(remarks.Get())) << "the list is an object of its own";
    EXPECT_NE(listUnknown, object.primary);
    void* back = nullptr;
    // These six interfaces match the rows marked true in the table above; a new kind of holder
    // belongs in both places.
    for (const IID* holder :
         {&IID_IHdpChannel, &IID_IHdpMovie, &IID_IHdpMovieItem, &IID_IHdpMark, &IID_IHdpMarkItem, &IID_IHdpMedicalInfo})
      EXPECT_EQ(remarks->QueryInterface(*holder, &back), E_NOINTERFACE);
    EXPECT_EQ(back, nullptr) << "no way back from the list to its holder";
  }
}

// Each slot of a movie item or of the additional information.
struct Slot {
  // The operations on one sub-object slot, with the child passed as IUnknown so that slots of
  // different types fit in one table.
  std::string name;
  std::function<HRESULT(ComPtr<IUnknown>&)> create;
  std::function<HRESULT(IUnknown*)> set;
  std::function<HRESULT(ComPtr<IUnknown>&)> get;
  std::function<HRESULT()> remove;  // empty where only Set(null) empties
};

// Deduces the owner and child types from the member pointers. The functions keep a plain pointer
// to the owner, so a Slot must not outlive the object that the caller holds.
template <typename Owner, typename Child>
Slot MakeSlot(std::string name, const ComPtr<Owner>& owner, HRESULT (Owner::*create)(Child**),
              HRESULT (Owner::*set)(Child*), HRESULT (Owner::*get)(Child**)) {
  Owner* o = owner.Get();
  return {std::move(name),
          [o, create](ComPtr<IUnknown>& out) {
            Child* child = nullptr;
            const HRESULT hr = (o->*create)(&child);
            // The returned pointer already carries a reference for the caller. Adopt takes it over
            // without adding another, which would leak the object. If the call fails and child
            // stays null, out becomes empty as well.
            out = ComPtr<IUnknown>::Adopt(child);
            return hr;
          },
          [o, set](IUnknown* child) { return (o->*set)(static_cast<Child*>(child)); },
          [o, get](ComPtr<IUnknown>& out) {
            Child* child = nullptr;
            const HRESULT hr = (o->*get)(&child);
            out = ComPtr<IUnknown>::Adopt(child);
            return hr;
          },
          {}};
}

// Adds a remove function to the slot built by the shorter overload; without it the function stays
// empty and the test uses Set(null) instead.
template <typename Owner, typename Child>
Slot MakeSlot(std::string name, const ComPtr<Owner>& owner, HRESULT (Owner::*create)(Child**),
              HRESULT (Owner::*set)(Child*), HRESULT (Owner::*get)(Child**), HRESULT (Owner::*remove)()) {
  Slot slot = MakeSlot(std::move(name), owner, create, set, get);
  slot.remove = [o = owner.Get(), remove] { return (o->*remove)(); };
  return slot;
}

TEST_F(ModelInterfaces, SubObjectSlotsHoldWhatIsSetAndLetItLiveOnWhenEmptied) {
  ModelTree& t = *tree_;
  const std::vector<Slot> slots = {
      MakeSlot("video", t.item, &IHdpMovieItem::CreateVideo, &IHdpMovieItem::SetVideo, &IHdpMovieItem::GetVideo),
      MakeSlot("audio", t.item, &IHdpMovieItem::CreateAudio, &IHdpMovieItem::SetAudio, &IHdpMovieItem::GetAudio,
               &IHdpMovieItem::RemoveAudio),
      MakeSlot("common information", t.additional, &IHdpAdditionalInfo::CreateCommonInfo,
               &IHdpAdditionalInfo::SetCommonInfo, &IHdpAdditionalInfo::GetCommonInfo,
               &IHdpAdditionalInfo::RemoveCommonInfo),
      MakeSlot("medical information", t.additional, &IHdpAdditionalInfo::CreateMedicalInfo,
               &IHdpAdditionalInfo::SetMedicalInfo, &IHdpAdditionalInfo::GetMedicalInfo,
               &IHdpAdditionalInfo::RemoveMedicalInfo),
      MakeSlot("DICOM information", t.additional3, &IHdpAdditionalInfo3::CreateDicomInfo,
               &IHdpAdditionalInfo3::SetDicomInfo, &IHdpAdditionalInfo3::GetDicomInfo,
               &IHdpAdditionalInfo3::RemoveDicomInfo),
  };
  for (const auto& slot : slots) {
    SCOPED_TRACE(slot.name);
    ComPtr<IUnknown> held;
    // The tree may have created such an object, but its slot has to be empty at the start, or the
    // absent check would fail before anything was set.
    EXPECT_EQ(slot.get(held), HDP_E_ABSENT);
    ComPtr<IUnknown> first;
    ComPtr<IUnknown> second;
    ASSERT_EQ(slot.create(first), S_OK);
    ASSERT_EQ(slot.create(second), S_OK);
    EXPECT_EQ(slot.get(held), HDP_E_ABSENT) << "Create only makes a detached object";

    ASSERT_EQ(slot.set(first.Get()), S_OK);
    ASSERT_EQ(slot.set(first.Get()), S_OK) << "setting the held object again changes nothing";
    ASSERT_EQ(slot.get(held), S_OK);
    EXPECT_EQ(held, first);
    // Set replaces a held object directly; the slot need not be emptied first.
    ASSERT_EQ(slot.set(second.Get()), S_OK);
    ASSERT_EQ(slot.get(held), S_OK);
    EXPECT_EQ(held, second);

    // Video has no Remove method, so its slot is emptied by setting null; the other four go
    // through their Remove.
    ASSERT_EQ(slot.remove ? slot.remove() : slot.set(nullptr), S_OK);
    EXPECT_EQ(slot.get(held), HDP_E_ABSENT);
    // Calls into the object through the test's own reference, which has to keep it valid after the
    // slot gave up its share.
    ComPtr<IUnknown> stillAlive;
    EXPECT_EQ(second.As(stillAlive), S_OK) << "the emptied slot's object lives on while held";
  }
}

// A child must work without its owner. The block ends with the item removed from its movie and the
// local references to both dropped, so the section and the video are left to the two pointers
// declared outside.
TEST_F(ModelInterfaces, ChildrenOutliveTheirOwnersWhileHeld) {
  ComPtr<IHdpMovieFileSection> section;
  ComPtr<IHdpVideo> video;
  {
    ComPtr<IHdpMovie> movie;
    ComPtr<IHdpMovieItem> item;
    ASSERT_EQ(tree_->channel->CreateMovie(movie.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(movie->CreateMovieItem(item.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(movie->AddMovieItem(item.Get()), S_OK);
    auto item3 = Query<IHdpMovieItem3>(item);
    ASSERT_EQ(item3->CreateSection(section.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(item3->AddSection(section.Get()), S_OK);
    ASSERT_EQ(item->CreateVideo(video.ReleaseAndGetAddressOf()), S_OK);
    ASSERT_EQ(item->SetVideo(video.Get()), S_OK);
    ASSERT_EQ(movie->RemoveMovieItem(item.Get()), S_OK);
  }
  // Releases the rest of the model too, so a child that reached back to an owner, a channel or the
  // document would now touch destroyed objects.
  tree_.reset();
  document_ = nullptr;
  ASSERT_EQ(section->SetInOutTime(0, 5000), S_OK);
  LONG in = -1;
  LONG out = -1;
  ASSERT_EQ(section->GetInOutTime(&in, &out), S_OK);
  EXPECT_EQ(in, 0);
  EXPECT_EQ(out, 5000);
  EXPECT_EQ(video->SetScanMode(L"interlace"), S_OK);
}

TEST_F(ModelInterfaces, FindMovieGivesTheFirstMovieWithTheId) {
  ComPtr<IHdpChannel> channel;
  ASSERT_EQ(document_->CreateChannel(channel.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IHdpMovie> found;
  EXPECT_EQ(channel->FindMovie(1, found.ReleaseAndGetAddressOf()), E_INVALIDARG) << "empty list";

  ComPtr<IHdpMovie> first;
  ComPtr<IHdpMovie> second;
  ASSERT_EQ(channel->CreateMovie(first.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(channel->CreateMovie(second.ReleaseAndGetAddressOf()), S_OK);
  // Ids need not be unique. Both movies get 7, and the later one gets it first, so the result
  // below depends on list order and not on the order of SetId calls.
  ASSERT_EQ(second->SetId(7), S_OK);
  ASSERT_EQ(first->SetId(7), S_OK);
  ASSERT_EQ(channel->AddMovie(first.Get()), S_OK);
  ASSERT_EQ(channel->AddMovie(second.Get()), S_OK);
  ASSERT_EQ(channel->FindMovie(7, found.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(found, first);
  // The second movie was number 2 when created, but the search compares current ids, so 2 no
  // longer matches. ReleaseAndGetAddressOf has already dropped the movie found before, and the
  // failed search leaves the pointer null.
  EXPECT_EQ(channel->FindMovie(2, found.ReleaseAndGetAddressOf()), E_INVALIDARG)
      << "the number given at creation is no longer the id";
  EXPECT_EQ(found, nullptr);
}

}  // namespace
