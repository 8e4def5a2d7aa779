// One worker thread for work that may run beside the main loop (decoding the start-up's sounds
// and pictures), in the order it was given. One thread keeps what it allocates in one heap.
#pragma once
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace Quenlor {

// A job given to the worker that whoever needs its result first may run: asked for before the
// worker has started it, it runs on the asking thread, so an early result never waits for the
// jobs queued ahead of it. The job and what it holds are gone before its result is ready.
template <class Result>
class CWorkerJob {
 public:
  CWorkerJob() = default;
  // A job dropped unasked is cancelled.
  ~CWorkerJob() { Cancel(); }
  CWorkerJob(CWorkerJob&&) noexcept = default;
  CWorkerJob& operator=(CWorkerJob&& other) noexcept {
    Cancel();
    m_pState = std::move(other.m_pState);
    m_Future = std::move(other.m_Future);
    return *this;
  }

  bool Valid() const { return m_Future.valid(); }
  // Whether Get would not wait (the job is done).
  bool Ready() const { return m_Future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
  // The result, or the job's exception: run here when the worker has not started the job, else
  // waited for. Once only.
  Result Get() {
    if (Claim()) m_pState->Run();
    m_pState.reset();
    return m_Future.get();
  }
  // Leaves the job undone when the worker has not started it (it goes here), else waits for it
  // (its result goes here).
  void Cancel() noexcept {
    if (!Valid()) return;
    if (Claim()) {
      m_pState->work = nullptr;
    } else {
      try {
        m_Future.get();
      } catch (...) {
        // nobody asked for it
      }
    }
    m_pState.reset();
    m_Future = std::future<Result>();
  }

 private:
  friend class CWorker;
  struct State {
    std::atomic<bool> claimed{false};
    std::function<Result()> work;
    std::promise<Result> promise;

    void Run() {
      std::function<Result()> job;
      job.swap(work);
      try {
        Result result = job();
        job = nullptr;
        promise.set_value(std::move(result));
      } catch (...) {
        job = nullptr;
        promise.set_exception(std::current_exception());
      }
    }
  };
  bool Claim() { return m_pState && !m_pState->claimed.exchange(true); }

  std::shared_ptr<State> m_pState;
  std::future<Result> m_Future;
};

class CWorker {
 public:
  static CWorker& Instance();

  CWorker() = default;
  // Runs the jobs still waiting, then ends the thread.
  ~CWorker();
  CWorker(const CWorker&) = delete;
  CWorker& operator=(const CWorker&) = delete;

  // The thread starts with the first job; an exception of the job reaches Get.
  template <class Result>
  CWorkerJob<Result> Add(std::function<Result()> job) {
    CWorkerJob<Result> handle;
    auto state = std::make_shared<typename CWorkerJob<Result>::State>();
    state->work = std::move(job);
    handle.m_Future = state->promise.get_future();
    handle.m_pState = state;
    Post([state] {
      if (!state->claimed.exchange(true)) state->Run();
    });
    return handle;
  }

 private:
  void Post(std::function<void()> job);
  void Run();

  std::mutex m_Mutex;
  std::condition_variable m_Wake;
  std::deque<std::function<void()>> m_Jobs;
  bool m_bStopping = false;
  std::thread m_Thread;
};

}  // namespace Quenlor
