#include "db/settings_row.h"

#include "base/app_context.h"
#include "base/numbers.h"
#include "db/engine/sl.h"

namespace {
void CopySettingsRow(bool includeShowTips) {
    if (!slGetRow(5)) {
        return;
    }
    SystemSettings& s = App().settings;
    s.pw = slFN("pw", 5);
    s.LastDB = slFN("LastDB", 5);
    s.StartMin = TextToLong(slFN("StartMin", 5));
    s.AutoSave = TextToLong(slFN("AutoSave", 5));
    s.BingOnCopy = TextToLong(slFN("BingOnCopy", 5));
    s.AutoNote = TextToLong(slFN("AutoNote", 5));
    if (includeShowTips) {
        s.ShowTips = TextToLong(slFN("ShowTips", 5));
    }
    s.dbFolder = slFN("dbFolder", 5);
    s.Dflt_Email = slFN("Dflt_Email", 5);
    s.Dflt_Name = slFN("Dflt_Name", 5);
    s.useassets = TextToLong(slFN("useassets", 5));
    s.ServerName = slFN("ServerName", 5);
    s.LoginID = slFN("LoginID", 5);
    s.ServerPW = slFN("ServerPW", 5);
    s.Port = TextToLong(slFN("Port", 5));
}
}  // namespace

// The set is closed as soon as its row is read: an open set holds a read lock on
// the file, and every other program's write would fail while the program runs.
void LoadSettingsRow(bool includeShowTips) {
    CopySettingsRow(includeShowTips);
    slCloseSet(5);
}
