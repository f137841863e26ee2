// File access with atomic replacement.
#include "engine/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace engine::files {

std::function<void()> onChanged;
std::function<bool()> stillArriving;
FaultHooks faults;

namespace {
// errno for a change the test hooks make fail, else 0.
int InjectedFault(const std::string& path) { return faults.before ? faults.before(path) : 0; }
void ChangeMade(const std::string& path) {
  if (faults.after) faults.after(path);
}
bool Changed(bool ok) {
  if (ok && onChanged) onChanged();
  return ok;
}
}  // namespace

namespace {

const char* KindOfNode(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  return "not a regular file";
}

std::string Mib(size_t bytes) {
  if (bytes >= 1024 * 1024 && bytes % (1024 * 1024) == 0)
    return std::to_string(bytes / (1024 * 1024)) + " MiB";
  return std::to_string(bytes) + " bytes";
}

}  // namespace

ReadResult ReadRegularFile(const std::string& path, size_t maxBytes) {
  ReadResult r;
  // A device is never even opened (opening some does something); the check after opening
  // catches what is swapped in between.
  struct stat before {};
  if (::stat(path.c_str(), &before) == 0 && !S_ISREG(before.st_mode)) {
    r.status = ReadStatus::NotRegular;
    r.error = std::string("is ") + KindOfNode(before.st_mode) + ", not a regular file";
    return r;
  }
  // Non-blocking, so that opening a FIFO with no writer returns at once; it is refused below.
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    const int err = errno;
    r.status = (err == ENOENT || err == ENOTDIR) ? ReadStatus::Missing : ReadStatus::Failed;
    r.error = r.status == ReadStatus::Missing
                  ? "does not exist"
                  : std::string("cannot be read: ") + std::strerror(err);
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.status = ReadStatus::Failed;
    r.error = std::string("cannot be read: ") + std::strerror(errno);
  } else if (!S_ISREG(st.st_mode)) {
    r.status = ReadStatus::NotRegular;
    r.error = std::string("is ") + KindOfNode(st.st_mode) + ", not a regular file";
  } else if (static_cast<uint64_t>(st.st_size) > maxBytes) {
    r.status = ReadStatus::TooLarge;
    r.error = "is larger than " + Mib(maxBytes);
  } else {
    r.status = ReadStatus::Ok;
    r.bytes.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // Once the size fstat gave is filled, a small probe asks whether the file grew while read
    // (most files end there, and the string is not grown and copied just to hear so); what
    // it finds is kept and reading goes on, one byte more than the cap at most.
    char probe[512];
    for (;;) {
      const bool full = got == r.bytes.size();
      if (full && got > maxBytes) break;
      char* into = full ? probe : r.bytes.data() + got;
      const size_t room = full ? std::min(sizeof probe, maxBytes + 1 - got) : r.bytes.size() - got;
      ssize_t n = ::read(fd, into, room);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        r.status = ReadStatus::Failed;
        r.error = std::string("cannot be read: ") + std::strerror(errno);
        break;
      }
      if (n == 0) break;
      if (full) r.bytes.append(probe, static_cast<size_t>(n));
      got += static_cast<size_t>(n);
    }
    if (r.status == ReadStatus::Ok && got > maxBytes) {
      r.status = ReadStatus::TooLarge;
      r.error = "is larger than " + Mib(maxBytes);
    }
    r.bytes.resize(r.status == ReadStatus::Ok ? got : 0);
  }
  ::close(fd);
  return r;
}

std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes) {
  ReadResult r = ReadRegularFile(path, maxBytes);
  if (!r) return std::nullopt;
  return std::move(r.bytes);
}

static bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

namespace {

// Writes bytes to a fresh file beside path and renames it over path; `durable` waits for the
// disk before and after the rename.
bool WriteAside(const std::string& path, const std::string& bytes, std::string* error, bool durable) {
  auto fail = [error](const std::string& what) {
    if (error) *error = what + ": " + std::strerror(errno);
    return false;
  };
  // A fresh name each time, created with O_EXCL: whatever was left at a temporary name (a
  // link planted there, another copy of the game writing) is never opened or replaced.
  std::string tmp = path + ".tmp-XXXXXX";
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) return fail("cannot create a file beside " + path);
  bool ok = ::fchmod(fd, 0644) == 0;
  ok = ok && WriteAll(fd, bytes.data(), bytes.size()) && (!durable || ::fsync(fd) == 0);
  if (!ok) fail("cannot write " + tmp);
  if (::close(fd) != 0 && ok) ok = fail("cannot write " + tmp);
  if (ok) {
    if (const int injected = InjectedFault(path)) {
      errno = injected;
      ok = fail("cannot replace " + path);
    } else if (std::rename(tmp.c_str(), path.c_str()) != 0) {
      ok = fail("cannot replace " + path);
    } else {
      ChangeMade(path);
    }
  }
  if (!ok) {
    const int saved = errno;
    ::unlink(tmp.c_str());
    errno = saved;
    return false;
  }
  if (!durable) return true;
  // Make the rename itself durable.
  std::string dir = std::filesystem::path(path).parent_path().string();
  if (dir.empty()) dir = ".";
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return Changed(true);
}

}  // namespace

bool WriteFileAtomic(const std::string& path, const std::string& bytes, std::string* error) {
  return WriteAside(path, bytes, error, /*durable=*/true);
}

bool WriteFileAtomicUnflushed(const std::string& path, const std::string& bytes) {
  return WriteAside(path, bytes, nullptr, /*durable=*/false);
}

void RemoveLeftoverTemporaries(const std::string& path) {
  const std::filesystem::path p(path);
  const std::string prefix = p.filename().string() + ".tmp-";
  std::error_code ec;
  const std::filesystem::path folder = p.has_parent_path() ? p.parent_path() : ".";
  for (const auto& entry : std::filesystem::directory_iterator(folder, ec)) {
    const std::string name = entry.path().filename().string();
    if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0)
      ::unlink(entry.path().c_str());
  }
}

bool AppendLine(const std::string& path, const std::string& line, bool sync) {
  int fd =
      ::open(path.c_str(), O_RDWR | O_CREAT | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A FIFO or device at the path would take lines until it blocks the game for ever.
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  std::string bytes;
  const off_t size = ::lseek(fd, 0, SEEK_END);
  char last = '\n';
  if (size > 0 && ::pread(fd, &last, 1, size - 1) == 1 && last != '\n') bytes = "\n";
  bytes += line;
  if (bytes.empty() || bytes.back() != '\n') bytes += '\n';
  bool ok = false;
  if (const int injected = InjectedFault(path)) {
    errno = injected;
  } else {
    ok = WriteAll(fd, bytes.data(), bytes.size()) && (!sync || ::fsync(fd) == 0);
  }
  ok = (::close(fd) == 0) && ok;
  if (ok) ChangeMade(path);
  return Changed(ok);
}

bool SyncFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat st {};
  const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fsync(fd) == 0;
  ::close(fd);
  return ok;
}

// Renames without ever replacing what is at `to`: false with EEXIST when something is there.
static bool RenameNoReplace(const std::string& from, const std::string& to) {
#if defined(__linux__) && defined(RENAME_NOREPLACE)
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system without the flag: a second name, then the first goes (link never replaces).
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return true;
  }
  if (errno == EEXIST) return false;
  // Nor hard links (the browser's file system, which only this game writes): look, then rename.
  struct stat st {};
  if (::lstat(to.c_str(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

std::optional<std::string> KeepAside(const std::string& path, const std::string& tag,
                                     std::string* error) {
  constexpr int kMaxKept = 9999;  // past this many something else is wrong with the folder
  for (int n = 1; n <= kMaxKept; ++n) {
    std::string aside = path + "." + tag + "-" + std::to_string(n);
    if (RenameNoReplace(path, aside)) {
      Changed(true);
      return aside;
    }
    if (errno != EEXIST) break;
  }
  if (error) *error = std::strerror(errno);
  return std::nullopt;
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::exists(path, ec);
}

bool Rename(const std::string& from, const std::string& to) {
  if (const int injected = InjectedFault(to)) {
    errno = injected;
    return false;
  }
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  ChangeMade(to);
  return Changed(true);
}

bool Remove(const std::string& path) {
  std::error_code ec;
  return Changed(std::filesystem::remove(path, ec));
}

bool MakeDirectories(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  return std::filesystem::is_directory(path, ec);
}

std::string DefaultDataDir() {
  std::string base;
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = std::string(home) + "/.local/share";
  } else {
    base = ".";
  }
  std::string dir = base + "/coral-rush/CoralRush/";
  MakeDirectories(dir);
  return dir;
}

}  // namespace engine::files
