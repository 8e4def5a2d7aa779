// One worker thread for work that may run beside the main loop (decoding the start-up's sounds
// and pictures), in the order it was given. One thread keeps what it allocates in one heap.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

namespace Quenlor {

class CWorker {
 public:
  static CWorker& Instance();

  CWorker() = default;
  // Runs the jobs still waiting, then ends the thread.
  ~CWorker();
  CWorker(const CWorker&) = delete;
  CWorker& operator=(const CWorker&) = delete;

  // The thread starts with the first job; an exception of the job reaches the future.
  template <class Result>
  std::future<Result> Add(std::function<Result()> job) {
    auto task = std::make_shared<std::packaged_task<Result()>>(std::move(job));
    std::future<Result> result = task->get_future();
    Post([task] { (*task)(); });
    return result;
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
