#include "foundation/md5.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string HexOf(const CMd5& md5) {
  unsigned char digest[16];
  md5.GetDigest(digest);
  return DigestToHex(digest);
}

// The first message after Init gives the standard digest, whatever its length relative to the
// 64-byte block (55 and 56 bytes straddle the padding boundary).
TEST(Md5, FirstMessageGivesTheStandardDigest) {
  struct Case {
    std::string message;
    const char* hex;
  };
  const Case cases[] = {
      {"a", "0cc175b9c0f1b6a831c399e269772661"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
      {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
      {std::string(55, 'x'), "04364420e25c512fd958a70738aa8f72"},
      {std::string(56, 'x'), "668a72d5ba17f08e62dabcafad6db14b"},
      {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
       "57edf4a22be3c955ac49da2e2107b67a"},
  };
  for (const Case& c : cases) {
    CMd5 bytes;
    bytes.HashBytes(c.message.data(), c.message.size());
    EXPECT_EQ(HexOf(bytes), c.hex) << c.message;
    CMd5 text;
    text.HashString(c.message.c_str());
    EXPECT_EQ(HexOf(text), c.hex) << c.message;
  }
}

// Finishing a message does not reset the context: the next message continues from its state and
// bit count, which is the standard digest of (first message, its padding, next message).
TEST(Md5, LaterMessagesContinueTheContext) {
  struct Case {
    std::string first, second, third;
    const char* hex;
  };
  const Case cases[] = {
      {"abc", "abc", "", "db4bf4c741ea1346f23b6dcbb0d91b84"},
      {"font.def", std::string(70, 'x'), "", "1fa15e0df49bb09f1c4b9cfb3e1e8412"},
      {std::string(64, 'a'), "b", "c", "c958fa7ff86058d8a6a192107a10178c"},
      // An empty message in between changes nothing.
      {"abc", "", "d", "26199edc0684cec27628b74c32bdcbe5"},
  };
  for (const Case& c : cases) {
    CMd5 md5;
    md5.HashBytes(c.first.data(), c.first.size());
    md5.HashBytes(c.second.data(), c.second.size());
    md5.HashBytes(c.third.data(), c.third.size());
    EXPECT_EQ(HexOf(md5), c.hex) << c.first << " / " << c.second << " / " << c.third;
  }
}

// An empty message leaves even a fresh context as it is; Init starts over.
TEST(Md5, EmptyMessageAndInit) {
  CMd5 md5;
  md5.HashString("");
  EXPECT_EQ(HexOf(md5), "0123456789abcdeffedcba9876543210");
  md5.HashString("abc");
  md5.Init();
  md5.HashString("abc");
  EXPECT_EQ(HexOf(md5), "900150983cd24fb0d6963f7d28e17f72");
}

}  // namespace
