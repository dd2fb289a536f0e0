/*
 * Holds a growable byte run whose capacity at least doubles when extend runs out. Blocks of 4 MB
 * or more are first tried as anonymous mappings rounded up to 2 MB, with huge-page advice on
 * Linux; smaller blocks, or a failed mapping, come from malloc. Each buffer records in mapped_ how
 * its block was taken, so release and reserve give it back the same way. reserve copies the stored
 * bytes into a fresh block and frees the old one, extend hands out uncleared room that shrink can
 * trim, and moves leave the source empty and without a block.
 */
#include "util/byte_buffer.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace {

// Below this the heap serves the buffer as it serves any other.
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;
// Mapped capacities are rounded up to whole multiples of this size.
constexpr std::size_t kLargePage = std::size_t{2} << 20;

struct Block {
    char* data = nullptr;
    bool mapped = false;
};

#ifdef __linux__
// Whole large pages, marked for the system to back with them: one fault per
// 2 MB instead of one per 4 KB.
Block MapBlock(std::size_t capacity) {
    void* memory =
        mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) {
        return {};
    }
    madvise(memory, capacity, MADV_HUGEPAGE);  // only advice: refused, small pages serve
    return {static_cast<char*>(memory), true};
}

void UnmapBlock(char* data, std::size_t capacity) {
    munmap(data, capacity);
}
#else
Block MapBlock(std::size_t) {
    return {};
}

void UnmapBlock(char*, std::size_t) {}
#endif

Block TakeBlock(std::size_t capacity) {
    // A request of 3 MB goes to malloc. A request of 5 MB tries a mapping first and falls back to
    // malloc if mmap fails.
    if (capacity >= kMappedFrom) {
        const Block mapped = MapBlock(capacity);
        if (mapped.data) {
            return mapped;
        }
    }
    char* data = static_cast<char*>(std::malloc(capacity));
    if (!data) {
        // Only a malloc failure throws, and a failed mapping has fallen back to malloc first.
        throw std::bad_alloc();
    }
    return {data, false};
}

void GiveBack(char* data, std::size_t capacity, bool mapped) {
    if (mapped) {
        UnmapBlock(data, capacity);
    } else {
        std::free(data);
    }
}

std::size_t RoundedCapacity(std::size_t wanted) {
    if (wanted < kMappedFrom) {
        return wanted;
    }
    // 5 MB rounds to 6 MB, and exactly 4 MB stays 4 MB.
    return (wanted + kLargePage - 1) / kLargePage * kLargePage;
}

}  // namespace

ByteBuffer::~ByteBuffer() {
    release();
}

ByteBuffer::ByteBuffer(ByteBuffer&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)),
      mapped_(std::exchange(other.mapped_, false)) {}

ByteBuffer& ByteBuffer::operator=(ByteBuffer&& other) noexcept {
    // Without this check a self-move would release the block and then take back the null it left.
    if (this != &other) {
        release();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        mapped_ = std::exchange(other.mapped_, false);
    }
    return *this;
}

void ByteBuffer::reserve(std::size_t capacity) {
    if (capacity <= capacity_) {
        return;
    }
    const std::size_t rounded = RoundedCapacity(capacity);
    // The new block is taken before the old one is given back, so a bad_alloc leaves the buffer
    // unchanged.
    const Block block = TakeBlock(rounded);
    if (size_ > 0) {
        std::memcpy(block.data, data_, size_);
    }
    if (data_) {
        GiveBack(data_, capacity_, mapped_);
    }
    data_ = block.data;
    capacity_ = rounded;
    mapped_ = block.mapped;
}

char* ByteBuffer::extend(std::size_t count) {
    // Cannot wrap, since size_ never exceeds capacity_.
    if (count > capacity_ - size_) {
        // Doubling keeps the copies of a buffer filled piece by piece to a
        // small share of its filling.
        const std::size_t needed = size_ + count;
        // From capacity 1000 and size 900, extending by 200 reserves 2000 and extending by 5000
        // reserves 5900. An empty buffer reserves just what is needed, since 2 * 0 is 0.
        reserve(needed > 2 * capacity_ ? needed : 2 * capacity_);
    }
    char* end = data_ + size_;
    size_ += count;
    return end;
}

void ByteBuffer::append(std::string_view bytes) {
    if (!bytes.empty()) {
        std::memcpy(extend(bytes.size()), bytes.data(), bytes.size());
    }
}

void ByteBuffer::shrink(std::size_t size) {
    // Only ever shrinks; a larger size is ignored and the capacity is kept.
    if (size < size_) {
        size_ = size;
    }
}

void ByteBuffer::release() {
    if (data_) {
        GiveBack(data_, capacity_, mapped_);
    }
    data_ = nullptr;
    size_ = 0;
    capacity_ = 0;
    mapped_ = false;
}
