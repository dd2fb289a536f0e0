// The one place that calls libpq: a connection to a PostgreSQL server, its
// statements with bound values, bulk copies, and why a connection failed.
// Results come back in binary form: text and bytea columns arrive as their
// bytes, so a statement casts any other column it reads to text.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pg {

struct Settings {
    std::string host;
    int port = 5432;
    std::string database;  // empty: the login's own database
    std::string login;
    std::string password;
    bool requireTls = false;  // otherwise TLS when the server offers it
    int timeoutSeconds = 10;
};

// Why the last call failed.
enum class Failure {
    kNone,
    kUnreachable,     // nothing answers at the host and port, or the name is unknown
    kLoginRefused,    // the login or its password is not accepted
    kNoDatabase,      // the server has no database of that name
    kTlsRequired,     // the server accepts only TLS, or the settings require TLS it lacks
    kConnectionLost,  // the connection broke during a statement
    kStatement,       // the server refused a statement (sqlState says why)
    kOther,
};

// A bound value: text, or bytes sent as they are (bytea).
struct Value {
    std::string bytes;
    bool binary = false;
    bool isNull = false;
};
Value Text(std::string text);
Value Bytes(std::string bytes);
Value Null();

// One row of a result: nullopt for NULL.
using Row = std::vector<std::optional<std::string>>;

class Connection {
  public:
    Connection();
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool Open(const Settings& settings);
    void Close();
    bool IsOpen() const;
    bool UsesTls() const;

    // One statement with "$1".. placeholders; its rows, when asked for.
    bool Exec(std::string_view statement, const std::vector<Value>& values = {},
              std::vector<Row>* rows = nullptr);
    // "COPY ... FROM STDIN" fed with `data` in COPY's text form.
    bool CopyIn(std::string_view statement, std::string_view data);

    Failure failure() const { return failure_; }
    // The server's or the library's own words for the last failure.
    const std::string& detail() const { return detail_; }
    const std::string& sqlState() const { return sqlState_; }

  private:
    bool Fail(Failure failure, std::string detail, std::string sqlState = "");
    bool StatementFailed(const std::string& sqlState, const std::string& message);

    struct Handle;
    std::unique_ptr<Handle> handle_;
    Failure failure_ = Failure::kNone;
    std::string detail_;
    std::string sqlState_;
};

// The failure a connection attempt's message tells of (as the library and a
// server with English messages word it).
Failure ClassifyConnectFailure(std::string_view message);

// `bytes` as a bytea literal of COPY's text form ("\\x" and hex digits).
void AppendCopyBytea(std::string& out, std::string_view bytes);
// `text` escaped for COPY's text form.
void AppendCopyText(std::string& out, std::string_view text);

// COPY's binary form ("COPY ... FROM STDIN (FORMAT binary)"): the header, then
// per row its number of fields and each field (text and bytea as their bytes,
// bigint and boolean as the server keeps them), then the trailer.
void AppendBinaryCopyHeader(std::string& out);
void AppendBinaryCopyRow(std::string& out, int fields);
void AppendBinaryCopyBytes(std::string& out, std::string_view bytes);
void AppendBinaryCopyNull(std::string& out);
void AppendBinaryCopyBigint(std::string& out, long long value);
void AppendBinaryCopyBoolean(std::string& out, bool value);
void AppendBinaryCopyTrailer(std::string& out);

}  // namespace pg
