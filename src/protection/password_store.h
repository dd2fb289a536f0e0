// The stored form of a database password: RC4-drop-256 under PasswordKey, as
// many bytes as the password. This only keeps the password from being read at a
// glance; anyone holding the program can decode it.
#pragma once

#include <string>

// Empty for an empty password, otherwise the raw enciphered bytes.
std::string EncodePassword(const std::string& password);
// The password in a non-empty stored value (RC4 is its own inverse).
std::string DecodePassword(const std::string& stored);

// The key of EncodePassword/DecodePassword: the built-in key unless replaced.
const std::string& PasswordKey();
// Replaces the key (the tests and the cipher reset use it); an empty key restores
// the built-in.
void SetPasswordKey(const std::string& key);
// The built-in key, assembled at run time from single characters kept in a
// scrambled order, so the whole text is stored nowhere in the program.
std::string BuiltInPasswordKey();
