// Sets environment variables for the life of the scope, then restores them.
#pragma once
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Each set or unset first saves the prior value, or its absence, so the destructor can bring it
// back.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ~ScopedEnv() {
    // Restoring in reverse means a name changed twice ends at its value before the first change:
    // saved original, then a, undone as a then original.
    for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
      if (it->second) {
        setenv(it->first.c_str(), it->second->c_str(), 1);
      } else {
        unsetenv(it->first.c_str());
      }
    }
  }
  // Copying is refused so the restore runs only once.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

  void set(const std::string& name, const std::string& value) {
    remember(name);
    setenv(name.c_str(), value.c_str(), 1);
  }
  void unset(const std::string& name) {
    remember(name);
    unsetenv(name.c_str());
  }

 private:
  void remember(const std::string& name) {
    const char* old = std::getenv(name.c_str());
    // A variable that was unset is saved as nullopt and unset again on restore, not set to empty.
    m_saved.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> m_saved;
};

}  // namespace testsupport
