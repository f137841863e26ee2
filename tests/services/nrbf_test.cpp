// The one-string binary record stream: exact bytes written, the length prefix at its byte
// boundaries, and the malformed streams that must be refused rather than half-read.
#include "services/nrbf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Takes ints so that values above 0x7F can be listed without a cast. Zero bytes are kept, where a
// plain string literal would end at the first one.
std::string Bytes(std::initializer_list<int> values) {
  std::string s;
  for (int v : values) s.push_back(static_cast<char>(v));
  return s;
}

// Header record (root 1, header -1, version 1.0) and the string record's type and id.
const std::string kHeader = Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00,
                                   0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
// The id is four bytes, lowest first, and must equal the root id in the header, since that is how
// the stream names its one object.
const std::string kStringRecord = Bytes({0x06, 0x01, 0x00, 0x00, 0x00});

TEST(NrbfEncode, TinyDocumentIsByteExact) {
  // Written out in full and not put together from kHeader and kStringRecord, so a mistake in those
  // constants would show up here.
  const std::string expected =
      Bytes({0x00, 0x01, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,
             0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,  // header
             0x06, 0x01, 0x00, 0x00, 0x00, 0x07,              // string record, id 1, 7 bytes
             '{',  '"',  'a',  '"',  ':',  '1',  '}',         //
             0x0B});                                          // end
  EXPECT_EQ(nrbf::EncodeString(R"({"a":1})"), expected);
  EXPECT_EQ(nrbf::DecodeString(expected), R"({"a":1})");
}

TEST(NrbfEncode, LengthIsTheUtf8ByteCount) {
  const std::string text = "caf\xC3\xA9";  // 4 characters, 5 bytes
  // The prefix is 5 and not 4. Counting characters would make a reader stop one byte early and
  // take the last text byte for the end record.
  EXPECT_EQ(nrbf::EncodeString(text), kHeader + kStringRecord + Bytes({0x05}) + text + "\x0B");
  EXPECT_EQ(nrbf::DecodeString(nrbf::EncodeString(text)), text);
}

struct PrefixCase {
  size_t length;
  std::string prefix;
};

TEST(NrbfLengthPrefix, SevenBitsPerByteAtEveryBoundary) {
  // The low seven bits go first and the top bit means that more follow: 300 is 2 * 128 + 44, so 44
  // with the top bit set gives 0xAC, then 0x02. The other pairs sit on both sides of each point
  // where a byte is added, such as 16383 and 16384.
  const PrefixCase cases[] = {
      {0, Bytes({0x00})},
      {1, Bytes({0x01})},
      {127, Bytes({0x7F})},
      {128, Bytes({0x80, 0x01})},
      {300, Bytes({0xAC, 0x02})},
      {16383, Bytes({0xFF, 0x7F})},
      {16384, Bytes({0x80, 0x80, 0x01})},
      {2097151, Bytes({0xFF, 0xFF, 0x7F})},
      {2097152, Bytes({0x80, 0x80, 0x80, 0x01})},
  };
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE("length " + std::to_string(c.length));
    std::string prefix;
    // The prefix is appended to what the string already holds, so it has to start empty here.
    nrbf::AppendLengthPrefix(prefix, c.length);
    EXPECT_EQ(prefix, c.prefix);

    // Repeats the check on a whole stream, where a wrong prefix would also shift the text and the
    // end record.
    const std::string text(c.length, 'x');
    const std::string stream = nrbf::EncodeString(text);
    EXPECT_EQ(stream, kHeader + kStringRecord + c.prefix + text + "\x0B");
    std::string error;
    EXPECT_EQ(nrbf::DecodeString(stream, &error), text) << error;
  }
}

TEST(NrbfDecode, AcceptsTheLongestStringAndNoLonger) {
  // The limit itself still counts as valid. A comparison that is off by one fails either here or
  // in the check below.
  const std::string longest(nrbf::kMaxStringBytes, 'x');
  EXPECT_EQ(nrbf::DecodeString(nrbf::EncodeString(longest)), longest);

  // One byte more is refused on its prefix, even with all the bytes present.
  const std::string tooLong(nrbf::kMaxStringBytes + 1, 'x');
  std::string error;
  // The encoder does not enforce the limit, so a complete, well-formed stream can be made for the
  // decoder to refuse.
  EXPECT_FALSE(nrbf::DecodeString(nrbf::EncodeString(tooLong), &error));
  EXPECT_NE(error.find("over the limit"), std::string::npos) << error;
}

struct BadStream {
  const char* name;
  std::string bytes;
  // Matching a part ties each case to its own check, so a stream refused for some other reason
  // still fails the test.
  const char* reason;  // part of the error text
};

TEST(NrbfDecode, RefusesMalformedStreams) {
  const std::string good = nrbf::EncodeString(R"({"a":1})");
  // Length prefix and text without the end record, for the cases that put something else after it.
  const std::string body = Bytes({0x07}) + R"({"a":1})";
  // Changes one byte of a copy, so all the other fields stay valid. Byte 0 is the record type; the
  // root id starts at 1, the header id at 5, the versions at 9 and 13, the string record at 17 and
  // its id at 18.
  auto withByte = [&](size_t at, int value) {
    std::string s = good;
    s[at] = static_cast<char>(value);
    return s;
  };
  // Five prefix bytes carry 35 bits, so a last byte of 0x7F goes above 32 bits, while 0x0F gives
  // 4294967295, which fits and is stopped by the size limit instead. The prefix 81 80 80 08 is 8 *
  // 2097152 + 1 = 16777217, one over 16 MiB. A length of 0x10 asks for 16 bytes where seven of
  // text and the end record make 8.
  const BadStream cases[] = {
      {"empty", "", "empty"},
      {"not a header record", withByte(0, 0x01), "stream header"},
      {"truncated header", good.substr(0, 9), "truncated in the stream header"},
      {"version 2.0", withByte(9, 0x02), "version"},
      {"minor version 1", withByte(13, 0x01), "version"},
      {"message headers", withByte(5, 0x00), "headers"},
      {"root id 2", withByte(1, 0x02), "root object id"},
      {"header only", kHeader, "truncated after the stream header"},
      {"root is an array record", withByte(17, 0x07), "not a string"},
      {"string id 2", withByte(18, 0x02), "not the root"},
      {"truncated object id", kHeader + Bytes({0x06, 0x01, 0x00}),
       "truncated in the string record"},
      {"truncated length", kHeader + kStringRecord + Bytes({0x80}),
       "truncated in the string length"},
      {"length of six bytes", kHeader + kStringRecord + Bytes({0x80, 0x80, 0x80, 0x80, 0x80, 0x01}),
       "longer than five bytes"},
      {"length above 32 bits", kHeader + kStringRecord + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x7F}),
       "above 32 bits"},
      {"length of 4 GiB - 1", kHeader + kStringRecord + Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}) + "x",
       "over the limit"},
      {"length over 16 MiB", kHeader + kStringRecord + Bytes({0x81, 0x80, 0x80, 0x08}) + "x",
       "over the limit"},
      {"length past the end", kHeader + kStringRecord + Bytes({0x10}) + R"({"a":1})" + "\x0B",
       "only 8 bytes follow"},
      {"no end record", kHeader + kStringRecord + body, "truncated before the end record"},
      {"wrong end record", kHeader + kStringRecord + body + "\x0C", "no end record"},
      {"second string record", kHeader + kStringRecord + body + kStringRecord + body + "\x0B",
       "no end record"},
      {"bytes after the end", good + "junk", "4 bytes after the end record"},
  };
  for (const BadStream& c : cases) {
    SCOPED_TRACE(c.name);
    std::string error;
    EXPECT_EQ(nrbf::DecodeString(c.bytes, &error), std::nullopt);
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
  }
  // Every prefix of a good stream is refused, without reading past the end.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_EQ(nrbf::DecodeString(good.substr(0, n)), std::nullopt) << n << " bytes";
}

}  // namespace
