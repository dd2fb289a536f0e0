/*
 * Raises the engine's page cache for the object's lifetime and restores the value read beforehand;
 * when that read gives nothing, neither step runs.
 */
#include "db/page_cache.h"

#include "db/engine/sl.h"

LargePageCache::LargePageCache() : previous_(slSelStr("PRAGMA cache_size")) {
    constexpr const char* kLargeCacheKiB = "-65536";
    if (!previous_.empty()) {
        slExe(std::string("PRAGMA cache_size = ") + kLargeCacheKiB);
    }
}

LargePageCache::~LargePageCache() {
    if (!previous_.empty()) {
        slExe("PRAGMA cache_size = " + previous_);
    }
}
