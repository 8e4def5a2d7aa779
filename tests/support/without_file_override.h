// Root reads and writes any file: a test that closes a file or folder to the code it runs lowers
// the capabilities that override file permissions while it does.
#pragma once
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace testsupport {

// For as long as it lives, this thread (and the threads it starts) loses the capabilities that
// override file permissions; nothing changes for any other user.
class WithoutFileOverride {
 public:
  WithoutFileOverride() {
    if (geteuid() != 0) return;
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    m_header.pid = 0;
    if (syscall(SYS_capget, &m_header, m_saved) != 0) return;
    __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
    lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
    m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
  }
  ~WithoutFileOverride() {
    if (m_lowered) syscall(SYS_capset, &m_header, m_saved);
  }
  bool Works() const { return geteuid() != 0 || m_lowered; }

 private:
  __user_cap_header_struct m_header{};
  __user_cap_data_struct m_saved[2]{};
  bool m_lowered = false;
};

}  // namespace testsupport
