// Text compared as people read it, with the rules Qt knows for every script.
#pragma once

#include <string>
#include <string_view>

// The text without case and accents, for a search: decomposed (compatibility
// forms too), marks dropped, then case folded with the full rules (Straße and
// STRASSE both give "strasse", ANAÏS and Anaïs both "anais"). Text of plain
// ASCII takes a fast path with the same result.
void EZ_FOLDTEXT(std::string_view text, std::string& folded);
