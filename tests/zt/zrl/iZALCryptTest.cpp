/*
 * Covers the block scrambler, the password text built on it, CRC-32 and the digest classes. Fixed
 * inputs with known results guard data that is already stored, and round trips cover the random
 * parts, which have no fixed result. A scrambled block is one lead byte followed by the data;
 * password text is such a block plus four padding bytes, written as hexadecimal digits. The
 * scrambler constants are shared by the whole process, so a test that changes them has to put them
 * back before the next one runs.
 */
#include "zt/zrl/iZALCrypt.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <set>

#include "platform/rtl/RtlClasses.h"
#include "platform/rtl/RtlUnicode.h"
#include "zt/zrl/iZRLBuffers.h"
#include "zt/zrl/iZRLStrings.h"

namespace {

using namespace zt;

// The terminating zero is left out, so Raw("heslo") is 5 bytes and its block is 6.
TBytes Raw(const char* text) { return TBytes(text, text + std::strlen(text)); }
TBytes Hex(StringView hex) {
  TBytes out;
  ZRLBuffer::HexToBin(hex, out);
  return out;
}

// ---------------------------------------------------------------------------
// Scrambler

// Fixed blocks made under the built-in constants. Stored settings hold such
// text, so these must keep unscrambling to the same data.
TEST(ZALCrypt, StoredBlocksStillUnscramble) {
  struct Case {
    const char16_t* Block;
    TBytes Data;
  } cases[] = {
      {u"0AC9462548FC", Raw("heslo")},  // lead byte "0"
      {u"60551DA2F08B", Raw("heslo")},  // the same data under lead byte "Z"
      {u"0D", {}},                    // only a lead byte
  };
  for (const auto& c : cases) EXPECT_EQ(ZALCrypt::Decrypt(Hex(c.Block)), c.Data) << StringToUtf8(c.Block);
  EXPECT_EQ(ZALCrypt::Constants(), ZALCryptDefaultConstants);
}

TEST(ZALCrypt, RoundTripAndLeadByte) {
  EXPECT_EQ(ZALCrypt::Encrypt({}).size(), 1u);
  EXPECT_TRUE(ZALCrypt::Decrypt(ZALCrypt::Encrypt({})).empty());
  EXPECT_TRUE(ZALCrypt::Decrypt({}).empty());

  // Each byte value occurs once here, so a value that the scrambler maps wrongly shows up in the
  // round trip.
  TBytes all(256);
  for (int i = 0; i < 256; ++i) all[size_t(i)] = Byte(i);
  const TBytes inputs[] = {Raw("a"), Raw("heslo"), all, TBytes(1000, 0)};
  for (const auto& data : inputs) {
    // Every block of the same data starts with one of the 36 lead
    // characters, and blocks differ exactly when their lead bytes do.
    std::set<TBytes> blocks;
    std::set<Byte> leads;
    for (int i = 0; i < 300; ++i) {
      const TBytes block = ZALCrypt::Encrypt(data);
      ASSERT_EQ(block.size(), data.size() + 1);
      ASSERT_EQ(ZALCrypt::Decrypt(block), data);
      blocks.insert(block);
      leads.insert(block[0]);
    }
    // The lead is part of the block, so there can't be fewer blocks than leads. Equal counts
    // therefore prove that one lead gives one block: nothing but the lead byte varies between two
    // scrambles of the same data.
    EXPECT_EQ(blocks.size(), leads.size());
    EXPECT_GT(blocks.size(), 20u);  // 300 draws from 36 lead characters
    EXPECT_LE(blocks.size(), 36u);
  }
}

TEST(ZALCrypt, ConstantsAreAnOverridableSetting) {
  const TZALCryptConstants other{0x1234, 0x0101, 0xBEEF};
  const TBytes data = Raw("tajne");
  const TBytes stored = Hex(u"0AC9462548FC");  // "heslo" under the built-in constants
  struct Reset {
    ~Reset() { ZALCrypt::ResetConstants(); }
  } reset;  // the process setting comes back even when a check fails

  ZALCrypt::SetConstants(other);
  EXPECT_EQ(ZALCrypt::Constants(), other);
  const TBytes block = ZALCrypt::Encrypt(data);
  EXPECT_EQ(ZALCrypt::Decrypt(block), data);
  // Wrong constants raise no error; the call just returns other bytes, so a caller can't tell from
  // the call itself that the setting doesn't fit the data.
  EXPECT_NE(ZALCrypt::Decrypt(stored), Raw("heslo"));
  ZALCrypt::ResetConstants();

  EXPECT_EQ(ZALCrypt::Decrypt(stored), Raw("heslo"));
  EXPECT_NE(ZALCrypt::Decrypt(block), data);
  // Constants passed as an argument win over the process setting, which is back at the built-in
  // values here.
  EXPECT_EQ(ZALCrypt::Decrypt(block, other), data);
  EXPECT_EQ(ZALCrypt::Decrypt(ZALCrypt::Encrypt(data, other), other), data);
}

TEST(ZALPassword, StoredTextStillUnscrambles) {
  // Lead byte "K", padding "AB12".
  EXPECT_EQ(ZALPassword::Unscramble(u"7162C3078DB89357E8ED6DCF13"), S("Žltý kôň"));
  // 26 digits are 13 bytes: the lead, 8 characters in code page 1250 and 4 bytes of padding.
  // Lower-case digits are read as well, although Scramble writes upper case.
  EXPECT_EQ(ZALPassword::Unscramble(u"71fa368d9ba6221c18a4bb9357"), S("Žltý kôň"));
  EXPECT_EQ(ZALPassword::Unscramble(u"0D5758595A"), u"");
  // A trailing odd digit is ignored.
  EXPECT_EQ(ZALPassword::Unscramble(u"71D34FAE7B7AA7EB7FD83FF143D"), S("Žltý kôň"));
}

TEST(ZALPassword, ScrambleRoundTrip) {
  const String passwords[] = {u"", u"a", u"Heslo123", S("Žltý kôň úpel ďábelské ódy"), String(200, u'x')};
  for (const auto& pw : passwords) {
    const String text = ZALPassword::Scramble(pw);
    // One lead byte and four padding bytes add 5 to the length, and each byte takes two digits:
    // "Heslo123" gives 2 * (8 + 5) = 26. This holds because code page 1250 uses one byte for a
    // character.
    EXPECT_EQ(text.size(), 2 * (pw.size() + 5)) << StringToUtf8(pw);
    EXPECT_TRUE(ZRLString::IsHexString(text));
    EXPECT_EQ(text, ZRLString::AnsiUpperCase(text));
    EXPECT_EQ(ZALPassword::Unscramble(text), pw);
  }
  // A character code page 1250 cannot hold comes back as its substitute.
  EXPECT_EQ(ZALPassword::Unscramble(ZALPassword::Scramble(u"a\u4E2Db")), u"a?b");
}

TEST(ZALPassword, ShortAndBadText) {
  EXPECT_EQ(ZALPassword::Unscramble(u""), u"");
  EXPECT_EQ(ZALPassword::Unscramble(u"0D5758"), u"");      // 3 bytes: nothing left
  EXPECT_EQ(ZALPassword::Unscramble(u"0D57585900"), u"");  // 5 bytes: only the lead
  // The bad digit sits in the fourth byte, which belongs to the padding, so the padding has to be
  // valid hexadecimal too, although its value is dropped.
  EXPECT_THROW(ZALPassword::Unscramble(u"0D57585G5A"), ZRLBuffer::EHexadecimalConversion);
}

TEST(ZALPassword, Verify) {
  // Both start empty and therefore equal, which lets the loop run at least once.
  String a, b;
  // Two scrambles of one password differ in lead and padding most times.
  for (int i = 0; i < 50 && a == b; ++i) {
    a = ZALPassword::Scramble(u"Heslo");
    b = ZALPassword::Scramble(u"Heslo");
  }
  EXPECT_NE(a, b);
  // The two texts differ, so Verify has to compare the passwords behind them and not the texts.
  // The comparison is case-sensitive, as the next check shows.
  EXPECT_TRUE(ZALPassword::Verify(a, b));
  EXPECT_FALSE(ZALPassword::Verify(a, ZALPassword::Scramble(u"heslo")));
  // Empty text unscrambles to an empty password, so it matches a scrambled empty one.
  EXPECT_TRUE(ZALPassword::Verify(u"", ZALPassword::Scramble(u"")));
}

// ---------------------------------------------------------------------------
// CRC-32

TEST(ZALCRC32, Vectors) {
  struct Case {
    TBytes Bytes;
    Cardinal Crc;
  } cases[] = {
      {Raw("123456789"), 0xCBF43926u},  // the standard's check value
      {Raw(""), 0x00000000u},
      {Raw("a"), 0xE8B7BE43u},
      {TBytes{0x31, 0x00}, 0x8784154Du},  // the string "1" as UTF-16LE
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ZALCRC32::Calc(c.Bytes), c.Crc);
    EXPECT_EQ(ZALCRC32::Calc(c.Bytes.data(), Integer(c.Bytes.size())), c.Crc);
    // CalcEx works on the raw register: the caller supplies the start value and inverts the
    // result. For empty input the register comes back unchanged, and ~0xFFFFFFFF = 0 is the
    // expected sum.
    EXPECT_EQ(~ZALCRC32::CalcEx(c.Bytes.data(), Integer(c.Bytes.size()), 0xFFFFFFFFu), c.Crc);
    EXPECT_EQ(ZALCRC32::CalcSameAsPHP(c.Bytes.data(), Integer(c.Bytes.size()), 0xFFFFFFFFu), c.Crc);
  }
  // A string is summed over its UTF-16LE bytes, so u"1" equals the row 31 00 above and not the sum
  // of the single byte 31.
  EXPECT_EQ(ZALCRC32::Calc(u"1"), 0x8784154Du);
  EXPECT_EQ(ZALCRC32::Calc(S("Žltý")), 0xCE793786u);
  EXPECT_EQ(ZALCRC32::Calc(u""), 0u);
  // A negative length and a null pointer count as empty input and raise nothing.
  EXPECT_EQ(ZALCRC32::Calc("123456789", -5), 0u);
  EXPECT_EQ(ZALCRC32::Calc(nullptr, 10), 0u);
}

TEST(ZALCRC32, PiecewiseAndLongBuffersMatchZlib) {
  TBytes data(100000);
  for (size_t i = 0; i < data.size(); ++i) data[i] = Byte((i * 7919u) >> 3);
  const Cardinal expected = Cardinal(crc32(0, data.data(), uInt(data.size())));

  EXPECT_EQ(ZALCRC32::Calc(data), expected);
  EXPECT_EQ(ZALCRC32::CalcSameAsPHP(data.data(), Integer(data.size()), 0xFFFFFFFFu), expected);
  // Fed in uneven pieces through the raw register.
  Cardinal reg = 0xFFFFFFFFu;
  // The register goes from piece to piece without inversion; inverting it in between would spoil
  // the sum. The sizes add up to 1 + 4095 + 32768 + 40000 + 23136 = 100000, which the assertion
  // after the loop confirms.
  size_t at = 0;
  for (size_t piece : {1u, 4095u, 32768u, 40000u, 23136u}) {
    reg = ZALCRC32::CalcEx(data.data() + at, Integer(piece), reg);
    at += piece;
  }
  ASSERT_EQ(at, data.size());
  EXPECT_EQ(~reg, expected);
  // Another start value: CalcSameAsPHP is the inverted raw run.
  EXPECT_EQ(ZALCRC32::CalcSameAsPHP(data.data(), 40000, 0x12345678u),
            ~ZALCRC32::CalcEx(data.data(), 40000, 0x12345678u));
}

// ---------------------------------------------------------------------------
// Digests

TEST(ZALShaHash, KnownVectors) {
  struct Case {
    TShaHashAlgoritm Algorithm;
    const char16_t* Empty;
    const char16_t* Abc;
  } cases[] = {
      {aMD5, u"D41D8CD98F00B204E9800998ECF8427E", u"900150983CD24FB0D6963F7D28E17F72"},
      {aSHA1, u"DA39A3EE5E6B4B0D3255BFEF95601890AFD80709", u"A9993E364706816ABA3E25717850C26C9CD0D89D"},
      {aSHA256, u"E3B0C44298FC1C149AFBF4C8996FB92427AE41E4649B934CA495991B7852B855",
       u"BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
      {aSHA384,
       u"38B060A751AC96384CD9327EB1B1E36A21FDB71114BE07434C0CC7BF63F6E1DA274EDEBFE76F65FBD51AD2F14898B95B",
       u"CB00753F45A35E8BB5A03D699AC65007272C32AB0EDED1631A8B605A43FF5BED8086072BA1E7CC2358BAECA134C825A7"},
      {aSHA512,
       u"CF83E1357EEFB8BDF1542850D66D8007D620E4050B5715DC83F4A921D36CE9CE47D0D13C5D85F2B0FF8318D2877EEC2F6"
       u"3B931BD47417A81A538327AF927DA3E",
       u"DDAF35A193617ABACC417349AE20413112E6FA4E89A97EA20A9EEEE64B55D39A2192992A274FC1A836BA3C23A3FEEBBD4"
       u"54D4423643CE80E2A9AC94FA54CA49F"},
      {aSHA3_224, u"6B4E03423667DBB73B6E15454F0EB1ABD4597F9A1B078E3F5B5A6BC7",
       u"E642824C3F8CF24AD09234EE7D3C766FC9A3A5168D0C94AD73B46FDF"},
      {aSHA3_256, u"A7FFC6F8BF1ED76651C14756A061D662F580FF4DE43B49FA82D80A4B80F8434A",
       u"3A985DA74FE225B2045C172D6BD390BD855F086E3E9D525B46BFE24511431532"},
      {aSHA3_384,
       u"0C63A75B845E4F7D01107D852E4C2485C51A50AAAA94FC61995E71BBEE983A2AC3713831264ADB47FB6BD1E058D5F004",
       u"EC01498288516FC926459F58E2C6AD8DF9B473CB0FC08C2596DA7CF0E49BE4B298D88CEA927AC7F539F1EDF228376D25"},
      {aSHA3_512,
       u"A69F73CCA23A9AC5C8B567DC185A756E97C982164FE25859E0D1DCC1475C80A615B2123AF1F5F94C11E3E9402C3AC558F"
       u"500199D95B6D3E301758586281DCD26",
       u"B751850B1A57168A5693CD924B6B096E08F621827444F70D884F5D0240D2712E10E116E9192AF3C91A7EC57647E3934057"
       u"340B4CF408D5A56592F8274EEC53F0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.Algorithm));
    // BinToHex writes upper-case digits, so the vectors in the table have to be upper case as
    // well.
    EXPECT_EQ(ZRLBuffer::BinToHex(ZALShaHash::HashOfBytes({}, c.Algorithm)), c.Empty);
    EXPECT_EQ(ZRLBuffer::BinToHex(ZALShaHash::HashOfBytes(Raw("abc"), c.Algorithm)), c.Abc);
    // The row for bytes also serves for the string, because "abc" has the same bytes in code page
    // 1250 as in ASCII.
    EXPECT_EQ(ZRLBuffer::BinToHex(ZALShaHash::HashOfString(u"abc", c.Algorithm)), c.Abc);
    TBytesStream stream(Raw("abc"));
    EXPECT_EQ(ZRLBuffer::BinToHex(ZALShaHash::HashOfStream(&stream, c.Algorithm)), c.Abc);
  }
  // Strings are hashed as code page 1250.
  EXPECT_EQ(ZRLBuffer::BinToHex(ZALShaHash::HashOfString(S("Žltý kôň"), aSHA256)),
            u"3C0DAB5E05F7BD2FA4CC91E671841CD455C450E9EB489E483D905D947C1527EE");
}

TEST(ZALShaHash, UnsupportedAlgorithms) {
  struct Case {
    TShaHashAlgoritm Algorithm;
    const char16_t* Text;
  } cases[] = {
      {aHMAC_SHA256, u"Nepodporovaný algoritmus(9)"},
      {aHMAC_SHA512, u"Nepodporovaný algoritmus(10)"},
      {TShaHashAlgoritm(42), u"Nepodporovaný algoritmus(42)"},
  };
  for (const auto& c : cases) {
    try {
      ZALShaHash::HashOfBytes(Raw("abc"), c.Algorithm);
      ADD_FAILURE() << "no exception";
    } catch (const EZALShaHash& e) {
      EXPECT_EQ(e.Message(), c.Text);
    }
    TBytesStream stream(Raw("abc"));
    EXPECT_THROW(ZALShaHash::HashOfStream(&stream, c.Algorithm), EZALShaHash);
  }
}

// A memory stream that records the sizes its reads returned.
class CountingStream : public TBytesStream {
 public:
  using TBytesStream::TBytesStream;
  // Records what was returned and not what was asked for, so the short read that ends the hashing
  // is visible.
  Integer Read(void* buffer, Integer count) override {
    const Integer n = TBytesStream::Read(buffer, count);
    Reads.push_back(n);
    return n;
  }
  std::vector<Integer> Reads;
};

TEST(ZALShaHash, StreamIsHashedWholeInBlocks) {
  struct Case {
    size_t Size;
    std::vector<Integer> Reads;
  } cases[] = {
      {0, {0}},
      {100, {100}},
      {65536, {65536, 0}},  // a full block asks once more
      {65537, {65536, 1}},
      {200000, {65536, 65536, 65536, 3392}},
  };
  for (const auto& c : cases) {
    TBytes data(c.Size);
    for (size_t i = 0; i < data.size(); ++i) data[i] = Byte(i * 31 + (i >> 8));
    CountingStream stream(data);
    // Starting at the end proves that HashOfStream rewinds by itself; it leaves the stream at the
    // end again.
    stream.SetPosition(Int64(c.Size));  // wherever it stood, the whole content counts
    EXPECT_EQ(ZALShaHash::HashOfStream(&stream, aSHA1), ZALShaHash::HashOfBytes(data, aSHA1)) << c.Size;
    EXPECT_EQ(stream.Reads, c.Reads) << c.Size;
    EXPECT_EQ(stream.Position(), Int64(c.Size));
  }
}

TEST(ZALShaHash, HashObjectsDirectly) {
  // Pieces hashed one after another equal the whole; a finished object can
  // be initialised again.
  ZALShaHash::TSHA3Hash hash(32);
  for (int round = 0; round < 2; ++round) {
    hash.Initialize();
    hash.Hash("a", 1);
    hash.Hash("bc", 2);
    // A negative length adds nothing, so the digest is still that of "abc".
    hash.Hash("ignored", -3);
    EXPECT_EQ(ZRLBuffer::BinToHex(hash.Finalize()),
              u"3A985DA74FE225B2045C172D6BD390BD855F086E3E9D525B46BFE24511431532");
  }
  ZALShaHash::TSHA2Hash sha384(ZALShaHash::sha2_384);
  // Hash asserts until Initialize has been called. The object remains usable after that, and its
  // digest has 384 / 8 = 48 bytes.
  EXPECT_THROW(sha384.Hash("a", 1), EAssertionFailed);
  sha384.Initialize();
  EXPECT_EQ(sha384.Finalize().size(), 48u);
  // The argument is the digest size in bytes, as in the 32 above, and the constructor itself
  // rejects an unsupported one.
  EXPECT_THROW(ZALShaHash::TSHA3Hash(20), EAssertionFailed);
}

}  // namespace
