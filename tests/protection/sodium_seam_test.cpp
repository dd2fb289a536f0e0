// The libsodium seam against the library's published known answers, and what
// the program relies on beyond them: a changed byte or another key never
// opens, every seal has its own nonce, secrets are wiped.
#include "protection/sodium/sodium_seam.h"
#include "hex.h"

#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <string>

namespace {

// Each byte goes through unsigned char before tolower, since passing a negative char is undefined.
// Lowercasing makes the comparison independent of which case ToHex prints, because every expected
// hex string below is lowercase.
std::string Lower(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// Argon2id known answers from libsodium's own tests (pwhash_argon2id, vectors
// 0 and 6 and the one whose output is too short to be allowed).
struct DerivationCase {
    const char* passwordHex;
    const char* saltHex;  // only the first 16 bytes are the salt
    std::size_t length;
    unsigned long long passes;
    std::size_t memoryBytes;
    const char* expectedHex;  // empty: the derivation must be refused
};

// The third case asks for a 5-byte key and has an empty expectation, so the loop below requires
// DeriveKey to refuse it.
const DerivationCase kDerivations[] = {
    {"a347ae92bce9f80f6f595a4480fc9c2fe7e7d7148d371e9487d75f5c23008ffae065577a928febd9b1973a5a9"
     "5073acdbeb6a030cfc0d79caa2dc5cd011cef02c08da232d76d52dfbca38ca8dcbd665b17d1665f7cf5fe5977"
     "2ec909733b24de97d6f58d220b20c60d7c07ec1fd93c52c31020300c6c1facd77937a597c7a6",
     "5541fbc995d5c197ba290346d2c559de", 155, 5, 7256678,
     "18acec5d6507739f203d1f5d9f1d862f7c2cdac4f19d2bdff64487e60d969e3ced615337b9eec6ac4461c6ca07"
     "f0939741e57c24d0005c7ea171a0ee1e7348249d135b38f222e4dad7b9a033ed83f5ca27277393e316582033c7"
     "4affe2566a2bea47f91f0fd9fe49ece7e1f79f3ad6e9b23e0277c8ecc4b313225748dd2a80f5679534a0700e24"
     "6a79a49b3f74eb89ec6205fe1eeb941c73b1fcf1"},
    {"b540beb016a5366524d4605156493f9874514a5aa58818cd0c6dfffaa9e90205f17b",
     "44071f6d181561670bda728d43fb79b4", 231, 1, 1631659,
     "7fb72409b0987f8190c3729710e98c3f80c5a8727d425fdcde7f3644d467fe973f5b5fee683bd3fce812cb9ae5"
     "e9921a2d06c2f1905e4e839692f2b934b682f11a2fe2b90482ea5dd234863516dba6f52dc0702d324ec77d860c"
     "2e181f84472bd7104fedce071ffa93c5309494ad51623d214447a7b2b1462dc7d5d55a1f6fd5b54ce024118d86"
     "f0c6489d16545aaa87b6689dad9f2fb47fda9894f8e12b87d978b483ccd4cc5fd9595cdc7a818452f915ce2f7d"
     "f95ec12b1c72e3788d473441d884f9748eb14703c21b45d82fd667b85f5b2d98c13303b3fe76285531a826b6fc"
     "0fe8e3dddecf"},
    {"027b6d8e8c8c474e9b69c7d9ed4f9971e8e1ce2f6ba95048414c3970f0f09b70e3b6c5ae05872b3d8678705b7d"
     "381829c351a5a9c88c233569b35d6b0b809df44b6451a9c273f1150e2ef8a0b5437eb701e373474cd44b97ef02"
     "48ebce2ca0400e1b53f3d86221eca3f18eb45b702b9172440f774a82cbf1f6f525df30a6e293c873cce69bb078"
     "ed1f0d31e7f9b8062409f37f19f8550aae",
     "eb2a3056a09ad2d7d7f975bcd707598f", 5, 4, 1397645, ""},
};

// Each case is derived with its own cost, given as {passes, memoryBytes}. An empty expectedHex
// means the call must return false and leave the key empty. Otherwise the lowercased hex of the
// key must match exactly. SCOPED_TRACE tags any failure with the expected hex, which is blank for
// the refused case.
TEST(SodiumSeamTest, KeyDerivationGivesTheLibrarysPublishedAnswers) {
    for (const DerivationCase& c : kDerivations) {
        SCOPED_TRACE(c.expectedHex);
        sodium::SecretBytes key;
        const bool derived = sodium::DeriveKey(FromHex(c.passwordHex), FromHex(c.saltHex),
                                               {c.passes, c.memoryBytes}, c.length, key);
        if (std::string(c.expectedHex).empty()) {
            EXPECT_FALSE(derived);
            EXPECT_TRUE(key.empty());
        } else {
            ASSERT_TRUE(derived);
            EXPECT_EQ(Lower(ToHex(std::string(key.view()))), c.expectedHex);
        }
    }
}

// "short salt" is 10 bytes, while every known-answer salt above is 16 bytes. The call must fail
// and must not leave a partial key behind.
TEST(SodiumSeamTest, KeyDerivationRefusesASaltOfTheWrongLength) {
    sodium::SecretBytes key;
    EXPECT_FALSE(sodium::DeriveKey("password", "short salt", sodium::LeastKeyCost(), 32, key));
    EXPECT_TRUE(key.empty());
}

TEST(SodiumSeamTest, NewKeysCostThreePassesOverSixtyFourMebibytes) {
    EXPECT_EQ(sodium::StandardKeyCost().passes, 3u);
    // That is 67108864 bytes.
    EXPECT_EQ(sodium::StandardKeyCost().memoryBytes, 64u * 1024u * 1024u);
}

// XChaCha20-Poly1305 known answer from libsodium's own tests
// (aead_xchacha20poly1305, the message without additional data).
constexpr const char* kCipherKeyHex =
    "808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f";
// 48 hex digits give 24 bytes. The test below requires the sealed text to start with exactly these
// bytes, so kNonceBytes must match this length.
constexpr const char* kCipherNonceHex = "07000000404142434445464748494a4b0000000000000000";
constexpr const char* kCipherMessage =
    "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the "
    "future, sunscreen would be it.";
constexpr const char* kCipherSealedHex =
    "453c0693a7407f04ff4c56aedb17a3c0a1afff01174930fc22287c33dbcf0ac8b89ad929530a1bb3ab5e69f24c"
    "7f6070c8f840c9abb4f69fbfc8a7ff5126faeebbb55805ee9c1cf2ce5a57263287aec5780f04ec324c3514122c"
    "fc3231fc1a8b718a62863730a2702bb76366116bed09e0fdd4c860b7074be894fac9697399be5cc1";

TEST(SodiumSeamTest, SealGivesTheLibrarysPublishedAnswerAndOpensAgain) {
    const sodium::SecretBytes key(FromHex(kCipherKeyHex));
    const std::string nonce = FromHex(kCipherNonceHex);
    const std::string sealed = sodium::SealWithNonce(key, nonce, kCipherMessage);
    // A sealed text is laid out as nonce, then ciphertext, then tag. The published answer covers
    // only the part after the nonce.
    ASSERT_EQ(sealed.size(),
              sodium::kNonceBytes + std::string(kCipherMessage).size() + sodium::kTagBytes);
    EXPECT_EQ(sealed.substr(0, sodium::kNonceBytes), nonce);
    EXPECT_EQ(Lower(ToHex(sealed.substr(sodium::kNonceBytes))), kCipherSealedHex);

    // Starting plain with "kept:" shows that Open appends the message after existing text instead
    // of replacing it.
    std::string plain = "kept:";
    ASSERT_TRUE(sodium::Open(key, sealed, plain));
    EXPECT_EQ(plain, std::string("kept:") + kCipherMessage);
}

TEST(SodiumSeamTest, AnyChangedByteOrAnotherKeyDoesNotOpen) {
    const sodium::SecretBytes key(FromHex(kCipherKeyHex));
    const std::string sealed = sodium::Seal(key, "ABCD-1234-EFGH");
    // The loop flips the lowest bit of every byte in turn, including the nonce bytes. Each changed
    // copy must fail to open and must leave a fresh plain string empty.
    for (std::size_t i = 0; i < sealed.size(); ++i) {
        std::string changed = sealed;
        changed[i] = static_cast<char>(changed[i] ^ 0x01);
        std::string plain;
        EXPECT_FALSE(sodium::Open(key, changed, plain)) << "byte " << i;
        EXPECT_EQ(plain, "");
    }
    std::string plain;
    // Dropping one byte cuts into the tag. Ten bytes is shorter than the nonce alone.
    EXPECT_FALSE(sodium::Open(key, sealed.substr(0, sealed.size() - 1), plain));
    EXPECT_FALSE(sodium::Open(key, sealed.substr(0, 10), plain));
    // A random key of the right length must fail. The original key must then still open the
    // unchanged seal, which shows the earlier failures came from the changes and not from the
    // seal.
    const sodium::SecretBytes other(sodium::RandomBytes(sodium::kKeyBytes));
    EXPECT_FALSE(sodium::Open(other, sealed, plain));
    EXPECT_TRUE(sodium::Open(key, sealed, plain));
    EXPECT_EQ(plain, "ABCD-1234-EFGH");
}

TEST(SodiumSeamTest, EverySealHasANonceOfItsOwn) {
    const sodium::SecretBytes key(sodium::RandomBytes(sodium::kKeyBytes));
    // Enough seals to draw the nonces of several fillings of their pool.
    std::set<std::string> seen;
    std::set<std::string> nonces;
    // Sealing the same text 1000 times must give 1000 different seals and 1000 different nonce
    // prefixes. This means the nonce is drawn fresh each time, not derived from the message or the
    // key.
    for (int i = 0; i < 1000; ++i) {
        const std::string sealed = sodium::Seal(key, "same code");
        seen.insert(sealed);
        nonces.insert(sealed.substr(0, sodium::kNonceBytes));
    }
    EXPECT_EQ(seen.size(), 1000u);
    EXPECT_EQ(nonces.size(), 1000u);
    EXPECT_EQ(nonces.count(std::string(sodium::kNonceBytes, '\0')), 0u);
    std::string plain;
    // An empty message still seals to a full nonce plus tag, and it opens back to an empty string.
    EXPECT_TRUE(sodium::Open(key, sodium::Seal(key, ""), plain));
    EXPECT_EQ(plain, "");
}

TEST(SodiumSeamTest, SecretsMoveAndAreWiped) {
    sodium::SecretBytes secret(std::string_view("a secret"));
    ASSERT_EQ(secret.view(), "a secret");
    // After a move the source must report empty, so the secret is held in only one place.
    sodium::SecretBytes moved(std::move(secret));
    EXPECT_TRUE(secret.empty());  // NOLINT(bugprone-use-after-move): moved-from is empty
    EXPECT_EQ(moved.view(), "a secret");
    moved.clear();
    EXPECT_TRUE(moved.empty());

    // The string is long enough that its bytes live in a separate heap buffer. The test reads that
    // buffer through the saved pointer after Wipe, expecting every byte to be zero in place even
    // though the string now reports empty.
    std::string text = "a long secret text, longer than any short-string buffer";
    const char* bytes = text.data();
    const std::size_t length = text.size();
    sodium::Wipe(text);
    EXPECT_TRUE(text.empty());
    EXPECT_EQ(std::string(bytes, length), std::string(length, '\0'));
}

}  // namespace
