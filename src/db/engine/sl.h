// The engine layer: one open SQLite database, numbered result sets over prepared
// statements, values read as bytes. Flags are texts: "E" returns an error number
// instead of failing silently, "C" on slOpen creates a missing file, "R" on
// slOpen opens it read-only, "C" on slSel replaces an open set, "Q13" on slSelAry joins columns
// with character 13.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// 0 or the engine's error number.
int slOpen(const std::string& file, const std::string& flags = "");
void slClose();
int slIsOpen();
// 0 when the open database can be written; otherwise the engine's error number,
// with its text for slGetError: a file, a folder or an open that is read-only,
// or a file that another program holds locked. A trial write is made and rolled
// back, so the file never changes.
int slCheckWritable();

// Selects into a numbered set, replacing whatever it held (with or without "C").
// Only the first statement of the text is used. A select that fails, also on
// its first row, returns the error number and leaves the set empty.
int slSel(const std::string& statement, int set, const std::string& flags = "");
// Nonzero while a row was fetched, 0 after the last (or for an unknown set).
// A fetch that fails also gives 0: slSetFailure tells the two apart.
int slGetRow(int set);
// 0 while the set's rows ended normally (or have not ended); the engine's error
// number when a fetch failed part way, so the rows read are not all there are.
int slSetFailure(int set);
// The value of a column of the current row, by name without regard to case;
// NULL and unknown columns give an empty text; blobs are returned byte for byte.
std::string slFN(const std::string& column, int set);
// The same without a copy: valid until the set's next row or its close.
std::string_view slFNView(const std::string& column, int set);
// A column of the current row by its place (0 the first), for passes over
// many rows that read every column: its storage class and its bytes (valid
// until the set's next row or its close). An unknown place reads as NULL.
enum class SlType { kNull, kInteger, kReal, kText, kBlob };
SlType slFNTypeAt(int column, int set);
std::string_view slFNViewAt(int column, int set);
void slCloseSet(int set);
// A set number above the fixed ones (1-5) that is not in use; it stays taken
// until slCloseSet (or until the database is closed).
int slGetUnusedSetNumber();

// Entry 0 holds the column names, entries 1.. the rows. With "Q13" each entry
// is its columns joined by "\r"; otherwise by "|".
int slSelAry(const std::string& statement, std::vector<std::string>& rows,
             const std::string& flags = "");
std::string slSelStr(const std::string& statement);

// One statement or several joined by ";".
int slExe(const std::string& statement, const std::string& flags = "");

// A bound value; "T" binds text with its explicit length (any byte survives).
struct SlBound {
    std::string value;
    bool isText = true;
    bool isNull = false;
};
SlBound slBuildBindDat(const std::string& value, const std::string& flags = "T");
SlBound slBindNull();
// Executes one statement with "?" placeholders bound in order.
int slExeBind(const std::string& statement, const std::vector<SlBound>& values,
              const std::string& flags = "");
// Selects with bound values into a numbered set.
int slSelBind(const std::string& statement, int set, const std::vector<SlBound>& values,
              const std::string& flags = "");

long long slGetInsertID();
// The text and number of the last call that failed; later successful calls keep
// them. A call made with no database open fails with 21 and "no database is open".
std::string slGetError();
int slGetErrorNumber();
// The engine's reason when any call since the open found the file damaged (a
// malformed page, not a database); empty otherwise.
std::string slDamage();
int slIsTableNameValid(const std::string& name);
// For tests of what a failure part way leaves behind: called with the text of
// each statement slExe and slExeBind are about to run (and of the trial write
// of slCheckWritable); a non-zero answer fails
// that statement with this error number, as if the engine had. An empty
// function removes it.
void slSetStatementFault(std::function<int(const std::string&)> fault);
// A function that statements can call by name with one to eight values, on the
// open connection and on every one opened later; defining the name again
// replaces what it does. It gets the values' bytes (NULL as an empty value) and
// returns text; the reference need only last until the next call.
using SlTextFunction = std::function<const std::string&(std::span<const std::string_view>)>;
int slSetFunction(const std::string& name, SlTextFunction function);
// How many rows the open connection has inserted, changed or deleted since it
// was opened; 0 when nothing is open.
long long slTotalChanges();
// Transactions for callers that write several statements as one change.
int slBegin();
int slCommit();
// Without a transaction open (never begun, or already rolled back by the
// engine itself) nothing is done and the last failure is kept.
int slRollback();
