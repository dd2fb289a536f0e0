// Reading numbers from text the way the stored data expects: the leading
// number of the text, 0 when there is none ("12abc" -> 12, "x" -> 0).
#pragma once

#include <string>

long TextToLong(const std::string& text);
double TextToDouble(const std::string& text);
// An integer as the program prints it in messages: one leading blank when not
// negative (" 14", "-1").
std::string SignedNumberText(long value);
