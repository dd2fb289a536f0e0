/*
 * Checks the Blowfish primitives against published answers: the initial table words, ECB encipher
 * and decipher over a fixed key set, keys of every length from 1 to 24 bytes, a CBC chain, and the
 * two-block decipher against the one-block one. Each test schedules a key into a BlowfishState and
 * then runs blocks through that state, so ScheduleBlowfishKey must come before any encipher or
 * decipher call. Two S-box arrangements are covered. The published one is tested by every
 * known-answer set. The dealt one reads its S words from the same initial table in another order
 * and has a single reference value of its own.
 */
#include "protection/blowfish.h"
#include "hex.h"
#include "protection/blowfish_tables.h"

#include <gtest/gtest.h>

#include <iterator>

namespace {

// One ECB known-answer row, each field 16 hex digits (8 bytes) that FromHex turns into the byte
// string the cipher takes; rows may repeat, as the first row does later in the table.
struct EcbVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

// Eric Young's published Blowfish ECB known-answer set.
constexpr EcbVector kEcbVectors[] = {
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "51866FD5B85ECB8A"},
    {"3000000000000000", "1000000000000001", "7D856F9A613063F2"},
    {"1111111111111111", "1111111111111111", "2466DD878B963C9D"},
    {"0123456789ABCDEF", "1111111111111111", "61F9C3802281B096"},
    {"1111111111111111", "0123456789ABCDEF", "7D0CC630AFDA1EC7"},
    {"0000000000000000", "0000000000000000", "4EF997456198DD78"},
    {"FEDCBA9876543210", "0123456789ABCDEF", "0ACEAB0FC6A0A28D"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "59C68245EB05282B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "B1B8CC0B250F09A0"},
    {"07A1133E4A0B2686", "0248D43806F67172", "1730E5778BEA1DA4"},
    {"3849674C2602319E", "51454B582DDF440A", "A25E7856CF2651EB"},
    {"04B915BA43FEB5B6", "42FD443059577FA2", "353882B109CE8F1A"},
    {"0113B970FD34F2CE", "059B5E0851CF143A", "48F4D0884C379918"},
    {"0170F175468FB5E6", "0756D8E0774761D2", "432193B78951FC98"},
    {"43297FAD38E373FE", "762514B829BF486A", "13F04154D69D1AE5"},
    {"07A7137045DA2A16", "3BDD119049372802", "2EEDDA93FFD39C79"},
    {"04689104C2FD3B2F", "26955F6835AF609A", "D887E0393C2DA6E3"},
    {"37D06BB516CB7546", "164D5E404F275232", "5F99D04F5B163969"},
    {"1F08260D1AC2465E", "6B056E18759F5CCA", "4A057A3B24D3977B"},
    {"584023641ABA6176", "004BD6EF09176062", "452031C1E4FADA8E"},
    {"025816164629B007", "480D39006EE762F2", "7555AE39F59B87BD"},
    {"49793EBC79B3258F", "437540C8698F3CFA", "53C55F9CB49FC019"},
    {"4FB05E1515AB73A7", "072D43A077075292", "7A8E7BFA937E89A3"},
    {"49E95D6D4CA229BF", "02FE55778117F12A", "CF9C5D7A4986ADB5"},
    {"018310DC409B26D6", "1D9D5C5018F728C2", "D1ABB290658BC778"},
    {"1C587F1C13924FEF", "305532286D6F295A", "55CB3774D13EF201"},
    {"0101010101010101", "0123456789ABCDEF", "FA34EC4847B268B2"},
    {"1F1F1F1F0E0E0E0E", "0123456789ABCDEF", "A790795108EA3CAE"},
    {"E0FEE0FEF1FEF1FE", "0123456789ABCDEF", "C39E072D9FAC631D"},
    {"0000000000000000", "FFFFFFFFFFFFFFFF", "014933E0CDAFF6E4"},
    {"FFFFFFFFFFFFFFFF", "0000000000000000", "F21E9A77B71C49BC"},
    {"0123456789ABCDEF", "0000000000000000", "245946885754369A"},
    {"FEDCBA9876543210", "FFFFFFFFFFFFFFFF", "6B5C5A9C5D9E0A5A"},
};

// The published variable-key-length set: plaintext FEDCBA9876543210 under the
// first 1, 2, ..., 24 bytes of this key.
constexpr const char* kSetKeyKey = "F0E1D2C3B4A5968778695A4B3C2D1E0F0011223344556677";
// Entry i is the cipher for a key of i + 1 bytes, so the 24 entries match the 48 hex digits (24
// bytes) of kSetKeyKey.
constexpr const char* kSetKeyCiphers[] = {
    "F9AD597C49DB005E", "E91D21C1D961A6D6", "E9C2B70A1BC65CF3", "BE1E639408640F05",
    "B39E44481BDB1E6E", "9457AA83B1928C0D", "8BB77032F960629D", "E87A244E2CC85E82",
    "15750E7A4F4EC577", "122BA70B3AB64AE0", "3A833C9AFFC537F6", "9409DA87A90F6BF2",
    "884F80625060B8B4", "1F85031C19E11968", "79D9373A714CA34F", "93142887EE3BE15C",
    "03429E838CE2D14B", "A4299E27469FF67B", "AFD5AED1C1BC96A8", "10851C0E3858DA9F",
    "E6F51ED79B9DB21F", "64A6E14AFD36B46F", "80C7D7D45A5479AD", "05044B62FA52D080",
};

// Enciphers exactly one block. LoadBlock reads the first 8 bytes of block, so the caller must pass
// at least that many, and out is sized to 8 before StoreBlock writes into it.
std::string EncipherEcb(const BlowfishState& state, const std::string& block) {
    std::string out(8, '\0');
    StoreBlock(EncipherBlock(state, LoadBlock(block.data())), out.data());
    return out;
}

// Mirror of EncipherEcb through DecipherBlock, with the same 8-byte precondition.
std::string DecipherEcb(const BlowfishState& state, const std::string& block) {
    std::string out(8, '\0');
    StoreBlock(DecipherBlock(state, LoadBlock(block.data())), out.data());
    return out;
}

TEST(BlowfishInitialWords, AreTheHexDigitsOfPi) {
    const BlowfishInitialTable& words = BlowfishInitialWords();
    EXPECT_EQ(words[0], 0x243F6A88u);     // first P word
    EXPECT_EQ(words[17], 0x8979FB1Bu);    // last P word
    EXPECT_EQ(words[18], 0xD1310BA6u);    // first S word
    // Index 1041 is the last of 18 P words plus 4 × 256 S words, 1042 words in all, so the S words
    // run straight on from the P words.
    EXPECT_EQ(words[1041], 0x3AC372E6u);  // last S word
}

TEST(BlowfishPublishedLayout, ReproducesTheKnownAnswerSet) {
    // One state serves every row, so each ScheduleBlowfishKey must fully replace the previous
    // key's subkeys and S-boxes.
    BlowfishState state;
    for (const EcbVector& vector : kEcbVectors) {
        SCOPED_TRACE(vector.key + std::string(" / ") + vector.plain);
        ScheduleBlowfishKey(state, FromHex(vector.key), SBoxArrangement::kPublished);
        EXPECT_EQ(ToHex(EncipherEcb(state, FromHex(vector.plain))), vector.cipher);
        EXPECT_EQ(ToHex(DecipherEcb(state, FromHex(vector.cipher))), vector.plain);
    }
}

// Two blocks deciphered together come out as each deciphered alone, also when
// the two are the same block.
TEST(BlowfishPublishedLayout, TwoBlocksAtOnceDecipherAsOneAtATime) {
    BlowfishState state;
    const size_t count = std::size(kEcbVectors);
    for (size_t i = 0; i < count; ++i) {
        const EcbVector& vector = kEcbVectors[i];
        SCOPED_TRACE(vector.key);
        ScheduleBlowfishKey(state, FromHex(vector.key), SBoxArrangement::kPublished);
        // other is first the next row, wrapping from the last row to row 0, and then the row
        // itself, so each key sees one pair of different blocks and one pair of equal blocks.
        for (const EcbVector* other : {&kEcbVectors[(i + 1) % count], &vector}) {
            // Both blocks are loaded before the call because DecipherTwoBlocks rewrites first and
            // second in place.
            BlowfishBlock first = LoadBlock(FromHex(vector.cipher).data());
            BlowfishBlock second = LoadBlock(FromHex(other->cipher).data());
            DecipherTwoBlocks(state, first, second);
            std::string firstOut(8, '\0');
            std::string secondOut(8, '\0');
            StoreBlock(first, firstOut.data());
            StoreBlock(second, secondOut.data());
            EXPECT_EQ(ToHex(firstOut), vector.plain);
            // The second block is checked against the one-block decipher under the current key,
            // not against other's plain, since other's cipher was made under another key.
            EXPECT_EQ(ToHex(secondOut), ToHex(DecipherEcb(state, FromHex(other->cipher))));
        }
    }
}

TEST(BlowfishPublishedLayout, ReproducesTheVariableKeyLengthSet) {
    const std::string fullKey = FromHex(kSetKeyKey);
    const std::string plain = FromHex("FEDCBA9876543210");
    BlowfishState state;
    // Each pass takes a longer prefix of the same 24-byte key; length 1 uses only its first byte
    // and must match kSetKeyCiphers[0].
    for (std::size_t length = 1; length <= std::size(kSetKeyCiphers); ++length) {
        SCOPED_TRACE("key length " + std::to_string(length));
        ScheduleBlowfishKey(state, fullKey.substr(0, length), SBoxArrangement::kPublished);
        EXPECT_EQ(ToHex(EncipherEcb(state, plain)), kSetKeyCiphers[length - 1]);
    }
}

TEST(BlowfishPublishedLayout, ReproducesThePublishedCbcVector) {
    BlowfishState state;
    // A 16-byte key, an IV given as two 32-bit words, and 32 bytes of plain, which is four whole
    // blocks.
    ScheduleBlowfishKey(state, FromHex("0123456789ABCDEFF0E1D2C3B4A59687"),
                        SBoxArrangement::kPublished);
    const BlowfishBlock iv{0xFEDCBA98u, 0x76543210u};
    const std::string plain =
        FromHex("37363534333231204E6F77206973207468652074696D6520666F722000000000");
    const std::string expected =
        FromHex("6B77B4D63006DEE605B156E27403979358DEB9E7154616D959F1652BD5FF92CC");

    // CbcEncipher and CbcDecipher work in place on a copy, and both take the same IV, which
    // decipher needs to undo the first block.
    std::string bytes = plain;
    CbcEncipher(state, bytes, iv);
    EXPECT_EQ(ToHex(bytes), ToHex(expected));
    CbcDecipher(state, bytes, iv);
    EXPECT_EQ(ToHex(bytes), ToHex(plain));
}

TEST(BlowfishLayouts, DealOrStackTheInitialSWords) {
    // The S words begin right after the kBlowfishSubkeyWords P words of the initial table.
    const std::uint32_t* sWords = BlowfishInitialWords().data() + kBlowfishSubkeyWords;
    BlowfishState published;
    BlowfishState dealt;
    ResetBlowfishState(published, SBoxArrangement::kPublished);
    ResetBlowfishState(dealt, SBoxArrangement::kDealt);
    for (int box = 0; box < 4; ++box) {
        for (int entry = 0; entry < 256; ++entry) {
            // The published arrangement stacks the boxes one after another, so box 2, entry 1 is
            // sWords[513].
            ASSERT_EQ(published.s[box][entry], sWords[256 * box + entry]) << box << "/" << entry;
            // The dealt arrangement hands out words to the four boxes in turn, so box 2, entry 1
            // is sWords[6].
            ASSERT_EQ(dealt.s[box][entry], sWords[4 * entry + box]) << box << "/" << entry;
        }
    }
    // Only the S-boxes differ between the arrangements; the P words are the same.
    EXPECT_EQ(published.p, dealt.p);
}

// Reference value from an independent implementation of the dealt layout.
TEST(BlowfishLayouts, DealtLayoutGivesItsOwnKnownAnswer) {
    BlowfishState state;
    // Only the S-box arrangement differs from the first published row, so a different cipher shows
    // that the arrangement reaches both key scheduling and enciphering.
    ScheduleBlowfishKey(state, FromHex("0000000000000000"), SBoxArrangement::kDealt);
    EXPECT_EQ(ToHex(EncipherEcb(state, FromHex("0000000000000000"))), "4E7B75FEE2CAFBD8");
}

}  // namespace
