// Every failed SQL statement that the program checks ends here: one time-stamped
// line in "!kvLog.txt" in the state folder ($XDG_STATE_HOME/Korvane/), then a message box with the
// engine's error text and the statement.
#pragma once

#include <string>

inline constexpr const char* kSqlLogFile = "!kvLog.txt";

void ReportSqlError(const std::string& statement);
// The log line alone, for a window that tells the user itself.
void LogSqlError(const std::string& statement);

// "MM-DD-YYYY : hh:mm:ss - statement\r\n" for the program clock's now.
std::string SqlLogLine(const std::string& statement);
