// While a long pass writes many rows (an import, a sync), the engine's page
// cache may grow (to 64 MiB, taken only as used), and is put back as it was
// afterwards: the pages written stay in memory until the commit instead of
// going to the file and being read back, and an index built or filled in
// random order, or sorted, stays in memory as large as the cache.
#pragma once

#include <string>

class LargePageCache {
  public:
    LargePageCache();
    ~LargePageCache();
    LargePageCache(const LargePageCache&) = delete;
    LargePageCache& operator=(const LargePageCache&) = delete;

  private:
    std::string previous_;
};
