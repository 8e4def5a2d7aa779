// Holds the worker thread (Quenlor::CWorker) inside a job until released, so that a test shows
// what goes on without it. Code that waits for the worker would hang the test: a guard opens the
// latch after a minute, and Release says whether it had to.
#pragma once
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>

#include "quenlor_worker.h"

namespace testsupport {

class WorkerLatch {
 public:
  WorkerLatch() {
    std::future<void> entered = m_Inside.get_future();
    m_Job = Quenlor::CWorker::Instance().Add<bool>([this] {
      std::unique_lock<std::mutex> lock(m_Mutex);
      m_Inside.set_value();
      return !m_Open.wait_for(lock, std::chrono::minutes(1), [this] { return m_bOpen; });
    });
    entered.wait();
  }
  ~WorkerLatch() { Release(); }
  WorkerLatch(const WorkerLatch&) = delete;
  WorkerLatch& operator=(const WorkerLatch&) = delete;

  // Lets the worker go on and waits for the latch's job to end; true when the guard had opened
  // it, i.e. something waited for the worker while it was held.
  bool Release() {
    if (!m_Job.Valid()) return m_bGuarded;
    {
      std::lock_guard<std::mutex> lock(m_Mutex);
      m_bOpen = true;
    }
    m_Open.notify_all();
    m_bGuarded = m_Job.Get();
    return m_bGuarded;
  }

  // Returns once the worker has run every job given to it before this call.
  static void Drain() {
    std::promise<void> reached;
    std::future<void> done = reached.get_future();
    Quenlor::CWorkerJob<bool> job = Quenlor::CWorker::Instance().Add<bool>([&reached] {
      reached.set_value();
      return true;
    });
    done.wait();
  }

 private:
  std::promise<void> m_Inside;
  std::mutex m_Mutex;
  std::condition_variable m_Open;
  bool m_bOpen = false;
  bool m_bGuarded = false;
  Quenlor::CWorkerJob<bool> m_Job;
};

}  // namespace testsupport
