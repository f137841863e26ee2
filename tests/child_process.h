// Running part of a test in a forked child: to kill it, to give it a file-size limit, or to
// take away root's power to read and write anything (a folder the player cannot write).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

namespace test_child {

// The user a root test drops to; any unprivileged id works.
inline constexpr uid_t kNobody = 65534;

// Runs body in a child and returns its exit status (0 when every check in it held), or 128
// plus the signal that ended it. The child never returns into the test runner.
inline int Run(const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) ::_exit(body());
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// In a child: give up root, so file permissions apply as they do to a player. The folder
// (and what is in it) is handed to the unprivileged user first, so only the permission bits
// decide. False when it could not.
inline bool BecomeUnprivileged(const std::filesystem::path& folder) {
  if (::geteuid() != 0) return true;
  std::error_code ec;
  if (::chown(folder.c_str(), kNobody, kNobody) != 0) return false;
  for (const auto& e : std::filesystem::directory_iterator(folder, ec))
    if (::lchown(e.path().c_str(), kNobody, kNobody) != 0) return false;
  return ::setgid(kNobody) == 0 && ::setuid(kNobody) == 0;
}

}  // namespace test_child
