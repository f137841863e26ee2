// The binary record layout the progress file uses: one string stored the way .NET's
// BinaryFormatter stores a string root object (header record, string record, end record).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nrbf {

// Longest string we write or accept. The progress file is a few kilobytes; the cap keeps a
// damaged length prefix from asking for gigabytes.
inline constexpr size_t kMaxStringBytes = 16u * 1024u * 1024u;

// Appends `length` in the 7-bit variable-length encoding (low bits first, high bit set on
// every byte but the last).
void AppendLengthPrefix(std::string& out, size_t length);

// The whole stream holding `text` (its bytes taken as UTF-8 as they are).
std::string EncodeString(std::string_view text);

// The string held by a stream written by EncodeString or by BinaryFormatter. Anything else
// (other records, a truncated stream, a bad length, bytes after the end record) gives none,
// with the reason in *error when given.
std::optional<std::string> DecodeString(std::string_view stream, std::string* error = nullptr);

}  // namespace nrbf
