// Lists whose rows are read when they are shown, for lists of any length.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// A list whose rows are read when they are shown. The list keeps only each
// row's hidden number and its place; the source gives a row's cells and look
// when the view draws it (a few screens of rows are kept), and every row's text
// of one column when the list is sorted by it. Everything else (selection,
// clicks, the calls above) works as on a list of added rows.
struct EzListRow {
    std::vector<std::string> cells;
    long rgb = -1;    // as EZ_LVSETROWLOOK: the text's colour, -1 the list's own
    std::string tip;  // shown above the cell's text, "" for none
};
// Puts the text of row `index` (its place in the hidden numbers given) for a sort.
using EzPutText = std::function<void(std::size_t index, std::string_view text)>;
struct EzListSource {
    // False when the row cannot be read: it shows empty.
    std::function<bool(long long hidden, EzListRow& row)> row;
    // The column's text of every listed row, by `put`; false when not read.
    std::function<bool(int column, const std::vector<long long>& hidden, const EzPutText& put)>
        column;
};

// Fills a list from a source: rows added in the order read, each with its text
// of the column the list is to be sorted by, then shown sorted in one step.
class EzListFill {
  public:
    EzListFill(const std::string& form, int id, EzListSource source, int sortColumn, int sortDir);
    ~EzListFill();
    EzListFill(const EzListFill&) = delete;
    EzListFill& operator=(const EzListFill&) = delete;

    void add(long long hidden, std::string_view sortText);
    // Replaces the list's rows with those added, sorted; returns how many.
    int finish();

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
// How many rows a list read from its source since it was filled (for tests).
int EZ_LVROWSREAD(const std::string& form, int id);
// The read rows are forgotten: a row is read again when it is drawn next.
void EZ_LVREREAD(const std::string& form, int id);
