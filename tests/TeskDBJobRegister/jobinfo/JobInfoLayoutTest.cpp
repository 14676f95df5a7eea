// The job description crosses from the encode exporter into this server and
// from there into the database; both call its methods by slot and read its
// records by offset, so a method or field that moves breaks them although
// every side still compiles.

#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "TeskDBRegisterJobInfo.h"
#include "support/InterfaceLayout.h"

namespace {

// The # turns the method's name into text, so that an entry carries its name along with its member
// pointer. The method must not be overloaded, or taking its address like this would be ambiguous.
#define SLOT(Interface, Method) Slot(#Method, &Interface::Method)
// Expands to three entries. A COM interface begins with these three methods in this order, so they
// take slots 0 to 2 and the interface's own methods start at slot 3.
#define UNKNOWN(I) SLOT(I, QueryInterface), SLOT(I, AddRef), SLOT(I, Release)

// Each list spells out the expected order of one interface. In ITeskDBRegisterJobInfo, for
// example, SetName is slot 3 and GetName slot 4; a method inserted between them would push GetName
// and everything behind it one slot down. The short aliases keep the lists readable and change
// nothing about the types.
TEST(JobInfoLayout, EveryMethodSitsInItsSlot) {
  using J = ITeskDBRegisterJobInfo;
  using J2 = ITeskDBRegisterJobInfo2;
  using J3 = ITeskDBRegisterJobInfo3;
  using S = ITeskDBRegisterSourceInfo;
  using C = ITeskDBRegisterSourceCompositeInfo;
  using CT = ITeskDBRegisterSourceCompositeWithTimingInfo;
  using T = ITeskDBRegisterSourceThumbnailInfo;
  using R = ITeskDBRegisterSovRegistrationInfo;
  // The numbered job interfaces each start again with the IUnknown methods, because they are
  // separate interfaces and not continuations of the first: AddNetConnectionId is slot 3 of
  // ITeskDBRegisterJobInfo2, not a slot behind GetPostAction.
  ExpectSlotsInOrder({
      {"ITeskDBRegisterJobInfo",
       {UNKNOWN(J),
        SLOT(J, SetName),
        SLOT(J, GetName),
        SLOT(J, SetComment),
        SLOT(J, GetComment),
        SLOT(J, SetUserData),
        SLOT(J, GetUserData),
        SLOT(J, SetEncoder),
        SLOT(J, GetEncoder),
        SLOT(J, SetDestination),
        SLOT(J, GetDestination),
        SLOT(J, CreateSourceInfo),
        SLOT(J, AddSourceInfo),
        SLOT(J, ClearSourceInfo),
        SLOT(J, GetSourceInfoCount),
        SLOT(J, GetSourceInfo),
        SLOT(J, CreateNetConnectionInfo),
        SLOT(J, AddNetConnectionInfo),
        SLOT(J, ClearNetConnectionInfo),
        SLOT(J, GetNetConnectionInfoCount),
        SLOT(J, GetNetConnectionInfo),
        SLOT(J, AddPostAction),
        SLOT(J, ClearPostActions),
        SLOT(J, GetPostActionCount),
        SLOT(J, GetPostAction)}},
      {"ITeskDBRegisterJobInfo2",
       {UNKNOWN(J2), SLOT(J2, AddNetConnectionId), SLOT(J2, ClearNetConnectionIds), SLOT(J2, GetNetConnectionIdCount),
        SLOT(J2, GetNetConnectionId), SLOT(J2, CreateSovRegistrationInfo), SLOT(J2, SetSovRegistrationInfo),
        SLOT(J2, GetSovRegistrationInfo)}},
      {"ITeskDBRegisterJobInfo3",
       {UNKNOWN(J3), SLOT(J3, AddRelationalFile), SLOT(J3, ClearRelationalFiles), SLOT(J3, GetRelationalFileCount),
        SLOT(J3, GetRelationalFile)}},
      {"ITeskDBRegisterSourceInfo",
       {UNKNOWN(S), SLOT(S, SetFilePath), SLOT(S, GetFilePath), SLOT(S, SetInOut), SLOT(S, GetInOut)}},
      {"ITeskDBRegisterSourceCropInfo",
       {UNKNOWN(ITeskDBRegisterSourceCropInfo), SLOT(ITeskDBRegisterSourceCropInfo, SetCrop),
        SLOT(ITeskDBRegisterSourceCropInfo, GetCrop)}},
      {"ITeskDBRegisterSourceAudioChannelMappingInfo",
       {UNKNOWN(ITeskDBRegisterSourceAudioChannelMappingInfo),
        SLOT(ITeskDBRegisterSourceAudioChannelMappingInfo, SetAudioChannelMapping),
        SLOT(ITeskDBRegisterSourceAudioChannelMappingInfo, GetAudioChannelMapping)}},
      {"ITeskDBRegisterSourceCompositeInfo",
       {UNKNOWN(C), SLOT(C, GetCompositeCount), SLOT(C, GetComposite), SLOT(C, AddComposite),
        SLOT(C, ClearComposites)}},
      {"ITeskDBRegisterSourceCompositeWithTimingInfo",
       {UNKNOWN(CT), SLOT(CT, GetCompositeWithTiming), SLOT(CT, AddCompositeWithTiming)}},
      {"ITeskDBRegisterSourceThumbnailInfo",
       {UNKNOWN(T), SLOT(T, GetThumbnailCount), SLOT(T, GetThumbnail), SLOT(T, AddThumbnail),
        SLOT(T, ClearThumbnails)}},
      {"ITeskDBRegisterNetConnectionInfo",
       {UNKNOWN(ITeskDBRegisterNetConnectionInfo), SLOT(ITeskDBRegisterNetConnectionInfo, SetConnection),
        SLOT(ITeskDBRegisterNetConnectionInfo, GetConnection)}},
      {"ITeskDBRegisterSovRegistrationInfo",
       {UNKNOWN(R), SLOT(R, SetHdxFilePath), SLOT(R, GetHdxFilePath), SLOT(R, SetRecId), SLOT(R, GetRecId),
        SLOT(R, SetServerAddr), SLOT(R, GetServerAddr), SLOT(R, SetUserCode), SLOT(R, GetUserCode), SLOT(R, SetTicket),
        SLOT(R, GetTicket), SLOT(R, SetAdditionalOption), SLOT(R, GetAdditionalOption)}},
  });
}

// Measures the distance between two addresses in a real object, which also works for a field
// inherited from a base, where the standard offsetof is not guaranteed to. The field must belong
// to the record passed with it; otherwise the distance means nothing.
template <typename Record, typename Field>
std::size_t OffsetOf(const Record& record, const Field& field) {
  return static_cast<std::size_t>(reinterpret_cast<const char*>(&field) - reinterpret_cast<const char*>(&record));
}

// Compares sizes and offsets with fixed numbers, so a changed type, a reordered field or different
// padding shows up here. In a composite, path starts at 4 and x at 4100, which leaves 4096 bytes
// between them; shortening that text would move every field behind it.
TEST(JobInfoLayout, RecordFieldsKeepTheirPlaces) {
  const _TeskEncCrop crop;
  // One object of the longer type serves for both composite records. Its timing starts at 4144,
  // exactly where _TeskEncComposite ends, so code that knows just the shorter record finds each of
  // its fields in the usual place.
  const TeskEncCompositeWithTiming composite;
  const _TeskEncThumbnail thumbnail;
  struct Case {
    const char* field;
    std::size_t offset;
    std::size_t expected;
  };
  // The numbers are the agreed layout, not something to be updated until the test passes. In
  // _TeskEncCrop, for example, fit at 20 within a size of 24 leaves four bytes for it at the end
  // and none for a further field.
  const Case cases[] = {
      {"sizeof _TeskEncCrop", sizeof crop, 24},
      {"_TeskEncCrop::fit", OffsetOf(crop, crop.fit), 20},
      {"sizeof RovaAudioChannelMapping", sizeof(RovaAudioChannelMapping), 16},
      {"_TeskEncComposite::path", OffsetOf(composite, composite.path), 4},
      {"_TeskEncComposite::x", OffsetOf(composite, composite.x), 4100},
      {"_TeskEncComposite::layer_index", OffsetOf(composite, composite.layer_index), 4120},
      {"_TeskEncComposite::opacity", OffsetOf(composite, composite.opacity), 4124},
      {"_TeskEncComposite::in", OffsetOf(composite, composite.in), 4128},
      {"_TeskEncComposite::out", OffsetOf(composite, composite.out), 4136},
      {"sizeof _TeskEncComposite", sizeof(_TeskEncComposite), 4144},
      {"TeskEncCompositeWithTiming::timing", OffsetOf(composite, composite.timing), 4144},
      {"_TeskEncThumbnail::width", OffsetOf(thumbnail, thumbnail.width), 4096},
      {"_TeskEncThumbnail::extra", OffsetOf(thumbnail, thumbnail.extra), 4104},
      {"_TeskEncThumbnail::offset", OffsetOf(thumbnail, thumbnail.offset), 4112},
      {"_TeskEncThumbnail::span", OffsetOf(thumbnail, thumbnail.span), 4120},
  };
  // A mismatch does not stop the loop, so a single run names every field that moved.
  for (const Case& c : cases) EXPECT_EQ(c.offset, c.expected) << c.field;
}

}  // namespace
