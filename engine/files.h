// File access for the game: reading, and writing so that a crash or a full disk never
// leaves a half-written file in place of a good one.
#pragma once

#include <functional>
#include <optional>
#include <string>

namespace engine::files {

std::optional<std::string> ReadFile(const std::string& path);
// Writes to a temporary file beside path, flushes it to disk, then renames it over path.
// Returns false (and leaves path untouched) on any failure.
bool WriteFileAtomic(const std::string& path, const std::string& bytes);
// Adds one line at the end of a log file (created if missing) in a single write, starting it
// on a fresh line when a crash left the last one unfinished. False when it could not.
bool AppendLine(const std::string& path, const std::string& line);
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

}  // namespace engine::files
