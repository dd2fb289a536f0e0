// RC4 (ARCFOUR) with the first 256 keystream bytes discarded.
#pragma once

#include <string>

// data XOR the keystream from byte 256 on; its own inverse. Only the first 256
// key bytes are used. An empty key acts as a single zero byte.
std::string Rc4Drop256(const std::string& data, const std::string& key);
