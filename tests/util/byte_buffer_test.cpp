// The byte buffer keeps every byte through growth from the heap into memory
// taken from the system, through moves, and through reuse after clear().
#include "util/byte_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>

namespace {

// A recognisable byte at every position, so a lost or shifted block shows.
std::string Pattern(std::size_t size, unsigned seed) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<char>((i * 131 + seed) % 251);
    }
    return bytes;
}

TEST(ByteBuffer, PiecesAppendedAcrossEveryGrowthComeBackInOrder) {
    // Pieces of these sizes cross the heap's sizes and the system's large
    // blocks (a few megabytes) several times over.
    const std::size_t pieces[] = {0, 1, 7, 4096, 65536, 1 << 20, 3 << 20, 5, 9 << 20};
    ByteBuffer buffer;
    std::string expected;
    unsigned seed = 0;
    for (std::size_t size : pieces) {
        const std::string piece = Pattern(size, ++seed);
        buffer.append(piece);
        expected += piece;
        ASSERT_EQ(buffer.size(), expected.size());
        ASSERT_TRUE(buffer.view() == expected) << "after a piece of " << size;
    }
}

TEST(ByteBuffer, ExtendThenShrinkKeepsOnlyWhatWasFilled) {
    ByteBuffer buffer;
    buffer.append("head");
    char* room = buffer.extend(6 << 20);
    std::memcpy(room, "filled", 6);
    buffer.shrink(4 + 6);
    EXPECT_EQ(buffer.view(), "headfilled");
    // Growing again after a shrink continues from the kept end.
    buffer.append("-tail");
    EXPECT_EQ(buffer.view(), "headfilled-tail");
    // A shrink never lengthens.
    buffer.shrink(100);
    EXPECT_EQ(buffer.size(), 15u);
}

TEST(ByteBuffer, MovesTakeTheBytesAndLeaveAnEmptyBuffer) {
    const std::string large = Pattern(5 << 20, 3);
    ByteBuffer first;
    first.append(large);
    ByteBuffer second(std::move(first));
    EXPECT_TRUE(first.empty());
    EXPECT_EQ(first.data(), nullptr);
    EXPECT_TRUE(second.view() == large);

    ByteBuffer third;
    third.append("replaced");
    third = std::move(second);
    EXPECT_TRUE(third.view() == large);
    EXPECT_TRUE(second.empty());
    // A moved-from buffer works again.
    second.append("again");
    EXPECT_EQ(second.view(), "again");
}

TEST(ByteBuffer, ClearKeepsTheRoomAndReleaseGivesItBack) {
    ByteBuffer buffer;
    buffer.append(Pattern(6 << 20, 5));
    const std::size_t room = buffer.capacity();
    ASSERT_GE(room, std::size_t{6} << 20);
    buffer.clear();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.capacity(), room);
    buffer.append("short");
    EXPECT_EQ(buffer.view(), "short");
    buffer.release();
    EXPECT_TRUE(buffer.empty());
    EXPECT_EQ(buffer.capacity(), 0u);
    EXPECT_EQ(buffer.view(), "");
}

}  // namespace
