/*
 * Turns the calls of a composite encoder's interface into operations on one CompositeParts member.
 * The Recipe picks each factory from the EncodeParts table, and the made part stays in held_ until
 * PrepareEncode joins them. Init comes first, PrepareEncode last, after the container call and at
 * least one encoder call. The overrides are noexcept and turn an exception into an HRESULT, so
 * none crosses the interface.
 */
#pragma once
// The pattern of the composite encoders, over a recipe that names the
// format's records and parts (CompositeRecipes.h): each parameter call dumps
// its records and makes its part, PrepareEncode wires them. The four shapes
// differ only in the audio and video calls the interface has.

#include "TeskEncEngine/composite/CompositeParts.h"
#include "TeskEncEngine/settings/SettingsDump.h"
#include "platform/com/Boundary.h"
#include "platform/com/ServerObject.h"

// The Recipe needs ContainerRecord and Multiplexer in each shape; its Video and Audio are needed
// only where a derived shape uses the helper that calls them.
template <typename Interface, typename Recipe>
class CComposite : public platform::ServerObject<Interface> {
 public:
  explicit CComposite(const EncodeParts& parts) : parts_(parts) {}
  // Makes the source stream; the factory's initialisation step.
  [[nodiscard]] HRESULT Init() { return held_.Init(); }

  // Set this before the parameter calls: a factory receives the logger held at that moment, so
  // parts already made keep the earlier one.
  HRESULT SetLogger(ITeskLogger* logger) noexcept override try {
    held_.SetLogger(logger);
    return S_OK;
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT SetContainerParam(const wchar_t* path, INT overwrite,
                            const typename Recipe::ContainerRecord* param) noexcept override try {
    // Checked before the dump, because the dump and the recipe both take the record by reference.
    if (!param) return E_POINTER;
    DumpContainerParam(held_.Logger(), path, overwrite, *param);
    // The recipe sees the record, so its contents can decide the multiplexer. A second successful
    // call replaces the first one's part.
    return held_.MakeMultiplexer(Recipe::Multiplexer(parts_.multiplexers, *param), path, overwrite, param);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT PrepareEncode(ITeskEncOpeartor** out) noexcept override try { return held_.Prepare(out); } catch (...) {
    return platform::ResultOfCurrentException();
  }

 protected:
  // The record is not const, unlike the audio one, and the dump runs before the factory, so the
  // log shows the values as the caller passed them.
  template <typename Record>
  [[nodiscard]] HRESULT Video(IRovaVideoInfo* format, Record* param) {
    if (!param) return E_POINTER;
    DumpVideoInfo(held_.Logger(), format);
    DumpEncodeParam(held_.Logger(), *param);
    return held_.MakeVideo(Recipe::Video(parts_.video, *param), format, param);
  }
  // The recipe picks the audio factory from the table alone; the record's values do not affect the
  // choice.
  template <typename Record>
  [[nodiscard]] HRESULT Audio(IRovaAudioInfo* format, const Record* param) {
    if (!param) return E_POINTER;
    DumpAudioInfo(held_.Logger(), format);
    DumpEncodeParam(held_.Logger(), *param);
    return held_.MakeAudio(Recipe::Audio(parts_.audio), format, param);
  }
  // PCM has no record, so there is nothing to check for null here and the format is passed on as
  // it came.
  [[nodiscard]] HRESULT Pcm(IRovaAudioInfo* format) {
    DumpAudioInfo(held_.Logger(), format);
    DumpPcmParam(held_.Logger());
    return held_.MakePcm(Recipe::Audio(parts_.audio), format);
  }

 private:
  // A copy, so the object given to the constructor need not outlive the composite.
  const EncodeParts parts_;
  CompositeParts held_;
};

template <typename Interface, typename Recipe>
class CVideoAudioComposite : public CComposite<Interface, Recipe> {
 public:
  using CComposite<Interface, Recipe>::CComposite;
  HRESULT SetVideoEncodeParam(IRovaVideoInfo* format, typename Recipe::VideoRecord* param) noexcept override try {
    return this->Video(format, param);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT SetAudioEncodeParam(IRovaAudioInfo* format, const typename Recipe::AudioRecord* param) noexcept override try {
    return this->Audio(format, param);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
};

template <typename Interface, typename Recipe>
class CVideoPcmComposite : public CComposite<Interface, Recipe> {
 public:
  using CComposite<Interface, Recipe>::CComposite;
  HRESULT SetVideoEncodeParam(IRovaVideoInfo* format, typename Recipe::VideoRecord* param) noexcept override try {
    return this->Video(format, param);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
  HRESULT SetAudioEncodeParam(IRovaAudioInfo* format) noexcept override try { return this->Pcm(format); } catch (...) {
    return platform::ResultOfCurrentException();
  }
};

template <typename Interface, typename Recipe>
class CAudioComposite : public CComposite<Interface, Recipe> {
 public:
  using CComposite<Interface, Recipe>::CComposite;
  HRESULT SetAudioEncodeParam(IRovaAudioInfo* format, const typename Recipe::AudioRecord* param) noexcept override try {
    return this->Audio(format, param);
  } catch (...) {
    return platform::ResultOfCurrentException();
  }
};

template <typename Interface, typename Recipe>
class CPcmComposite : public CComposite<Interface, Recipe> {
 public:
  using CComposite<Interface, Recipe>::CComposite;
  HRESULT SetAudioEncodeParam(IRovaAudioInfo* format) noexcept override try { return this->Pcm(format); } catch (...) {
    return platform::ResultOfCurrentException();
  }
};
