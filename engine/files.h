// File access for the game: reading, and writing so that a crash or a full disk never
// leaves a half-written file in place of a good one.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

namespace engine::files {

// Larger than any file the game ships or writes (the music is under a megabyte); a reader
// with a smaller file in mind passes its own cap.
inline constexpr size_t kDefaultMaxBytes = 64u * 1024u * 1024u;

enum class ReadStatus {
  Ok,
  Missing,     // nothing at the path (or a link to nothing)
  NotRegular,  // a folder, FIFO, socket or device: never read, it could block or never end
  TooLarge,    // more than the reader's cap
  Failed,      // there, but the system would not let us read it (permissions, I/O error)
};

struct ReadResult {
  ReadStatus status = ReadStatus::Missing;
  std::string bytes;  // the whole file, when Ok
  std::string error;  // what is wrong, for a message after the file name ("is a FIFO")
  explicit operator bool() const { return status == ReadStatus::Ok; }
};

// Reads a regular file of at most maxBytes. The size is checked before a byte is read, and a
// FIFO, device or folder at the path is refused without waiting on it.
ReadResult ReadRegularFile(const std::string& path, size_t maxBytes = kDefaultMaxBytes);
// The same, when the reason does not matter.
std::optional<std::string> ReadFile(const std::string& path, size_t maxBytes = kDefaultMaxBytes);
// Writes to a new temporary file beside path (created exclusively, never through a link),
// flushes it to disk, then renames it over path. Returns false (and leaves path untouched)
// on any failure, with the reason in *error when given.
bool WriteFileAtomic(const std::string& path, const std::string& bytes,
                     std::string* error = nullptr);
// Removes the temporary files WriteFileAtomic(path) leaves when the program is killed while
// writing. A save under way elsewhere at that moment then fails cleanly; nothing is lost.
void RemoveLeftoverTemporaries(const std::string& path);
// The same without waiting for the disk (still written aside under a fresh name, so several
// processes may write one path at once): for caches, whose reader checks what it reads.
bool WriteFileAtomicUnflushed(const std::string& path, const std::string& bytes);
// Adds one line at the end of a log file (created if missing) in a single write, starting it
// on a fresh line when a crash left the last one unfinished. False when it could not. With
// `sync` false the line is handed to the system (a killed game still loses nothing) but not
// waited for on the disk: SyncFile does that for a batch.
bool AppendLine(const std::string& path, const std::string& line, bool sync = true);
// Waits until what was written to path is on the disk. False when it could not.
bool SyncFile(const std::string& path);
// Moves path to the first free "<path>.<tag>-<n>" (n from 1), never replacing a file kept
// earlier, so a person can still look at every damaged copy. Returns the new name.
std::optional<std::string> KeepAside(const std::string& path, const std::string& tag,
                                     std::string* error = nullptr);
bool Exists(const std::string& path);
bool Rename(const std::string& from, const std::string& to);
bool Remove(const std::string& path);
bool MakeDirectories(const std::string& path);
// The per-user data folder, created if missing: $XDG_DATA_HOME/coral-rush/CoralRush/ or
// ~/.local/share/coral-rush/CoralRush/ (the same place SDL's pref path gives). Ends in '/'.
std::string DefaultDataDir();

// Called after every change the functions above made on disk (a file replaced, appended to,
// renamed or removed). Where files live in memory and are only copied to lasting storage on
// request (a browser's), this is where that copy is asked for. Unset by default.
extern std::function<void()> onChanged;

// Where the packaged files come in parts (a browser fetches what the start screen does not need
// after its first frame), true while some are still on their way: a scene change waits behind
// its spinner until they are there. Unset: every file is there from the start.
extern std::function<bool()> stillArriving;
inline bool StillArriving() { return stillArriving && stillArriving(); }

// For tests that make the disk fail or the game die at a chosen change: `before` is asked with
// the path about to be replaced (a file renamed over it, or a line appended to it) and makes
// that change fail with the errno it returns (0: go on); `after` is told once the change is
// made. Both unset in the game.
struct FaultHooks {
  std::function<int(const std::string& path)> before;
  std::function<void(const std::string& path)> after;
};
extern FaultHooks faults;

}  // namespace engine::files
