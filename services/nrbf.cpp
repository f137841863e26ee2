// Writing and strict reading of the one-string binary record stream.
#include "services/nrbf.h"

#include <cstdint>

namespace nrbf {
namespace {

// Turns one string into a tagged byte sequence and reads it back only when every field has the
// expected value. EncodeString appends a 17-byte header, then a string record with its id, length
// and text, then one end byte. DecodeString takes the same fields in the same order through a
// Reader, whose position only moves forward, and stops at the first mismatch with a reason. Both
// sides share these constants, so changing one also makes streams written earlier unreadable.
constexpr unsigned char kSerializedStreamHeader = 0x00;
constexpr unsigned char kBinaryObjectString = 0x06;
constexpr unsigned char kMessageEnd = 0x0B;
// BinaryFormatter gives a lone root object id 1 and writes -1 as the header id when the
// message carries no headers; version 1.0 is the only one that exists.
constexpr int32_t kRootId = 1;
constexpr int32_t kHeaderId = -1;
constexpr int32_t kMajorVersion = 1;
constexpr int32_t kMinorVersion = 0;

// Low byte first whatever the machine's byte order; going through unsigned makes -1 come out as FF
// FF FF FF.
void AppendInt32(std::string& out, int32_t value) {
  uint32_t u = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// A forward cursor over bytes it does not own, so the stream must outlive it. pos_ must never pass
// the end, or the unsigned subtraction in remaining() would wrap to a huge count.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : bytes_(bytes) {}

  size_t remaining() const { return bytes_.size() - pos_; }

  bool Byte(unsigned char& out) {
    if (remaining() < 1) return false;
    out = static_cast<unsigned char>(bytes_[pos_++]);
    return true;
  }

  bool Int32(int32_t& out) {
    if (remaining() < 4) return false;
    uint32_t u = 0;
    // Without the unsigned char cast, a byte from 0x80 up could be sign-extended where char is
    // signed and overwrite the higher bits.
    for (int i = 0; i < 4; ++i)
      u |= static_cast<uint32_t>(static_cast<unsigned char>(bytes_[pos_ + i])) << (8 * i);
    pos_ += 4;
    out = static_cast<int32_t>(u);
    return true;
  }

  // The length prefix as .NET reads it: at most five bytes, and the fifth may only carry
  // the four bits that are left of a 32-bit count.
  bool LengthPrefix(uint32_t& out, std::string& why) {
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
      unsigned char b;
      if (!Byte(b)) {
        why = "truncated in the string length";
        return false;
      }
      // At shift 28 this refuses a set continuation bit as well as excess value bits, so the loop
      // ends by the fifth byte and no shift reaches 32.
      if (shift == 28 && b > 0x0F) {
        why = "string length longer than five bytes or above 32 bits";
        return false;
      }
      value |= static_cast<uint32_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) {
        out = value;
        return true;
      }
    }
  }

  // Does not check n: the caller must first compare it with remaining(), because substr would
  // shorten the text while pos_ still moved by the full n.
  std::string Take(size_t n) {
    std::string s(bytes_.substr(pos_, n));
    pos_ += n;
    return s;
  }

 private:
  std::string_view bytes_;
  size_t pos_ = 0;
};

std::optional<std::string> Fail(std::string* error, std::string why) {
  if (error) *error = std::move(why);
  return std::nullopt;
}

}  // namespace

// The loop body runs before the test, so length 0 still writes one 0x00 byte. Length 300 gives AC
// 02: the low seven bits, 44, with the high bit set, then 2.
void AppendLengthPrefix(std::string& out, size_t length) {
  do {
    unsigned char b = static_cast<unsigned char>(length & 0x7F);
    length >>= 7;
    if (length != 0) b |= 0x80;
    out.push_back(static_cast<char>(b));
  } while (length != 0);
}

std::string EncodeString(std::string_view text) {
  std::string out;
  // The fixed parts take 23 bytes and the prefix at most five for a 32-bit length, so 32 extra
  // avoids regrowth. "abc" makes 27 bytes in all.
  out.reserve(text.size() + 32);
  out.push_back(static_cast<char>(kSerializedStreamHeader));
  AppendInt32(out, kRootId);
  AppendInt32(out, kHeaderId);
  AppendInt32(out, kMajorVersion);
  AppendInt32(out, kMinorVersion);
  out.push_back(static_cast<char>(kBinaryObjectString));
  AppendInt32(out, kRootId);
  AppendLengthPrefix(out, text.size());
  out.append(text);
  out.push_back(static_cast<char>(kMessageEnd));
  return out;
}

std::optional<std::string> DecodeString(std::string_view stream, std::string* error) {
  Reader r(stream);
  unsigned char record;
  int32_t rootId, headerId, major, minor;
  if (!r.Byte(record)) return Fail(error, "empty stream");
  if (record != kSerializedStreamHeader)
    return Fail(error, "does not start with a stream header record");
  if (!r.Int32(rootId) || !r.Int32(headerId) || !r.Int32(major) || !r.Int32(minor))
    return Fail(error, "truncated in the stream header");
  if (major != kMajorVersion || minor != kMinorVersion)
    return Fail(error,
                "unknown format version " + std::to_string(major) + "." + std::to_string(minor));
  if (headerId != kHeaderId) return Fail(error, "stream carries message headers");
  if (rootId != kRootId) return Fail(error, "unexpected root object id " + std::to_string(rootId));

  if (!r.Byte(record)) return Fail(error, "truncated after the stream header");
  if (record != kBinaryObjectString)
    return Fail(error, "root record is not a string (record type " + std::to_string(record) + ")");
  int32_t objectId;
  if (!r.Int32(objectId)) return Fail(error, "truncated in the string record");
  if (objectId != kRootId) return Fail(error, "string record is not the root object");
  uint32_t length;
  std::string why;
  if (!r.LengthPrefix(length, why)) return Fail(error, why);
  if (length > kMaxStringBytes)
    return Fail(error, "string of " + std::to_string(length) + " bytes is over the limit");
  // Both length checks come before Take, so a false length neither allocates a large string nor
  // moves the cursor past the end.
  if (length > r.remaining())
    return Fail(error, "string of " + std::to_string(length) + " bytes but only " +
                           std::to_string(r.remaining()) + " bytes follow");
  std::string text = r.Take(length);

  if (!r.Byte(record)) return Fail(error, "truncated before the end record");
  if (record != kMessageEnd) return Fail(error, "no end record after the string");
  if (r.remaining() != 0)
    return Fail(error, std::to_string(r.remaining()) + " bytes after the end record");
  return text;
}

}  // namespace nrbf
