/*
 * Wraps libpq for the rest of the program: opening a connection from keyword and value arrays,
 * running one statement with bound values, and feeding a COPY FROM STDIN. Connection keeps a
 * Handle that owns the PGconn, plus the kind, text and SQLSTATE of the last failure. Every failing
 * path goes through Fail, which records these and returns false, so callers can return its result
 * directly. A successful Exec or CopyIn resets only the failure kind, while Open also clears the
 * detail and SQLSTATE. The Append helpers build the text and binary payloads that CopyIn sends as
 * they are.
 */
#include "sync/pg/pg_seam.h"

#include <libpq-fe.h>

#include <algorithm>

namespace pg {

// Sent with format code 0, so Exec passes it to libpq from a copy that ends in a zero byte.
Value Text(std::string text) {
    return Value{std::move(text), false, false};
}
// Sent with format code 1 and its own length, so zero bytes inside it reach the server intact.
Value Bytes(std::string bytes) {
    return Value{std::move(bytes), true, false};
}
// Exec passes a null data pointer for it, which libpq sends as SQL NULL.
Value Null() {
    return Value{"", false, true};
}

// Keeps PGconn out of the header; the destructor finishes a connection that is still open when the
// Connection goes away.
struct Connection::Handle {
    PGconn* connection = nullptr;
    ~Handle() {
        if (connection != nullptr) {
            PQfinish(connection);
        }
    }
};

namespace {
// A case-sensitive substring test, so the classification depends on the exact wording of the
// message.
bool Contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

// Lets each PGresult be cleared on every return path without a PQclear call at each exit.
struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// Drops the trailing newline and spaces that libpq messages end with; a null message gives an
// empty text.
std::string TrimmedMessage(const char* message) {
    std::string text = message == nullptr ? "" : message;
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) {
        text.pop_back();
    }
    return text;
}
}  // namespace

// The tests run in a fixed order and the first match wins. A message that contains both a login
// phrase and "connection to server" is kLoginRefused, because the login test runs before the
// reachability test. A pg_hba.conf rejection that mentions "no encryption" is kTlsRequired,
// because the TLS test runs first.
Failure ClassifyConnectFailure(std::string_view message) {
    // The server demands TLS of this client (a hostssl-only or a rejecting
    // hostnossl line), or the settings demand TLS the server does not offer.
    if (Contains(message, "SSL was required") || Contains(message, "no encryption") ||
        Contains(message, "SSL off") || Contains(message, "server does not support SSL")) {
        return Failure::kTlsRequired;
    }
    // Both parts must appear, so a message that only names a database is not classified as
    // kNoDatabase.
    if (Contains(message, "database \"") && Contains(message, "does not exist")) {
        return Failure::kNoDatabase;
    }
    if (Contains(message, "password authentication failed") ||
        Contains(message, "authentication failed") || Contains(message, "role \"") ||
        Contains(message, "no password supplied") || Contains(message, "pg_hba.conf")) {
        return Failure::kLoginRefused;
    }
    if (Contains(message, "Connection refused") || Contains(message, "could not translate") ||
        Contains(message, "timeout expired") || Contains(message, "No route to host") ||
        Contains(message, "Network is unreachable") || Contains(message, "could not connect") ||
        Contains(message, "Name or service not known") ||
        Contains(message, "connection to server")) {
        return Failure::kUnreachable;
    }
    return Failure::kOther;
}

// handle_ is allocated here and never reset, so the other methods dereference it without a check.
Connection::Connection() : handle_(std::make_unique<Handle>()) {}
Connection::~Connection() = default;

// Always returns false, so a caller can write "return Fail(...)". The SQLSTATE is empty unless the
// server supplied one.
bool Connection::Fail(Failure failure, std::string detail, std::string sqlState) {
    failure_ = failure;
    detail_ = std::move(detail);
    sqlState_ = std::move(sqlState);
    return false;
}

// Closes any earlier connection first, so a failed Open leaves the object closed with its failure
// recorded.
bool Connection::Open(const Settings& settings) {
    Close();
    // These strings must outlive PQconnectdbParams, because `values` holds pointers into them.
    const std::string port = std::to_string(settings.port);
    const std::string timeout = std::to_string(settings.timeoutSeconds);
    // Every value goes in as a value of its own keyword, never as a text that
    // is parsed again (expand_dbname 0), so a name cannot add options. Without
    // a database the keyword is left out: the login's own database is used.
    std::vector<const char*> keywords = {"host",
                                         "port",
                                         "user",
                                         "password",
                                         "sslmode",
                                         "connect_timeout",
                                         "application_name",
                                         "client_encoding"};
    std::vector<const char*> values = {settings.host.c_str(),
                                       port.c_str(),
                                       settings.login.c_str(),
                                       settings.password.c_str(),
                                       settings.requireTls ? "require" : "prefer",
                                       timeout.c_str(),
                                       "korvane",
                                       "UTF8"};
    if (!settings.database.empty()) {
        keywords.push_back("dbname");
        values.push_back(settings.database.c_str());
    }
    // libpq reads both arrays up to these null entries.
    keywords.push_back(nullptr);
    values.push_back(nullptr);
    handle_->connection = PQconnectdbParams(keywords.data(), values.data(), 0);
    // libpq returns null only when it cannot allocate the connection object.
    if (handle_->connection == nullptr) {
        return Fail(Failure::kOther, "out of memory");
    }
    // The message is copied before Close, because PQfinish frees the connection that owns it.
    if (PQstatus(handle_->connection) != CONNECTION_OK) {
        std::string message = TrimmedMessage(PQerrorMessage(handle_->connection));
        Close();
        // For example, a message containing `database "x" does not exist` gives kNoDatabase.
        const Failure failure = ClassifyConnectFailure(message);
        return Fail(failure, std::move(message));
    }
    failure_ = Failure::kNone;
    detail_.clear();
    sqlState_.clear();
    return true;
}

// Resets the pointer, so a second Close or the Handle destructor does nothing further.
void Connection::Close() {
    if (handle_->connection != nullptr) {
        PQfinish(handle_->connection);
        handle_->connection = nullptr;
    }
}

bool Connection::IsOpen() const {
    // Becomes false once libpq has marked the connection bad, even before Close is called.
    return handle_->connection != nullptr && PQstatus(handle_->connection) == CONNECTION_OK;
}

bool Connection::UsesTls() const {
    return handle_->connection != nullptr && PQsslInUse(handle_->connection) == 1;
}

// Decides whether a failed statement lost the connection or was refused by the server. For
// example, SQLSTATE "57P01" or "08006" gives kConnectionLost, while "23505" gives kStatement with
// that SQLSTATE kept.
bool Connection::StatementFailed(const std::string& sqlState, const std::string& message) {
    if (handle_->connection == nullptr || PQstatus(handle_->connection) != CONNECTION_OK) {
        return Fail(Failure::kConnectionLost, message, sqlState);
    }
    // The server going down ends the session with an "admin shutdown" or a
    // crash class error before the connection is seen closed.
    if (sqlState.rfind("57P", 0) == 0 || sqlState.rfind("08", 0) == 0) {
        return Fail(Failure::kConnectionLost, message, sqlState);
    }
    return Fail(Failure::kStatement, message, sqlState);
}

bool Connection::Exec(std::string_view statement, const std::vector<Value>& values,
                      std::vector<Row>* rows) {
    if (handle_->connection == nullptr) {
        return Fail(Failure::kConnectionLost, "not connected");
    }
    // Three parallel arrays, indexed like `values`, as PQexecParams expects.
    std::vector<const char*> data;
    std::vector<int> lengths;
    std::vector<int> formats;
    data.reserve(values.size());
    for (const Value& value : values) {
        data.push_back(value.isNull ? nullptr : value.bytes.data());
        // libpq uses the length only for binary values; text values are read up to their zero
        // byte.
        lengths.push_back(static_cast<int>(value.bytes.size()));
        formats.push_back(value.binary ? 1 : 0);
    }
    // Text values must end at their length: the library reads text up to a
    // zero byte, so each one is passed from a copy that has one.
    std::vector<std::string> texts;
    // The reserve is needed: `data` keeps c_str() pointers into `texts`, and a reallocation during
    // push_back would move earlier strings and leave those pointers dangling.
    texts.reserve(values.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!values[i].binary && !values[i].isNull) {
            texts.push_back(values[i].bytes);
            data[i] = texts.back().c_str();
        }
    }
    // A string_view need not end in a zero byte, so the statement is copied.
    const std::string text(statement);
    // No parameter types are given, so the server infers them. The final 1 asks for every result
    // column in binary form.
    Result result(PQexecParams(handle_->connection, text.c_str(), static_cast<int>(values.size()),
                               nullptr, data.data(), lengths.data(), formats.data(), 1));
    // A null result means libpq could not send the statement or allocate the result, so the
    // connection's own message is used.
    if (!result) {
        return StatementFailed("", TrimmedMessage(PQerrorMessage(handle_->connection)));
    }
    const ExecStatusType status = PQresultStatus(result.get());
    if (status != PGRES_COMMAND_OK && status != PGRES_TUPLES_OK) {
        // Errors raised by libpq itself may carry no SQLSTATE, which leaves the text empty.
        const char* state = PQresultErrorField(result.get(), PG_DIAG_SQLSTATE);
        return StatementFailed(state == nullptr ? "" : state,
                               TrimmedMessage(PQresultErrorMessage(result.get())));
    }
    // `rows` is cleared only on success; after a failure it keeps its earlier contents.
    if (rows != nullptr) {
        rows->clear();
        const int count = PQntuples(result.get());
        const int columns = PQnfields(result.get());
        rows->reserve(static_cast<std::size_t>(count));
        for (int r = 0; r < count; ++r) {
            Row row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int c = 0; c < columns; ++c) {
                if (PQgetisnull(result.get(), r, c) != 0) {
                    row.emplace_back(std::nullopt);
                } else {
                    // The length comes from PQgetlength, because binary values can contain zero
                    // bytes.
                    row.emplace_back(
                        std::string(PQgetvalue(result.get(), r, c),
                                    static_cast<std::size_t>(PQgetlength(result.get(), r, c))));
                }
            }
            rows->push_back(std::move(row));
        }
    }
    failure_ = Failure::kNone;
    return true;
}

// Starts the COPY, streams `data`, ends the copy, and then collects the server's verdict. The
// result reflects both how the pieces were sent and every result the server returned.
bool Connection::CopyIn(std::string_view statement, std::string_view data) {
    if (handle_->connection == nullptr) {
        return Fail(Failure::kConnectionLost, "not connected");
    }
    const std::string text(statement);
    Result started(PQexec(handle_->connection, text.c_str()));
    // Any status other than COPY_IN means the statement did not start a copy from the client.
    if (!started || PQresultStatus(started.get()) != PGRES_COPY_IN) {
        const char* state = started ? PQresultErrorField(started.get(), PG_DIAG_SQLSTATE) : nullptr;
        return StatementFailed(state == nullptr ? "" : state,
                               TrimmedMessage(PQerrorMessage(handle_->connection)));
    }
    // The data goes in 1 MiB pieces, so each length fits an int. For example, 2.5 MiB is sent as 1
    // MiB, 1 MiB and 0.5 MiB.
    constexpr std::size_t kPiece = 1 << 20;
    bool sent = true;
    // The loop stops at the first piece libpq refuses to queue.
    for (std::size_t at = 0; at < data.size() && sent; at += kPiece) {
        const std::size_t size = std::min(kPiece, data.size() - at);
        sent = PQputCopyData(handle_->connection, data.data() + at, static_cast<int>(size)) == 1;
    }
    // Ending with an error text makes the server abort the copy instead of committing partial
    // data. The return value of PQputCopyEnd is not checked.
    PQputCopyEnd(handle_->connection, sent ? nullptr : "the copy was broken off");
    bool ok = sent;
    std::string state;
    std::string message;
    // Every result must be read until null before the connection takes another command. The
    // SQLSTATE and message of the last failing result are the ones kept.
    while (PGresult* raw = PQgetResult(handle_->connection)) {
        Result result(raw);
        if (PQresultStatus(raw) != PGRES_COMMAND_OK) {
            ok = false;
            const char* code = PQresultErrorField(raw, PG_DIAG_SQLSTATE);
            state = code == nullptr ? "" : code;
            message = TrimmedMessage(PQresultErrorMessage(raw));
        }
    }
    if (!ok) {
        // Falls back to the connection's message when no result carried one.
        return StatementFailed(
            state, message.empty() ? TrimmedMessage(PQerrorMessage(handle_->connection)) : message);
    }
    failure_ = Failure::kNone;
    return true;
}

// Writes a doubled backslash before "x", because COPY's text form turns a doubled backslash into
// one. For example, bytes 01 AB append the characters \\x01ab.
void AppendCopyBytea(std::string& out, std::string_view bytes) {
    static const char* const kHex = "0123456789abcdef";
    out += "\\\\x";
    std::size_t at = out.size();
    // The string grows once, and the hex digits are written in place, two per byte.
    out.resize(at + 2 * bytes.size());
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        out[at++] = kHex[b >> 4];
        out[at++] = kHex[b & 15];
    }
}

// Escapes only the backslash and the characters that separate columns and rows in COPY's text
// form; every other byte is copied unchanged. For example, a tab becomes the two characters \t.
void AppendCopyText(std::string& out, std::string_view text) {
    for (const char c : text) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

namespace {
// A number in network order (big-endian), as the binary form keeps it.
void AppendNetwork(std::string& out, unsigned long long value, int bytes) {
    // Takes the low `bytes` bytes of the value, most significant first; `bytes` must not exceed 8.
    // For example, value 5 with 2 bytes appends 00 05.
    char network[8];
    for (int i = 0; i < bytes; ++i) {
        network[i] = static_cast<char>((value >> (8 * (bytes - 1 - i))) & 0xFF);
    }
    out.append(network, static_cast<std::size_t>(bytes));
}
}  // namespace

void AppendBinaryCopyHeader(std::string& out) {
    // The length 11 is given explicitly, so the zero byte that ends the signature is appended as
    // well.
    out.append("PGCOPY\n\377\r\n\0", 11);
    AppendNetwork(out, 0, 4);  // flags
    AppendNetwork(out, 0, 4);  // no header extension
}

void AppendBinaryCopyRow(std::string& out, int fields) {
    // A 16-bit field count begins each row and must match the COPY column list.
    AppendNetwork(out, static_cast<unsigned long long>(fields), 2);
}

void AppendBinaryCopyBytes(std::string& out, std::string_view bytes) {
    // A 32-bit length precedes the raw bytes.
    AppendNetwork(out, bytes.size(), 4);
    out.append(bytes);
}

void AppendBinaryCopyNull(std::string& out) {
    // A length of all ones (-1) marks NULL, with no bytes after it.
    AppendNetwork(out, 0xFFFFFFFFULL, 4);
}

void AppendBinaryCopyBigint(std::string& out, long long value) {
    // A length of 8, then the value in two's complement, big-endian.
    AppendNetwork(out, 8, 4);
    AppendNetwork(out, static_cast<unsigned long long>(value), 8);
}

void AppendBinaryCopyBoolean(std::string& out, bool value) {
    // A length of 1, then one byte that is 1 for true and 0 for false.
    AppendNetwork(out, 1, 4);
    out += value ? '\1' : '\0';
}

void AppendBinaryCopyTrailer(std::string& out) {
    // A field count of -1 marks the end of the data.
    AppendNetwork(out, 0xFFFF, 2);
}

}  // namespace pg
