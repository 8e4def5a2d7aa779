// One running copy per user folder: an exclusive lock on the folder itself, which needs no
// file in it (a read-only folder locks too) and which the kernel drops when the process ends,
// however it ends.
#pragma once
#include <string>

namespace plat {

class FolderLock {
 public:
  enum class State {
    Held,         // this object holds the lock
    HeldElsewhere,  // another open of the folder holds it: another copy of the program
    Unavailable,  // the folder cannot be opened or locked here (see GetError)
  };

  // Tries once, without waiting.
  explicit FolderLock(const std::string& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State GetState() const { return m_state; }
  // The system's reason when Unavailable; empty otherwise.
  const std::string& GetError() const { return m_error; }

 private:
  int m_fd = -1;
  State m_state = State::Unavailable;
  std::string m_error;
};

}  // namespace plat
