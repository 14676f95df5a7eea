// The list rules of the model, over every list of objects, and the
// numbering of created objects.

#include <functional>
#include <string>
#include <vector>

#include "ModelTree.h"

namespace {

// A list with its entries seen as IUnknown; every entry is the list's own
// interface, so the pointer converts back by a static cast.
struct ObjectList {
  // Names the owner and the Add method in failure messages, as every list runs through the same
  // loops.
  std::string name;
  std::function<LONG()> count;
  std::function<HRESULT(LONG, IUnknown**)> get;
  std::function<HRESULT(IUnknown**)> create;
  std::function<HRESULT(IUnknown*)> add;
  std::function<HRESULT(IUnknown*)> remove;
};

// Turns the five member functions of one list into type-erased calls. The plain owner pointer is
// not counted, so the document and the tree have to stay alive while the ObjectList is in use.
template <typename Owner, typename Item>
ObjectList MakeList(std::string name, const ComPtr<Owner>& owner, LONG (Owner::*count)(),
                    HRESULT (Owner::*get)(LONG, Item**), HRESULT (Owner::*create)(Item**), HRESULT (Owner::*add)(Item*),
                    HRESULT (Owner::*remove)(Item*)) {
  Owner* o = owner.Get();
  return {std::move(name),
          [o, count] { return (o->*count)(); },
          [o, get](LONG index, IUnknown** out) { return (o->*get)(index, reinterpret_cast<Item**>(out)); },
          [o, create](IUnknown** out) { return (o->*create)(reinterpret_cast<Item**>(out)); },
          [o, add](IUnknown* item) { return (o->*add)(static_cast<Item*>(item)); },
          [o, remove](IUnknown* item) { return (o->*remove)(static_cast<Item*>(item)); }};
}

// Builds the trace name from the arguments: t.channel with AddMovie gives "t.channel.AddMovie".
// Naming Owner and Item spares the template from deducing them.
#define LIST(owner, Owner, Item, Count, Get, Create, Add, Remove) \
  MakeList<Owner, Item>(#owner "." #Add, owner, &Owner::Count, &Owner::Get, &Owner::Create, &Owner::Add, &Owner::Remove)

// A new list in the model needs a row here to come under the rules tested below. Rows of one
// owner, such as the movies and marks of the channel, stay separate lists.
std::vector<ObjectList> AllLists(const ComPtr<IPaxContentParser>& document, ModelTree& t) {
  return {
      LIST(document, IPaxContentParser, IHdpChannel, GetChannelCount, GetChannel, CreateChannel, AddChannel,
           RemoveChannel),
      LIST(t.content, IHdpContent, IHdpUpdateInfo, GetUpdateInfoCount, GetUpdateInfo, CreateUpdateInfo, AddUpdateInfo,
           RemoveUpdateInfo),
      LIST(t.channel, IHdpChannel, IHdpMovie, GetMovieCount, GetMovie, CreateMovie, AddMovie, RemoveMovie),
      LIST(t.channel, IHdpChannel, IHdpMark, GetMarkCount, GetMark, CreateMark, AddMark, RemoveMark),
      LIST(t.movie, IHdpMovie, IHdpMovieItem, GetMovieItemCount, GetMovieItem, CreateMovieItem, AddMovieItem,
           RemoveMovieItem),
      LIST(t.item3, IHdpMovieItem3, IHdpMovieFileSection, GetSectionCount, GetSection, CreateSection, AddSection,
           RemoveSection),
      LIST(t.mark, IHdpMark, IHdpMarkItem, GetMarkItemCount, GetMarkItem, CreateMarkItem, AddMarkItem, RemoveMarkItem),
      LIST(t.markItem, IHdpMarkItem, IHdpLinkedMovie, GetLinkedMovieCount, GetLinkedMovie, CreateLinkedMovie,
           AddLinkedMovie, RemoveLinkedMovie),
      LIST(t.common2, IHdpCommonInfo2, IHdpCommentInfo, GetCommentInfoCount, GetCommentInfo, CreateCommentInfo,
           AddCommentInfo, RemoveCommentInfo),
      LIST(t.dicom, IHdpDicomInfo, IHdpDicomScheduledProcedureStepSequence, GetScheduledProcedureStepSequenceCount,
           GetScheduledProcedureStepSequence, CreateScheduledProcedureStepSequence, AddScheduledProcedureStepSequence,
           RemoveScheduledProcedureStepSequence),
  };
}

class ModelLists : public ModelTreeTest {
 protected:
  // The base has to run first, since it provides the tree whose pointers the lists take.
  void SetUp() override {
    ModelTreeTest::SetUp();
    lists_ = AllLists(document_, *tree_);
  }
  // Drops the lists before the base tears down, so no function is left with a pointer to a
  // released owner.
  void TearDown() override {
    lists_.clear();
    ModelTreeTest::TearDown();
  }

  // Uses EXPECT and not ASSERT because a fatal assertion returns without a value, which a function
  // with a result cannot do. After a failed create the caller gets whatever the pointer holds,
  // normally null.
  static ComPtr<IUnknown> Create(const ObjectList& list) {
    ComPtr<IUnknown> object;
    EXPECT_EQ(list.create(object.ReleaseAndGetAddressOf()), S_OK);
    return object;
  }

  std::vector<ObjectList> lists_;
};

TEST_F(ModelLists, CreateAddGetAndRemoveFollowOneConvention) {
  for (const auto& list : lists_) {
    SCOPED_TRACE(list.name);
    // Positions and counts are taken relative to this number, so the test does not need an empty
    // list.
    const LONG before = list.count();
    auto first = Create(list);
    auto second = Create(list);
    EXPECT_EQ(list.count(), before) << "a created object is in no list";

    ASSERT_EQ(list.add(first.Get()), S_OK);
    ASSERT_EQ(list.add(second.Get()), S_OK);
    // The new entries are now first, second, first. Taking out first removes the one at position
    // before and leaves second, first, which tells this rule apart from removing the last match or
    // all matches.
    ASSERT_EQ(list.add(first.Get()), S_OK) << "duplicates are kept";
    ASSERT_EQ(list.count(), before + 3);
    ComPtr<IUnknown> got;
    ASSERT_EQ(list.get(before, got.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(got, first);

    ASSERT_EQ(list.remove(first.Get()), S_OK);
    ASSERT_EQ(list.count(), before + 2);
    ASSERT_EQ(list.get(before, got.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(got, second) << "Remove takes out the first entry and keeps the order";
    ASSERT_EQ(list.get(before + 1, got.ReleaseAndGetAddressOf()), S_OK);
    EXPECT_EQ(got, first);

    // An object that was created but not added, and null, both count as not found: S_FALSE, with
    // the list unchanged.
    auto stranger = Create(list);
    EXPECT_EQ(list.remove(stranger.Get()), S_FALSE);
    EXPECT_EQ(list.remove(nullptr), S_FALSE);
    EXPECT_EQ(list.count(), before + 2);
  }
}

TEST_F(ModelLists, IndexesOutOfRangeAreRefusedAndLeaveTheOutPointer) {
  for (const auto& list : lists_) {
    SCOPED_TRACE(list.name);
    auto object = Create(list);
    ASSERT_EQ(list.add(object.Get()), S_OK);
    // With a single entry in the list these are -1, 1, 2 and the lowest LONG. An index equal to
    // the count is the nearest one past the end.
    for (LONG index : {-1, list.count(), list.count() + 1, static_cast<LONG>(INT32_MIN)}) {
      // An address used only as a marker and never followed. A raw pointer is needed, as a ComPtr
      // would try to release it.
      IUnknown* out = reinterpret_cast<IUnknown*>(0x1);
      EXPECT_EQ(list.get(index, &out), E_INVALIDARG) << index;
      EXPECT_EQ(out, reinterpret_cast<IUnknown*>(0x1));
    }
  }
}

TEST_F(ModelLists, AddRefusesNullAndStoresNothing) {
  // A null entry used to be stored and crashed the file writer later.
  for (const auto& list : lists_) {
    const LONG before = list.count();
    // Null is an error for Add, whereas Remove merely reports it as not found.
    EXPECT_EQ(list.add(nullptr), E_POINTER) << list.name;
    EXPECT_EQ(list.count(), before) << list.name;
  }
}

TEST_F(ModelLists, RemovedEntriesLiveOnWhileHeldElsewhere) {
  ComPtr<IHdpMovie> movie;
  ASSERT_EQ(tree_->channel->CreateMovie(movie.ReleaseAndGetAddressOf()), S_OK);
  ComPtr<IHdpChannel> other;
  ASSERT_EQ(document_->CreateChannel(other.ReleaseAndGetAddressOf()), S_OK);
  ASSERT_EQ(tree_->channel->AddMovie(movie.Get()), S_OK);
  ASSERT_EQ(other->AddMovie(movie.Get()), S_OK);
  // Gives up the test's own reference, so that the two channel lists are what keeps the movie
  // alive. The raw pointer stays usable for the removal because those references remain.
  IHdpMovie* raw = movie.Detach();
  raw->Release();
  ASSERT_EQ(tree_->channel->RemoveMovie(raw), S_OK);
  // After the removal the other channel still holds the movie. If the lists did not count their
  // entries separately, this access would reach a destroyed object.
  ComPtr<IHdpMovie> fromOther;
  ASSERT_EQ(other->GetMovie(0, fromOther.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(fromOther.Get(), raw) << "one movie in two channels is one object";
  EXPECT_EQ(fromOther->SetThumbnailFile(L"movie.jpg"), S_OK);
}

// The numbers that an owner gives to its next two children.
template <typename Owner, typename Child>
std::vector<LONG> NextNumbers(const ComPtr<Owner>& owner, HRESULT (Owner::*create)(Child**),
                              HRESULT (Child::*number)(LONG*)) {
  std::vector<LONG> numbers;
  for (int i = 0; i < 2; ++i) {
    // Released at the end of each turn and never added, so the second number shows that the owner
    // counts creations and not living or listed children.
    ComPtr<Child> child;
    EXPECT_EQ(((*owner).*create)(child.ReleaseAndGetAddressOf()), S_OK);
    LONG n = 0;
    EXPECT_EQ(((*child).*number)(&n), S_OK);
    numbers.push_back(n);
  }
  return numbers;
}

TEST_F(ModelLists, EveryOwnerNumbersItsCreatedChildrenFromOneWhetherAddedOrNot) {
  // Each owner of the tree is new and made one child, number 1, that it
  // never added; the numbers go on from there.
  ModelTree& t = *tree_;
  // The movie and mark rows use the same channel and both give 2 and 3, so each kind of child has
  // its own counter.
  const std::vector<std::pair<std::string, std::vector<LONG>>> cases = {
      {"document channels", NextNumbers(document_, &IPaxContentParser::CreateChannel, &IHdpChannel::GetId)},
      {"channel movies", NextNumbers(t.channel, &IHdpChannel::CreateMovie, &IHdpMovie::GetId)},
      {"channel marks", NextNumbers(t.channel, &IHdpChannel::CreateMark, &IHdpMark::GetId)},
      {"movie items", NextNumbers(t.movie, &IHdpMovie::CreateMovieItem, &IHdpMovieItem::GetIndex)},
      {"item sections", NextNumbers(t.item3, &IHdpMovieItem3::CreateSection, &IHdpMovieFileSection::GetIndex)},
      {"mark items", NextNumbers(t.mark, &IHdpMark::CreateMarkItem, &IHdpMarkItem::GetIndex)},
      {"scheduled steps", NextNumbers(t.dicom, &IHdpDicomInfo::CreateScheduledProcedureStepSequence,
                                      &IHdpDicomScheduledProcedureStepSequence::GetIndex)},
  };
  for (const auto& [name, numbers] : cases) EXPECT_EQ(numbers, (std::vector<LONG>{2, 3})) << name;

  // The items of t.mark have reached 3 by now; a counter kept in the channel or shared by all
  // marks would not start again at 1 here.
  ComPtr<IHdpMark> secondMark;
  ASSERT_EQ(t.channel->CreateMark(secondMark.ReleaseAndGetAddressOf()), S_OK);
  EXPECT_EQ(NextNumbers(secondMark, &IHdpMark::CreateMarkItem, &IHdpMarkItem::GetIndex), (std::vector<LONG>{1, 2}))
      << "a second mark numbers its items anew";
}

}  // namespace
