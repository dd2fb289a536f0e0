// A catalogue holding one licence with a 50 MB note among a hundred ordinary
// ones: the start of the main window on it (window, list, first layout) and a
// refresh of the list. The list shows only the first line of a text, cut
// short, so both stay near the cost of the same catalogue without the note.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "base/app_context.h"
#include "catalogue/licence_list.h"
#include "catalogue/main_window.h"
#include "db/engine/sl.h"
#include "db/schema.h"
#include "db/settings_row.h"
#include "shell/form_registry.h"
#include "shell/program_reset.h"
#include "ui/ez.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t kNoteBytes = 50u << 20;
constexpr int kOrdinaryLicences = 100;

// A note of many long lines, as pasted logs or licence texts are.
std::string LargeNote() {
    std::string note;
    note.reserve(kNoteBytes);
    const std::string line(199, 'n');
    while (note.size() + line.size() + 1 <= kNoteBytes) {
        note += line;
        note += '\n';
    }
    return note;
}

// Made once per run in a scratch folder removed at exit.
class LargeNoteCatalogue {
  public:
    static const LargeNoteCatalogue& Get() {
        static LargeNoteCatalogue catalogue;
        return catalogue;
    }
    ~LargeNoteCatalogue() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const std::string& Path() const { return path_; }
    const std::string& Folder() const { return folder_; }
    bool Ready() const { return ready_; }

  private:
    LargeNoteCatalogue() {
        char pattern[] = "/tmp/korvane-note-bench-XXXXXX";
        if (!mkdtemp(pattern)) {
            return;
        }
        folder_ = std::string(pattern) + "/";
        path_ = folder_ + "notes.db3";
        std::ofstream(folder_ + "kv.ini").close();
        ready_ = slOpen(path_, "CE") == 0 && CreateSchema() == 0 && Fill();
        slClose();
    }
    static bool Fill() {
        if (slBegin() != 0) {
            return false;
        }
        for (int i = 0; i < kOrdinaryLicences; ++i) {
            if (slExeBind("INSERT INTO licenses (title, CategoryID, copy, Comments) "
                          "VALUES (?, 1, 1, 'a short note')",
                          {slBuildBindDat("Licence " + std::to_string(i))}, "E") != 0) {
                return false;
            }
        }
        const std::string note = LargeNote();
        return slExeBind(
                   "INSERT INTO licenses (title, CategoryID, copy, Comments) "
                   "VALUES ('Huge Note', 1, 1, ?)",
                   {slBuildBindDat(note)}, "E") == 0 &&
               slCommit() == 0;
    }

    std::string folder_;
    std::string path_;
    bool ready_ = false;
};

// The main window on the catalogue, as the start builds it; false when it
// could not be built.
bool OpenMainWindow(const LargeNoteCatalogue& catalogue) {
    EZ_RESET();
    slClose();
    ResetProgramState();
    EZ_SETAPPPATH(catalogue.Folder());
    EZ_SETENTRYPOINTS(FormDesign, FormEvents);
    AppContext& app = App();
    app.programFolder = catalogue.Folder();
    app.settingsFile = catalogue.Folder() + "kv.ini";
    app.currentDatabase = catalogue.Path();
    app.dataFolder = catalogue.Folder();
    if (slOpen(catalogue.Path(), "E") != 0 ||
        slSel("SELECT * FROM system WHERE id=1", 5, "CE") != 0) {
        return false;
    }
    LoadSettingsRow(true);
    CreateMainWindow("");
    EZ_DOEVENTS(255);
    return EZ_ISFORM(kMainForm);
}

void BM_StartWithLargeNote(benchmark::State& state) {
    const auto& catalogue = LargeNoteCatalogue::Get();
    if (!catalogue.Ready()) {
        state.SkipWithError("the catalogue could not be made");
        return;
    }
    for (auto _ : state) {
        if (!OpenMainWindow(catalogue)) {
            state.SkipWithError("the main window could not be built");
            return;
        }
    }
    state.counters["rows"] = static_cast<double>(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList));
    EZ_RESET();
    slClose();
}
BENCHMARK(BM_StartWithLargeNote)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_ListRefreshWithLargeNote(benchmark::State& state) {
    const auto& catalogue = LargeNoteCatalogue::Get();
    if (!catalogue.Ready() || !OpenMainWindow(catalogue)) {
        state.SkipWithError("the main window could not be built");
        return;
    }
    for (auto _ : state) {
        FillLicenceList();
        EZ_DOEVENTS(1);
    }
    state.counters["rows"] = static_cast<double>(EZ_LVROWCOUNT(kMainForm, mainid::kLicenceList));
    EZ_RESET();
    slClose();
}
BENCHMARK(BM_ListRefreshWithLargeNote)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
