// One worker thread that decodes sounds in the order they were given, so that loading the game's
// sounds does not hold up its first frames.
#pragma once
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/audio.h"

class CSoundDecoder {
 public:
  using Samples = std::unique_ptr<plat::ISoundSamples>;

  CSoundDecoder() = default;
  // Runs the jobs still waiting, then ends the thread.
  ~CSoundDecoder();
  CSoundDecoder(const CSoundDecoder&) = delete;
  CSoundDecoder& operator=(const CSoundDecoder&) = delete;

  // The thread starts with the first job; an exception of the job reaches the future.
  std::future<Samples> add(std::function<Samples()> job);

 private:
  void run();

  std::mutex m_mutex;
  std::condition_variable m_wake;
  std::deque<std::packaged_task<Samples()>> m_jobs;
  bool m_bStopping = false;
  std::thread m_thread;
};
