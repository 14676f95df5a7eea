// Job descriptions take no locks: each is used by one thread at a time, and
// only reference counts and the server's object count are shared. Threads
// that build their own jobs and hand sources on to other threads, which
// release them after the job that held them is gone, must leave nothing
// behind.

#include <array>
#include <mutex>
#include <thread>
#include <vector>

#include "JobRegisterServerTest.h"

namespace {

constexpr int kThreads = 8;
constexpr int kJobsPerThread = 150;
constexpr int kSourcesPerJob = 3;

// Sources handed to one thread by another.
struct Inbox {
  std::mutex lock;
  std::vector<ComPtr<ITeskDBRegisterSourceInfo>> sources;

  void Put(ComPtr<ITeskDBRegisterSourceInfo> source) {
    std::lock_guard guard(lock);
    sources.push_back(std::move(source));
  }
  std::vector<ComPtr<ITeskDBRegisterSourceInfo>> TakeAll() {
    std::lock_guard guard(lock);
    return std::exchange(sources, {});
  }
};

// Reads what the source's first owner wrote, then lets the source go.
int ReleaseReceived(std::vector<ComPtr<ITeskDBRegisterSourceInfo>> sources) {
  int wrong = 0;
  for (ComPtr<ITeskDBRegisterSourceInfo>& source : sources) {
    const auto composites = Query<ITeskDBRegisterSourceCompositeInfo>(source);
    _TeskEncComposite* composite = nullptr;
    if (composites->GetCompositeCount() != 1 || composites->GetComposite(0, &composite) != S_OK ||
        composite->layer_index != 2000)
      ++wrong;
    source = nullptr;
  }
  return wrong;
}

using JobRegisterStress = JobRegisterServerTest;

TEST_F(JobRegisterStress, ThreadsBuildTheirOwnJobsAndReleaseEachOthersSources) {
  std::array<Inbox, kThreads> inboxes;
  std::array<int, kThreads> failures{};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      Inbox& next = inboxes[(t + 1) % kThreads];
      for (int j = 0; j < kJobsPerThread; ++j) {
        ComPtr<ITeskDBRegisterJobInfo> job = NewJob();
        if (!job || job->SetName(L"山田 Müller") != S_OK) {
          ++failures[t];
          continue;
        }
        for (int s = 0; s < kSourcesPerJob; ++s) {
          ComPtr<ITeskDBRegisterSourceInfo> source = NewSource(*job);
          _TeskEncComposite overlay;
          overlay.type = TeskEncComposite_ImageFile;
          overlay.layer_index = 2000;
          if (!source || Query<ITeskDBRegisterSourceCompositeInfo>(source)->AddComposite(&overlay) != S_OK ||
              job->AddSourceInfo(source.Get()) != S_OK) {
            ++failures[t];
            continue;
          }
          next.Put(std::move(source));
        }
        job = nullptr;
        failures[t] += ReleaseReceived(inboxes[t].TakeAll());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    failures[t] += ReleaseReceived(inboxes[t].TakeAll());
    EXPECT_EQ(failures[t], 0) << "thread " << t;
  }
}

}  // namespace
