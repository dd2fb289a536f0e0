/*
 * XORs data with an RC4 keystream after discarding its first 256 bytes; the stream's state is
 * built fresh from the key on each call, so encoding and decoding with the same key give back the
 * input.
 */
#include "protection/rc4.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

namespace {

constexpr int kDroppedBytes = 256;

class Rc4Stream {
  public:
    explicit Rc4Stream(const std::string& key) {
        for (int i = 0; i < 256; ++i) {
            state_[i] = static_cast<std::uint8_t>(i);
        }
        // Key bytes repeat cyclically over the 256 scheduling steps; an empty key counts as one
        // zero byte, and the length of 1 avoids a modulo by zero.
        const std::size_t keyLength = key.empty() ? 1 : key.size();
        std::uint8_t j = 0;
        for (std::size_t i = 0; i < 256; ++i) {
            const auto keyByte =
                key.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(key[i % keyLength]);
            j = static_cast<std::uint8_t>(j + state_[i] + keyByte);
            std::swap(state_[i], state_[j]);
        }
    }

    std::uint8_t Next() {
        ++i_;
        j_ = static_cast<std::uint8_t>(j_ + state_[i_]);
        std::swap(state_[i_], state_[j_]);
        return state_[static_cast<std::uint8_t>(state_[i_] + state_[j_])];
    }

  private:
    std::array<std::uint8_t, 256> state_{};
    std::uint8_t i_ = 0;
    std::uint8_t j_ = 0;
};

}  // namespace

std::string Rc4Drop256(const std::string& data, const std::string& key) {
    Rc4Stream stream(key);
    for (int i = 0; i < kDroppedBytes; ++i) {
        stream.Next();
    }
    std::string out = data;
    for (char& byte : out) {
        byte = static_cast<char>(static_cast<std::uint8_t>(byte) ^ stream.Next());
    }
    return out;
}
