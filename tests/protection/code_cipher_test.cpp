/*
 * Tests the code cipher that stores licence codes. EncipherText builds a frame of two random words
 * no larger than 2^31 − 1, a little-endian length word, the code and zero padding to whole 8-byte
 * blocks, then CBC-enciphers it with Blowfish in the dealt arrangement under a zero IV.
 * DecipherText reverses this and returns any value that cannot be such a frame unchanged. The
 * local helpers open and seal frames directly with the Blowfish calls, so tests can inspect or
 * forge the plain frame. The cipher keeps process-wide state (current password, password key, key
 * schedules) that EncryptCode and the password accessors read, so the fixture resets it around
 * every test.
 */
#include "protection/code_cipher.h"
#include "hex.h"
#include "protection/blowfish.h"
#include "protection/password_store.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

class CodeCipherTest : public ::testing::Test {
  protected:
    // Reset on both sides, so a password or key left by one test cannot change another test's
    // stored values.
    void SetUp() override { ResetCipherState(); }
    void TearDown() override { ResetCipherState(); }
};

// The plain frame inside a stored value, read with the cipher's own layout.
std::string OpenFrame(const std::string& stored, const std::string& key) {
    // Zero IV and the dealt arrangement, as the stored format uses; every block is deciphered,
    // including the block that holds the random words.
    BlowfishState state;
    ScheduleBlowfishKey(state, key, SBoxArrangement::kDealt);
    std::string frame = stored;
    CbcDecipher(state, frame, BlowfishBlock{});
    return frame;
}

// Inverse of OpenFrame: enciphers a hand-built frame of whole 8-byte blocks, such as one whose
// length word does not fit, exactly as a stored value would be.
std::string SealFrame(const std::string& frame, const std::string& key) {
    BlowfishState state;
    ScheduleBlowfishKey(state, key, SBoxArrangement::kDealt);
    std::string stored = frame;
    CbcEncipher(state, stored, BlowfishBlock{});
    return stored;
}

// Reads 4 bytes at offset with the first byte lowest. The loop starts at the last byte, so it ends
// in the top bits after three shifts; bytes 01 02 03 04 give 0x04030201.
std::uint32_t LittleEndianAt(const std::string& bytes, std::size_t offset) {
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i) {
        value = (value << 8) | static_cast<unsigned char>(bytes[offset + i]);
    }
    return value;
}

// Inverse of LittleEndianAt: 100 (0x64) becomes the bytes 64 00 00 00.
std::string LittleEndian(std::uint32_t value) {
    std::string bytes;
    for (int i = 0; i < 4; ++i) {
        bytes.push_back(static_cast<char>(value >> (8 * i)));
    }
    return bytes;
}

TEST_F(CodeCipherTest, StoredSizeIsTheFrameRoundedToWholeBlocks) {
    struct Case {
        std::size_t codeLength;
        std::size_t storedLength;
    };
    // The 12 header bytes plus the code, rounded up to 8: 4 + 12 = 16 needs no padding, while 5 +
    // 12 = 17 rounds up to 24.
    const Case cases[] = {{1, 16}, {4, 16}, {5, 24}, {12, 24}, {13, 32}, {20, 32}, {21, 40}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codeLength);
        const std::string code(c.codeLength, 'Q');
        const std::string stored = EncipherText(code, "passw0rd");
        EXPECT_EQ(stored.size(), c.storedLength);
        EXPECT_EQ(StoredCodeLength(c.codeLength), c.storedLength);
        EXPECT_EQ(DecipherText(stored, "passw0rd"), code);
    }
}

TEST_F(CodeCipherTest, PaddingStaysWithinOneBlock) {
    for (std::size_t n = 1; n <= 64; ++n) {
        const std::size_t stored = EncipherText(std::string(n, 'a'), "key12").size();
        EXPECT_EQ(stored % 8, 0u) << n;
        // The overhead is the 12 header bytes plus 0 to 7 padding bytes, hence 12 to 19.
        EXPECT_GE(stored - n, 12u) << n;
        EXPECT_LE(stored - n, 19u) << n;
    }
}

TEST_F(CodeCipherTest, FrameHoldsRandomWordsLengthCodeAndZeroPadding) {
    const std::string code = "AB12-CD34-E";  // 11 bytes: one byte of padding
    // Over 32 draws, more than 30 distinct first words allows at most one repeat.
    std::set<std::uint32_t> firstWords;
    for (int i = 0; i < 32; ++i) {
        const std::string frame = OpenFrame(EncipherText(code, "frame-key"), "frame-key");
        // 11 + 12 = 23 bytes of frame, padded to 24.
        ASSERT_EQ(frame.size(), 24u);
        // Bytes 0–7 hold the two random words, bytes 8–11 the length, and the code starts at byte
        // 12.
        const std::uint32_t r1 = LittleEndianAt(frame, 0);
        const std::uint32_t r2 = LittleEndianAt(frame, 4);
        EXPECT_LE(r1, 2147483647u);
        EXPECT_LE(r2, 2147483647u);
        EXPECT_EQ(LittleEndianAt(frame, 8), code.size());
        EXPECT_EQ(frame.substr(12, code.size()), code);
        EXPECT_EQ(frame.substr(23), "\0"s);
        firstWords.insert(r1);
    }
    EXPECT_GT(firstWords.size(), 30u);  // drawn afresh for every code
}

TEST_F(CodeCipherTest, CodesOfAnyBytesComeBackUnchanged) {
    std::string everyByte;
    for (int b = 0; b < 256; ++b) {
        everyByte.push_back(static_cast<char>(b));
    }
    // Quotes, embedded and lone zero bytes, multi-byte UTF-8, a code far longer than one block and
    // all 256 byte values; none may be cut at a zero or altered.
    const std::string codes[] = {
        "Z",
        "O'Brien \"Pro\" `key`",
        "AB\0CD\0"s,
        "\0"s,
        "Gr\xC3\xBC\xC3\x9F"
        "e-\xE6\x97\xA5\xE6\x9C\xAC-\xC3\x89t\xC3\xA9",  // UTF-8 letters
        std::string(300, 'x'),
        everyByte,
    };
    for (const std::string& code : codes) {
        SCOPED_TRACE(ToHex(code.substr(0, 16)));
        EXPECT_EQ(DecipherText(EncipherText(code, "s3cret"), "s3cret"), code);
    }
}

TEST_F(CodeCipherTest, SameCodeTwiceGivesDifferentValuesThatBothDecipher) {
    const std::string first = EncipherText("XXXX-YYYY", "pass1");
    const std::string second = EncipherText("XXXX-YYYY", "pass1");
    EXPECT_NE(first, second);
    // With a zero IV the first stored block comes from the random words alone, so fresh words make
    // it differ even for the same code.
    EXPECT_NE(first.substr(0, 8), second.substr(0, 8));
    EXPECT_EQ(DecipherText(first, "pass1"), "XXXX-YYYY");
    EXPECT_EQ(DecipherText(second, "pass1"), "XXXX-YYYY");
}

// Pins the stored format: layout of the S-boxes, byte orders, frame and chaining.
// Computed by an independent implementation.
TEST_F(CodeCipherTest, FixedRandomWordsGiveTheKnownStoredValue) {
    // The two random words are passed in, so the output is fixed and can be compared with a
    // reference; 2147483646 is one below the largest allowed word.
    const std::string stored = detail::EncipherTextWithRandom("ABCD-EFGH-1234-5678", "Licence#Pass",
                                                              123456789, 2147483646);
    EXPECT_EQ(ToHex(stored), "51726C383FC77D9979EA5B6DCF9490D875CF6FCF70B6D0C0595ED419B6F46681");
    EXPECT_EQ(DecipherText(stored, "Licence#Pass"), "ABCD-EFGH-1234-5678");
}

TEST_F(CodeCipherTest, OnlyTheFirst72KeyBytesCount) {
    std::string longKey;
    for (int i = 0; i < 100; ++i) {
        // A 100-byte key cycling from '!'; only its first 72 bytes may affect the result, so
        // cutting it to 72 changes nothing and cutting it to 71 does.
        longKey.push_back(static_cast<char>('!' + i % 90));
    }
    const auto encipher = [](const std::string& key) {
        return detail::EncipherTextWithRandom("code-123", key, 7, 9);
    };
    EXPECT_EQ(encipher(longKey), encipher(longKey.substr(0, 72)));
    EXPECT_NE(encipher(longKey), encipher(longKey.substr(0, 71)));
}

TEST_F(CodeCipherTest, OneByteKeyWorks) {
    const std::string stored = EncipherText("SERIAL-9", "k");
    EXPECT_EQ(DecipherText(stored, "k"), "SERIAL-9");
    // With the random words fixed, any difference comes from the key alone.
    EXPECT_NE(detail::EncipherTextWithRandom("SERIAL-9", "k", 1, 2),
              detail::EncipherTextWithRandom("SERIAL-9", "j", 1, 2));
}

TEST_F(CodeCipherTest, SwitchingKeysReschedules) {
    const std::string underOld = EncipherText("old-code", "old-pass");
    const std::string underNew = EncipherText("new-code", "new-pass");
    EXPECT_EQ(DecipherText(underOld, "old-pass"), "old-code");
    // Under a key other than the one used, the result is meaningless bytes, not the code.
    EXPECT_NE(DecipherText(underOld, "new-pass"), "old-code");
    EXPECT_EQ(DecipherText(underNew, "new-pass"), "new-code");
    // Going back to the first key after the second still works, so the schedule follows each
    // call's key.
    EXPECT_EQ(DecipherText(underOld, "old-pass"), "old-code");
}

TEST_F(CodeCipherTest, EmptyKeyIsScheduledNotMistakenForNoSchedule) {
    // An empty key is used as a key in its own right and still round-trips.
    const std::string stored = EncipherText("abc", "");
    EXPECT_EQ(DecipherText(stored, ""), "abc");
    EXPECT_NE(stored, detail::EncipherTextWithRandom("abc", "x", 0, 0));
}

TEST_F(CodeCipherTest, ValuesThatCannotBeStoredCodesComeBackUnchanged) {
    // Every length that is not a whole number of blocks of at least 16 bytes.
    for (std::size_t length = 0; length <= 40; ++length) {
        // Stored codes are whole 8-byte blocks of at least 16 bytes, since even an empty code's 12
        // header bytes pad to 16; any other length, such as 15 or 17, is passed through.
        if (length >= 16 && length % 8 == 0) {
            continue;
        }
        const std::string value(length, '\x27');
        EXPECT_EQ(DecipherText(value, "pass1"), value) << length;
    }
    // Whole blocks whose length word does not fit: padding would be < 0 or > 7.
    const std::uint32_t badLengths[] = {5, 100, 0x7FFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFF4u};
    for (std::uint32_t n : badLengths) {
        // A 16-byte frame with four code bytes, so only length words 0 to 4 fit; 5 would need 17
        // bytes, and 0xFFFFFFF4 is 12 short of 2^32, so a 32-bit sum 12 + n wraps to 0.
        const std::string frame = LittleEndian(1) + LittleEndian(2) + LittleEndian(n) + "ABCD";
        const std::string stored = SealFrame(frame, "pass1");
        // Such a frame comes back as the stored bytes themselves, not as a partial code.
        EXPECT_EQ(DecipherText(stored, "pass1"), stored) << n;
    }
    // A plain code found in a database that has a password.
    EXPECT_EQ(DecipherText("PLAIN-CODE-1234-5678-ABC", "pass1"), "PLAIN-CODE-1234-5678-ABC");
}

// The appending reader gives what DecipherText gives, for codes, for values
// that are no code and for frames whose length word does not fit, and leaves
// what `out` held before it alone.
TEST_F(CodeCipherTest, AppendingReaderAgreesWithDecipherText) {
    // Real codes, including an empty one, an empty value, plain text, 24 bytes of one repeated
    // value and two forged frames with length words that do not fit.
    std::vector<std::string> values = {
        EncipherText("", "pass1"),
        EncipherText("A", "pass1"),
        EncipherText("ABCDE-FGHIJ-KLMNO-PQRST-UVWXY", "pass1"),
        EncipherText("with\0zero\x1f"s, "pass1"),
        "",
        "PLAIN-CODE-1234-5678-ABC",
        std::string(24, '\x27'),
        SealFrame(LittleEndian(1) + LittleEndian(2) + LittleEndian(100) + "ABCD", "pass1"),
        SealFrame(LittleEndian(1) + LittleEndian(2) + LittleEndian(0xFFFFFFF4u) + "ABCD", "pass1"),
    };
    for (const std::string& stored : values) {
        // out starts non-empty, so the check also shows the result goes after what was already
        // there.
        std::string out = "before|";
        AppendDecipheredText(stored, "pass1", out);
        EXPECT_EQ(out, "before|" + DecipherText(stored, "pass1")) << ToHex(stored);
        // Under another key: the same meaningless bytes, or the value unchanged.
        std::string other;
        AppendDecipheredText(stored, "other", other);
        EXPECT_EQ(other, DecipherText(stored, "other")) << ToHex(stored);
    }
}

TEST_F(CodeCipherTest, EncryptCodeUsesTheGivenOrTheCurrentPassword) {
    struct Case {
        const char* value;
        const char* password;
        const char* current;
        const char* expectedKey;  // nullptr: the result is empty
    };
    // An empty value always gives an empty result. Otherwise the given password wins, the current
    // one is the fallback, and with neither the result is empty.
    const Case cases[] = {
        {"", "given", "", nullptr},       {"", "", "current", nullptr},
        {"CODE-1", "", "", nullptr},      {"CODE-1", "", "current", "current"},
        {"CODE-1", "given", "", "given"}, {"CODE-1", "given", "current", "given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.value) + "|" + c.password + "|" + c.current);
        SetCurrentPassword(c.current);
        const std::string stored = EncryptCode(c.value, c.password);
        if (c.expectedKey == nullptr) {
            EXPECT_EQ(stored, "");
        } else {
            // "CODE-1" is 6 bytes, 18 with the header, padded to 24.
            EXPECT_EQ(stored.size(), 24u);
            EXPECT_EQ(DecipherText(stored, c.expectedKey), c.value);
        }
    }
}

TEST_F(CodeCipherTest, ResetForgetsThePasswordsAndTheSchedule) {
    SetCurrentPassword("current");
    SetPasswordKey("another key");
    ResetCipherState();
    EXPECT_EQ(CurrentPassword(), "");
    // After a reset the password key falls back to the built-in one, not to empty.
    EXPECT_EQ(PasswordKey(), BuiltInPasswordKey());
}

}  // namespace
