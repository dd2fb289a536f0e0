// What a file to import holds, read whole before anything is stored: the
// licences it gives, the lines that cannot be read and why, and the columns
// left out. A file whose first line names its columns is read as CSV the way
// spreadsheets write it; any other file by the import's own ten-field lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "entry/import_columns.h"

// One licence's values, kept in one text: a file of many licences is held
// with one allocation each.
class ImportRecord {
  public:
    std::size_t line = 0;  // where the licence starts in the file, from 1

    // The value of a column as it is to be stored; empty when not given.
    std::string_view operator[](ImportColumn column) const {
        const Span span = spans_[static_cast<std::size_t>(column)];
        return std::string_view(text_).substr(span.start, span.length);
    }
    void reserve(std::size_t bytes) { text_.reserve(bytes); }
    void set(ImportColumn column, std::string_view value) {
        spans_[static_cast<std::size_t>(column)] = {static_cast<std::uint32_t>(text_.size()),
                                                    static_cast<std::uint32_t>(value.size())};
        text_.append(value);
    }
    // The value of a column read into its stored form (a date, an amount):
    // written over the value as given when it is no longer, else after it.
    void replace(ImportColumn column, std::string_view value) {
        Span& span = spans_[static_cast<std::size_t>(column)];
        if (value.size() > span.length) {
            set(column, value);
            return;
        }
        text_.replace(span.start, value.size(), value);
        span.length = static_cast<std::uint32_t>(value.size());
    }

  private:
    struct Span {
        std::uint32_t start = 0;
        std::uint32_t length = 0;
    };
    std::string text_;
    std::array<Span, kImportColumnCount> spans_{};
};

// A line that cannot be read: which field and why.
struct ImportProblem {
    std::size_t line = 0;
    std::string field;
    std::string reason;
};

struct ImportPlan {
    bool hasHeader = false;
    // Set when the file cannot be imported at all: the check's message.
    std::string refusal;
    // What the refusal is about, for the user (empty when nothing more to say).
    std::string refusalDetail;
    // The line ends counted the way the import window has always counted them
    // (files without a header).
    long long lineEnds = 0;
    std::vector<ImportRecord> records;
    std::vector<ImportProblem> unreadable;
    std::vector<std::string> unknownColumns;  // named in the header, left out
    std::vector<std::string> notes;           // values left out, line by line

    bool refused() const { return !refusal.empty(); }
};

// Reads the bytes of a file. Attachment names come back only when that copy is
// in `attachmentFolder` (with its trailing separator).
ImportPlan ReadImportPlan(std::string_view bytes, const std::string& attachmentFolder);

// "Line 4, Purchase Date: ..." for each unreadable line: the first `shown`,
// then how many more.
std::string DescribeUnreadable(const std::vector<ImportProblem>& unreadable, std::size_t shown = 20,
                               const std::string& lineBreak = "|");
