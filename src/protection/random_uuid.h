// Identities that no two machines make alike: random UUIDs (version 4, the
// lower-case text form), from the system's random source.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

std::string RandomUuid();
// `count` of them at once (one draw from the random source).
std::vector<std::string> RandomUuids(std::size_t count);
