#include "base/sql_error_log.h"

#include <cstdio>

#include "base/app_context.h"
#include "base/clock.h"
#include "base/file_places.h"
#include "base/safe_file.h"
#include "db/engine/sl.h"
#include "ui/ez_dialogs.h"

std::string SqlLogLine(const std::string& statement) {
    const ClockTime now = Now();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%04d : %02d:%02d:%02d", now.month % 100,
                  now.day % 100, now.year % 10000, now.hour % 100, now.minute % 100,
                  now.second % 100);
    return std::string(stamp) + " - " + statement + "\r\n";
}

namespace {
// A log that cannot be written is skipped silently: the message box still tells.
void AppendToLog(const std::string& line) {
    const std::string folder = StateFolder(App().programName);
    if (!folder.empty()) {
        AppendToFilePrivately(folder + kSqlLogFile, line);
    }
}
}  // namespace

void ReportSqlError(const std::string& statement) {
    // Take the engine's text first: nothing below may touch the engine, but keep
    // the order obvious.
    const std::string error = slGetError();
    AppendToLog(SqlLogLine(statement));
    EZ_MSGBOX("", error + "\r\nSQL Statement: " + statement, "", "OK");
}

void LogSqlError(const std::string& statement) {
    AppendToLog(SqlLogLine(statement));
}
