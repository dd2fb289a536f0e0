/*
 * Turns the Database Server Settings boxes into pg::Settings, words a failed connection for the
 * user, and runs Test Connection. TestConnectionFromPreferences passes the boxes through
 * ServerConnectionSettings, then TestServerConnection, which opens a pg::Connection and on failure
 * takes its words from ConnectionFailureWords. The TLS requirement is read from the settings file
 * each time settings are built.
 */
#include "preferences/server_settings.h"

#include "base/app_context.h"
#include "base/ini_file.h"
#include "base/numbers.h"
#include "preferences/preferences_window.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"
#include "util/text.h"

pg::Settings ServerConnectionSettings(const std::string& server, long port,
                                      const std::string& login, const std::string& password) {
    pg::Settings settings;
    const std::string name = TrimBlanks(server);
    // The name splits at the first slash and each side is trimmed: " server1 / stock " gives host
    // "server1" and database "stock". With no slash, substr(0, npos) keeps the whole name as the
    // host.
    const auto slash = name.find('/');
    settings.host = TrimBlanks(name.substr(0, slash));
    if (slash != std::string::npos) {
        settings.database = TrimBlanks(name.substr(slash + 1));
    }
    // Only 1..65535 is a port, so 0, negatives and 70000 all give kDefaultServerPort.
    settings.port = port > 0 && port < 65536 ? static_cast<int>(port) : kDefaultServerPort;
    settings.login = TrimBlanks(login);
    // The password is kept as given, not trimmed like the other fields.
    settings.password = password;
    settings.requireTls = ServerRequiresTls();
    return settings;
}

bool ServerRequiresTls() {
    return IniReadNumber(App().settingsFile, "SYNC", "REQUIRETLS", "0") != 0;
}

std::string ConnectionFailureWords(pg::Failure failure, const std::string& detail) {
    std::string words;
    switch (failure) {
        // No failure gives empty words, even when a detail is given.
        case pg::Failure::kNone:
            return "";
        case pg::Failure::kUnreachable:
            words = "The server cannot be reached: nothing answers at that name and port.";
            break;
        case pg::Failure::kLoginRefused:
            words = "The server refused the login: the login ID or its password is not accepted.";
            break;
        case pg::Failure::kNoDatabase:
            words = "The server has no database of that name.";
            break;
        case pg::Failure::kTlsRequired:
            words =
                "TLS is required: the server accepts only encrypted connections, or the settings "
                "require encryption the server does not offer.";
            break;
        case pg::Failure::kConnectionLost:
            words = "The connection to the server was lost.";
            break;
        case pg::Failure::kStatement:
        case pg::Failure::kOther:
            words = "The server did not accept the request.";
            break;
    }
    // The connection's detail follows in parentheses, as in "The connection to the server was
    // lost. (timeout)".
    if (!detail.empty()) {
        words += " (" + detail + ")";
    }
    return words;
}

bool TestServerConnection(const pg::Settings& settings, std::string& words) {
    // Host and login are checked before any connection is tried, so an empty box gets its own
    // message. An empty password is let through.
    if (settings.host.empty()) {
        words = "No server is named: fill in the Server ID.";
        return false;
    }
    if (settings.login.empty()) {
        words = "No login is named: fill in the Login ID.";
        return false;
    }
    pg::Connection connection;
    if (!connection.Open(settings)) {
        words = ConnectionFailureWords(connection.failure(), connection.detail());
        return false;
    }
    words = "Connected to " + settings.host + " port " + std::to_string(settings.port) +
            (connection.UsesTls() ? ", encrypted (TLS)."
                                  : ", not encrypted (the server offers no TLS).");
    return true;
}

void TestConnectionFromPreferences() {
    // The boxes' current text is tested, not the stored settings, so values can be tried before
    // they are saved.
    const auto text = [](int id) { return EZ_GETTEXT(kPreferencesForm, id); };
    const pg::Settings settings =
        ServerConnectionSettings(text(prefid::kServerName), TextToLong(text(prefid::kPort)),
                                 text(prefid::kLoginId), text(prefid::kServerPassword));
    std::string words;
    const bool connected = TestServerConnection(settings, words);
    EZ_SETSBTEXT(kPreferencesForm, prefid::kStatusBar, 1,
                 connected ? "Test Connection: connected" : "Test Connection: failed");
    EZ_MSGBOX(kPreferencesForm, words + (connected ? "{i}" : "{!}"), "Test Connection", "Ok");
}
