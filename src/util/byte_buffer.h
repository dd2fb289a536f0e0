// A growable run of bytes for texts of many megabytes: a file read whole for
// the import, the cells of a list of 100,000 licences. Large buffers are taken
// from the system in large pages where it offers them, so that filling one
// does not stop at every small page, and nothing is cleared before it is
// written.
#pragma once

#include <cstddef>
#include <string_view>

class ByteBuffer {
  public:
    ByteBuffer() = default;
    ~ByteBuffer();
    ByteBuffer(ByteBuffer&& other) noexcept;
    ByteBuffer& operator=(ByteBuffer&& other) noexcept;
    ByteBuffer(const ByteBuffer&) = delete;
    ByteBuffer& operator=(const ByteBuffer&) = delete;

    const char* data() const { return data_; }
    std::size_t size() const { return size_; }
    std::size_t capacity() const { return capacity_; }
    bool empty() const { return size_ == 0; }
    std::string_view view() const { return {data_, size_}; }

    // Room for `capacity` bytes in all; what is stored stays.
    void reserve(std::size_t capacity);
    void append(std::string_view bytes);
    // `count` more bytes at the end, not cleared, for the caller to fill
    // (a read into them, say); then `shrink` gives back what was not filled.
    char* extend(std::size_t count);
    void shrink(std::size_t size);
    // Empty, keeping the room it has.
    void clear() { size_ = 0; }
    // Empty, giving the room back.
    void release();

  private:
    char* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    bool mapped_ = false;  // taken from the system directly, not from the heap
};
