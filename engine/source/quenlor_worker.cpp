/*
 * Runs posted jobs in order on one thread started by the first Post; one mutex guards the queue,
 * stop flag and thread start, and the destructor drains the queue before joining.
 */
#include "quenlor_worker.h"

#include <utility>

namespace Quenlor {

CWorker& CWorker::Instance() {
  static CWorker worker;
  return worker;
}

CWorker::~CWorker() {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_bStopping = true;
  }
  m_Wake.notify_one();
  if (m_Thread.joinable()) m_Thread.join();
}

void CWorker::Post(std::function<void()> job) {
  {
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Jobs.push_back(std::move(job));
    if (!m_Thread.joinable()) m_Thread = std::thread([this] { Run(); });
  }
  m_Wake.notify_one();
}

void CWorker::Run() {
  for (;;) {
    std::function<void()> job;
    {
      std::unique_lock<std::mutex> lock(m_Mutex);
      m_Wake.wait(lock, [this] { return m_bStopping || !m_Jobs.empty(); });
      // The queue is empty here only when stopping, so queued jobs run first.
      if (m_Jobs.empty()) return;
      job = std::move(m_Jobs.front());
      m_Jobs.pop_front();
    }
    job();
  }
}

}  // namespace Quenlor
