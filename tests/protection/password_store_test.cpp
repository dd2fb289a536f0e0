/*
 * Tests the password store. Passwords are kept as RC4 output whose keystream starts at byte 256,
 * under a built-in key unless another key has been set. Rc4Drop256 is checked against published
 * keystream rows and for being its own inverse. EncodePassword and DecodePassword are checked for
 * length, round trip and a pinned value under the built-in key. The key is process-wide state that
 * ResetCipherState also clears, so the fixture calls it before and after each test.
 */
#include "protection/password_store.h"
#include "hex.h"
#include "protection/code_cipher.h"
#include "protection/rc4.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class PasswordStoreTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetCipherState(); }
    void TearDown() override { ResetCipherState(); }
};

// One published row, each field 16 keystream bytes in hex.
struct Rc4Vector {
    const char* key;
    const char* at256;  // keystream bytes 256..271
    const char* at496;  // keystream bytes 496..511
    const char* at512;  // keystream bytes 512..527
};

// RFC 6229 keystream rows at offsets 256, 496 and 512.
constexpr Rc4Vector kRfc6229[] = {
    {"0102030405", "1CFCF62B03EDDB641D77DFCF7F8D8C93", "42B7D0CDD918A8A33DD51781C81F4041",
     "6459844432A7DA923CFB3EB4980661F6"},
    {"01020304050607", "D0FDB583073CE85AB83917740EC011D5", "75F81411E871CFFA70B90C74C592E454",
     "0BB87202938DAD609E87A5A1B079E5E4"},
    {"0102030405060708090A0B0C0D0E0F10", "D39D566BC6BCE3010768151549F3873F",
     "B6D1E6C4A5E4771CAD79538DF295FB11", "C68C1D5C559A974123DF1DBC52A43B89"},
    {"0102030405060708090A0B0C0D0E0F101112131415161718191A1B1C1D1E1F20",
     "02E1E7056B0F623900496422943E97B6", "91CB93C787964E10D9527D999C6F936B",
     "49B18B42F8E8367CBEB5EF104BA1C7CD"},
    {"833222772A", "F0DAF5BAB3D596839857846F73FBFE5A", "1C7E2FC4639232FE297584B296996BC8",
     "3DB9B249406CC8EDFFAC55CCD322BA12"},
};

TEST(Rc4Drop256, MatchesTheRfcKeystreamFromByte256On) {
    for (const Rc4Vector& vector : kRfc6229) {
        SCOPED_TRACE(vector.key);
        // Enciphering 272 zero bytes returns the keystream itself. Output byte 0 is keystream byte
        // 256, so offset 496 sits at 240 and offset 512 at 256.
        const std::string keystream = Rc4Drop256(std::string(272, '\0'), FromHex(vector.key));
        ASSERT_EQ(keystream.size(), 272u);
        EXPECT_EQ(ToHex(keystream.substr(0, 16)), vector.at256);
        EXPECT_EQ(ToHex(keystream.substr(240, 16)), vector.at496);
        EXPECT_EQ(ToHex(keystream.substr(256, 16)), vector.at512);
    }
}

TEST(Rc4Drop256, IsItsOwnInverse) {
    // Built with an explicit length of 10, so the embedded zero and the 0xFF byte are kept.
    const std::string data = std::string("any\0bytes\xFF", 10);
    const std::string once = Rc4Drop256(data, "key");
    EXPECT_NE(once, data);
    // RC4 XORs the data with a keystream that depends only on the key, so a second pass restores
    // it.
    EXPECT_EQ(Rc4Drop256(once, "key"), data);
}

TEST_F(PasswordStoreTest, StoredPasswordHasOneBytePerPasswordByte) {
    const std::string passwords[] = {"a", "abcde", "Pa$$w0rd 'quoted'", "p\xC3\xA4ssw\xC3\xB6rd",
                                     std::string(300, 'z')};
    for (const std::string& password : passwords) {
        SCOPED_TRACE(password.substr(0, 20));
        const std::string stored = EncodePassword(password);
        // There is no header or padding, so 300 bytes in give 300 bytes out.
        EXPECT_EQ(stored.size(), password.size());
        EXPECT_NE(stored, password);
        EXPECT_EQ(DecodePassword(stored), password);
    }
}

TEST_F(PasswordStoreTest, EmptyPasswordIsStoredEmpty) {
    EXPECT_EQ(EncodePassword(""), "");
}

// Pins the built-in key: changing it would lock out every existing database.
TEST_F(PasswordStoreTest, BuiltInKeyGivesTheKnownStoredValue) {
    EXPECT_EQ(PasswordKey(), BuiltInPasswordKey());
    // Seven password bytes give seven stored bytes, 14 hex digits.
    EXPECT_EQ(ToHex(EncodePassword("secret1")), "9141735BA1BFF9");
    EXPECT_EQ(DecodePassword(FromHex("9141735BA1BFF9")), "secret1");
}

TEST_F(PasswordStoreTest, ASetKeyReplacesTheBuiltInOneUntilCleared) {
    const std::string underBuiltIn = EncodePassword("secret1");
    SetPasswordKey("site-specific key");
    EXPECT_EQ(PasswordKey(), "site-specific key");
    // A set key is used directly as the RC4 key.
    EXPECT_EQ(EncodePassword("secret1"), Rc4Drop256("secret1", "site-specific key"));
    EXPECT_NE(EncodePassword("secret1"), underBuiltIn);

    // Setting an empty key brings back the built-in one, and with it the values stored before.
    SetPasswordKey("");
    EXPECT_EQ(PasswordKey(), BuiltInPasswordKey());
    EXPECT_EQ(EncodePassword("secret1"), underBuiltIn);
}

}  // namespace
