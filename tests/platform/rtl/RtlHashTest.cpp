#include "platform/rtl/RtlHash.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace rtl;

// The published lookup3 self-test values, and a chain of calls that feeds
// one result into the next as the parameters' fingerprints do.
TEST(RtlHash, HashLittleMatchesLookup3) {
  const char* text = "Four score and seven years ago";
  struct Case {
    const char* Key;
    size_t Length;
    Cardinal Init;
    Cardinal Expected;
  };
  const Case cases[] = {
      {"", 0, 0, 0xdeadbeefu},
      {"", 0, 0xdeadbeefu, 0xbd5b7ddeu},
      {text, 30, 0, 0x17770551u},
      {text, 30, 1, 0xcd628161u},
  };
  for (const auto& c : cases) EXPECT_EQ(HashLittle(c.Key, c.Length, c.Init), c.Expected) << c.Key;

  // Every tail length (0..12 bytes after whole blocks) gives its own value,
  // and the signed form is the same bits.
  Cardinal previous = 0;
  for (size_t n = 0; n <= 30; ++n) {
    const Cardinal h = HashLittle(text, n, 0);
    EXPECT_NE(h, previous) << n;
    EXPECT_EQ(Cardinal(BobJenkinsHash(text, Integer(n), 0)), h);
    previous = h;
  }
  Integer chained = 0;
  chained = BobJenkinsHash("ab", 2, chained);
  chained = BobJenkinsHash("c", 1, chained);
  EXPECT_EQ(Cardinal(chained), HashLittle("c", 1, HashLittle("ab", 2, 0)));
}

}  // namespace
