// Costs of the registration-code cipher: one key schedule, and filling a list of
// 100,000 stored codes under one password, which must cost about one schedule
// plus the block work thanks to the last-key cache.
#include "protection/blowfish.h"
#include "protection/code_cipher.h"
#include "protection/derived_key.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

constexpr int kListSize = 100000;

std::vector<std::string> StoredCodes(int count, const std::string& password) {
    std::vector<std::string> stored;
    stored.reserve(count);
    for (int i = 0; i < count; ++i) {
        stored.push_back(EncipherText("ABCD-" + std::to_string(100000 + i) + "-WXYZ", password));
    }
    return stored;
}

void BM_KeySchedule(benchmark::State& state) {
    BlowfishState schedule;
    const std::string key = "Licence#Pass";
    for (auto _ : state) {
        ScheduleBlowfishKey(schedule, key, SBoxArrangement::kDealt);
        benchmark::DoNotOptimize(schedule);
    }
}
BENCHMARK(BM_KeySchedule);

// One list fill: the cache starts cold, so the first code pays the schedule.
void BM_DecipherStoredCodesUnderOneKey(benchmark::State& state) {
    const std::vector<std::string> stored = StoredCodes(kListSize, "Licence#Pass");
    for (auto _ : state) {
        ResetCipherState();
        for (const std::string& value : stored) {
            benchmark::DoNotOptimize(DecipherText(value, "Licence#Pass"));
        }
    }
    state.SetItemsProcessed(state.iterations() * kListSize);
}
BENCHMARK(BM_DecipherStoredCodesUnderOneKey)->Unit(benchmark::kMillisecond);

// The same list with the schedule already cached: the difference to the case
// above is what the one schedule costs.
void BM_DecipherStoredCodesWarmCache(benchmark::State& state) {
    const std::vector<std::string> stored = StoredCodes(kListSize, "Licence#Pass");
    benchmark::DoNotOptimize(DecipherText(stored.front(), "Licence#Pass"));
    for (auto _ : state) {
        for (const std::string& value : stored) {
            benchmark::DoNotOptimize(DecipherText(value, "Licence#Pass"));
        }
    }
    state.SetItemsProcessed(state.iterations() * kListSize);
}
BENCHMARK(BM_DecipherStoredCodesWarmCache)->Unit(benchmark::kMillisecond);

// The bare CBC block work on the same values, without framing or copies out.
void BM_CbcBlockWorkOnly(benchmark::State& state) {
    const std::vector<std::string> stored = StoredCodes(kListSize, "Licence#Pass");
    BlowfishState schedule;
    ScheduleBlowfishKey(schedule, "Licence#Pass", SBoxArrangement::kDealt);
    for (auto _ : state) {
        for (const std::string& value : stored) {
            std::string frame = value;
            CbcDecipher(schedule, frame, BlowfishBlock{});
            benchmark::DoNotOptimize(frame);
        }
    }
    state.SetItemsProcessed(state.iterations() * kListSize);
}
BENCHMARK(BM_CbcBlockWorkOnly)->Unit(benchmark::kMillisecond);

// For contrast: every code under a different key than the one before, as when
// keys alternate, so each decipher pays a schedule.
void BM_DecipherAlternatingKeys(benchmark::State& state) {
    const std::vector<std::string> first = StoredCodes(500, "first-pass");
    const std::vector<std::string> second = StoredCodes(500, "second-pass");
    for (auto _ : state) {
        for (std::size_t i = 0; i < first.size(); ++i) {
            benchmark::DoNotOptimize(DecipherText(first[i], "first-pass"));
            benchmark::DoNotOptimize(DecipherText(second[i], "second-pass"));
        }
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DecipherAlternatingKeys)->Unit(benchmark::kMillisecond);

// The login of a catalogue under a derived key: the key derived from the typed
// password at the cost new catalogues get (3 passes over 64 MiB) and proved by
// opening the key check. At most 1.5 s.
void BM_LoginDerivedKey(benchmark::State& state) {
    ProtectionRow row;
    if (!MakeDerivedKey(KeySlot::kNext, "Licence#Pass", row)) {
        state.SkipWithError("no key could be derived");
        return;
    }
    for (auto _ : state) {
        if (!UnlockDerivedKey(KeySlot::kCurrent, "Licence#Pass", row)) {
            state.SkipWithError("the password did not open its own key check");
            break;
        }
    }
    WipeDerivedKeys();
}
BENCHMARK(BM_LoginDerivedKey)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
