/*
 * Runs decode jobs one at a time on a single thread that the first add starts. Jobs wait in a
 * mutex-guarded queue, and each result or exception reaches the caller through its packaged task's
 * future.
 */
#include "sounddecoder.h"

#include <utility>

CSoundDecoder::~CSoundDecoder() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bStopping = true;
  }
  m_wake.notify_one();
  if (m_thread.joinable()) m_thread.join();
}

std::future<CSoundDecoder::Samples> CSoundDecoder::add(std::function<Samples()> job) {
  std::packaged_task<Samples()> task(std::move(job));
  std::future<Samples> result = task.get_future();
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_jobs.push_back(std::move(task));
    if (!m_thread.joinable()) m_thread = std::thread([this] { run(); });
  }
  m_wake.notify_one();
  return result;
}

void CSoundDecoder::run() {
  for (;;) {
    std::packaged_task<Samples()> task;
    {
      std::unique_lock<std::mutex> lock(m_mutex);
      m_wake.wait(lock, [this] { return m_bStopping || !m_jobs.empty(); });
      // The wait only ends on an empty queue once stopping is set, so jobs added before
      // destruction still run first.
      if (m_jobs.empty()) return;
      task = std::move(m_jobs.front());
      m_jobs.pop_front();
    }
    task();
  }
}
