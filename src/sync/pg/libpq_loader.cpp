// The PostgreSQL client library, loaded when the program first speaks to a
// server rather than when it starts: libpq brings some twenty libraries
// (TLS, Kerberos, LDAP) whose loading and set-up would delay every start,
// while most sessions never sync. The functions the seam calls are defined
// here and forward to the library's own; until it is loaded they fail as
// libpq fails without a connection, with the reason in PQerrorMessage.
#include <dlfcn.h>
#include <libpq-fe.h>

#include <mutex>
#include <string>

namespace {

constexpr const char* kLibraryName = "libpq.so.5";

struct Libpq {
    bool loaded = false;
    std::string failure;
    decltype(&::PQconnectdbParams) connectdbParams = nullptr;
    decltype(&::PQstatus) status = nullptr;
    decltype(&::PQerrorMessage) errorMessage = nullptr;
    decltype(&::PQfinish) finish = nullptr;
    decltype(&::PQsslInUse) sslInUse = nullptr;
    decltype(&::PQexec) exec = nullptr;
    decltype(&::PQexecParams) execParams = nullptr;
    decltype(&::PQresultStatus) resultStatus = nullptr;
    decltype(&::PQresultErrorField) resultErrorField = nullptr;
    decltype(&::PQresultErrorMessage) resultErrorMessage = nullptr;
    decltype(&::PQntuples) ntuples = nullptr;
    decltype(&::PQnfields) nfields = nullptr;
    decltype(&::PQgetvalue) getvalue = nullptr;
    decltype(&::PQgetlength) getlength = nullptr;
    decltype(&::PQgetisnull) getisnull = nullptr;
    decltype(&::PQgetResult) getResult = nullptr;
    decltype(&::PQputCopyData) putCopyData = nullptr;
    decltype(&::PQputCopyEnd) putCopyEnd = nullptr;
    decltype(&::PQclear) clear = nullptr;
};

template <typename Function>
bool Resolve(void* library, const char* name, Function& function, std::string& failure) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (function == nullptr && failure.empty()) {
        failure = std::string("the PostgreSQL client library lacks ") + name;
    }
    return function != nullptr;
}

const Libpq& Library() {
    static Libpq pq;
    static std::once_flag once;
    std::call_once(once, [] {
        void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) {
            const char* reason = dlerror();
            pq.failure = std::string("the PostgreSQL client library (") + kLibraryName +
                         ") could not be loaded" + (reason ? std::string(": ") + reason : "");
            return;
        }
        std::string& failure = pq.failure;
        pq.loaded = Resolve(library, "PQconnectdbParams", pq.connectdbParams, failure) &
                    Resolve(library, "PQstatus", pq.status, failure) &
                    Resolve(library, "PQerrorMessage", pq.errorMessage, failure) &
                    Resolve(library, "PQfinish", pq.finish, failure) &
                    Resolve(library, "PQsslInUse", pq.sslInUse, failure) &
                    Resolve(library, "PQexec", pq.exec, failure) &
                    Resolve(library, "PQexecParams", pq.execParams, failure) &
                    Resolve(library, "PQresultStatus", pq.resultStatus, failure) &
                    Resolve(library, "PQresultErrorField", pq.resultErrorField, failure) &
                    Resolve(library, "PQresultErrorMessage", pq.resultErrorMessage, failure) &
                    Resolve(library, "PQntuples", pq.ntuples, failure) &
                    Resolve(library, "PQnfields", pq.nfields, failure) &
                    Resolve(library, "PQgetvalue", pq.getvalue, failure) &
                    Resolve(library, "PQgetlength", pq.getlength, failure) &
                    Resolve(library, "PQgetisnull", pq.getisnull, failure) &
                    Resolve(library, "PQgetResult", pq.getResult, failure) &
                    Resolve(library, "PQputCopyData", pq.putCopyData, failure) &
                    Resolve(library, "PQputCopyEnd", pq.putCopyEnd, failure) &
                    Resolve(library, "PQclear", pq.clear, failure);
    });
    return pq;
}

}  // namespace

extern "C" {

PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values,
                          int expandDbname) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.connectdbParams(keywords, values, expandDbname) : nullptr;
}

ConnStatusType PQstatus(const PGconn* conn) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.status(conn) : CONNECTION_BAD;
}

char* PQerrorMessage(const PGconn* conn) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.errorMessage(conn) : const_cast<char*>(pq.failure.c_str());
}

void PQfinish(PGconn* conn) {
    const Libpq& pq = Library();
    if (pq.loaded) {
        pq.finish(conn);
    }
}

int PQsslInUse(PGconn* conn) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.sslInUse(conn) : 0;
}

PGresult* PQexec(PGconn* conn, const char* query) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.exec(conn, query) : nullptr;
}

PGresult* PQexecParams(PGconn* conn, const char* command, int nParams, const Oid* paramTypes,
                       const char* const* paramValues, const int* paramLengths,
                       const int* paramFormats, int resultFormat) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.execParams(conn, command, nParams, paramTypes, paramValues, paramLengths,
                                     paramFormats, resultFormat)
                     : nullptr;
}

ExecStatusType PQresultStatus(const PGresult* res) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.resultStatus(res) : PGRES_FATAL_ERROR;
}

char* PQresultErrorField(const PGresult* res, int fieldcode) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.resultErrorField(res, fieldcode) : nullptr;
}

char* PQresultErrorMessage(const PGresult* res) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.resultErrorMessage(res) : const_cast<char*>(pq.failure.c_str());
}

int PQntuples(const PGresult* res) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.ntuples(res) : 0;
}

int PQnfields(const PGresult* res) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.nfields(res) : 0;
}

char* PQgetvalue(const PGresult* res, int tup_num, int field_num) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.getvalue(res, tup_num, field_num) : nullptr;
}

int PQgetlength(const PGresult* res, int tup_num, int field_num) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.getlength(res, tup_num, field_num) : 0;
}

int PQgetisnull(const PGresult* res, int tup_num, int field_num) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.getisnull(res, tup_num, field_num) : 1;
}

PGresult* PQgetResult(PGconn* conn) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.getResult(conn) : nullptr;
}

int PQputCopyData(PGconn* conn, const char* buffer, int nbytes) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.putCopyData(conn, buffer, nbytes) : -1;
}

int PQputCopyEnd(PGconn* conn, const char* errormsg) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.putCopyEnd(conn, errormsg) : -1;
}

void PQclear(PGresult* res) {
    const Libpq& pq = Library();
    if (pq.loaded) {
        pq.clear(res);
    }
}

}  // extern "C"
