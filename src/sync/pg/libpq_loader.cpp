// The PostgreSQL client library, loaded when the program first speaks to a
// server rather than when it starts: libpq brings some twenty libraries
// (TLS, Kerberos, LDAP) whose loading and set-up would delay every start,
// while most sessions never sync. The functions the seam calls are defined
// here and forward to the library's own; until it is loaded they fail as
// libpq fails without a connection, with the reason in PQerrorMessage.
#include <libpq-fe.h>

#include "util/loaded_library.h"

#include <string>

namespace {

// Holds the resolved entry points. The library member is initialised before this body runs, since
// default member initialisers always precede the constructor body, so every resolve finds it
// already loaded or failed.
struct Libpq {
    Libpq() {
        library.resolve("PQconnectdbParams", connectdbParams);
        library.resolve("PQstatus", status);
        library.resolve("PQerrorMessage", errorMessage);
        library.resolve("PQfinish", finish);
        library.resolve("PQsslInUse", sslInUse);
        library.resolve("PQexec", exec);
        library.resolve("PQexecParams", execParams);
        library.resolve("PQresultStatus", resultStatus);
        library.resolve("PQresultErrorField", resultErrorField);
        library.resolve("PQresultErrorMessage", resultErrorMessage);
        library.resolve("PQntuples", ntuples);
        library.resolve("PQnfields", nfields);
        library.resolve("PQgetvalue", getvalue);
        library.resolve("PQgetlength", getlength);
        library.resolve("PQgetisnull", getisnull);
        library.resolve("PQgetResult", getResult);
        library.resolve("PQputCopyData", putCopyData);
        library.resolve("PQputCopyEnd", putCopyEnd);
        library.resolve("PQclear", clear);
        // A single flag guards every forwarder. When it is false none of the pointers is called,
        // whatever resolve left in them.
        loaded = library.usable();
    }

    LoadedLibrary library{"libpq.so.5", "the PostgreSQL client library"};
    bool loaded = false;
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

// A function-local static, so the library is loaded on the first call of any forwarder below, once
// per process. The language makes that first initialisation safe across threads.
const Libpq& Library() {
    static const Libpq pq;
    return pq;
}

}  // namespace

extern "C" {

// These carry libpq's own names with C linkage, so the seam's calls land here. The library's
// functions are reached only through the resolved pointers.
PGconn* PQconnectdbParams(const char* const* keywords, const char* const* values,
                          int expandDbname) {
    const Libpq& pq = Library();
    // Without the library there is no connection object; the seam then sees CONNECTION_BAD from
    // PQstatus and the reason from PQerrorMessage.
    return pq.loaded ? pq.connectdbParams(keywords, values, expandDbname) : nullptr;
}

ConnStatusType PQstatus(const PGconn* conn) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.status(conn) : CONNECTION_BAD;
}

char* PQerrorMessage(const PGconn* conn) {
    const Libpq& pq = Library();
    // Not loaded: the load failure's text stands in for the connection's error, so the user sees
    // why no server could be reached.
    return pq.loaded ? pq.errorMessage(conn) : const_cast<char*>(pq.library.failure().c_str());
}

void PQfinish(PGconn* conn) {
    const Libpq& pq = Library();
    // Without the library no connection could have been made, so there is nothing to finish.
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
    // A null result reads as PGRES_FATAL_ERROR through PQresultStatus below, as a failed query
    // does.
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
    // As in PQerrorMessage, the library's load failure is reported as the result's error.
    return pq.loaded ? pq.resultErrorMessage(res) : const_cast<char*>(pq.library.failure().c_str());
}

int PQntuples(const PGresult* res) {
    const Libpq& pq = Library();
    // Zero rows and zero fields keep any loop over a result from running.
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
    // Reports every value as null, so a caller that checks for null before reading never touches
    // the null PQgetvalue gives.
    return pq.loaded ? pq.getisnull(res, tup_num, field_num) : 1;
}

PGresult* PQgetResult(PGconn* conn) {
    const Libpq& pq = Library();
    return pq.loaded ? pq.getResult(conn) : nullptr;
}

int PQputCopyData(PGconn* conn, const char* buffer, int nbytes) {
    const Libpq& pq = Library();
    // -1 is the value libpq's copy functions give on failure, so the seam's error path handles an
    // unloaded library too.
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
