// CSV as spreadsheets and CSV libraries write it: records, the separator of a
// header row, the text encodings of files and the guard against formulas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/csv_records.h"
#include "csv/formula_guard.h"
#include "csv/text_encoding.h"

namespace {
using Fields = std::vector<std::string>;

// Keeps only the fields of each record and drops its line number; the separator defaults to a
// comma.
std::vector<Fields> FieldsOf(const std::string& text, char separator = ',') {
    std::vector<Fields> rows;
    for (const CsvRecord& record : ReadCsvRecords(text, separator)) {
        rows.push_back(record.fields);
    }
    return rows;
}

// Unlike ParseCsvLine, this reader keeps blanks, turns doubled quotes into one, keeps line ends
// inside quotes, and counts an empty last field. It adds text after a closing quote to the value
// ("ab"c gives abc), and blank lines make no record.
TEST(CsvRecords, ReadTheFieldsWritersWrite) {
    const struct {
        const char* what;
        std::string text;
        char separator;
        std::vector<Fields> rows;
    } cases[] = {
        {"plain, CR LF", "a,b\r\nc,d\r\n", ',', {{"a", "b"}, {"c", "d"}}},
        {"LF only, no last line end", "a,b\nc,d", ',', {{"a", "b"}, {"c", "d"}}},
        {"CR only", "a,b\rc,d\r", ',', {{"a", "b"}, {"c", "d"}}},
        {"an empty last field is a field", "a,b,\r\nc,,\r\n", ',', {{"a", "b", ""}, {"c", "", ""}}},
        {"separator inside quotes", "\"Smith, John\",x\n", ',', {{"Smith, John", "x"}}},
        {"doubled quotes are one", "\"say \"\"hi\"\"\",z\n", ',', {{"say \"hi\"", "z"}}},
        {"LF inside quotes is kept", "\"one\ntwo\",x\n", ',', {{"one\ntwo", "x"}}},
        {"CR LF inside quotes is kept", "\"one\r\ntwo\",x\r\n", ',', {{"one\r\ntwo", "x"}}},
        {"blank lines hold no record", "a\r\n\r\n\nb\r\n", ',', {{"a"}, {"b"}}},
        {"semicolons", "a;\"b;c\";d\n", ';', {{"a", "b;c", "d"}}},
        {"tabs", "a\t\"b\tc\"\t\n", '\t', {{"a", "b\tc", ""}}},
        {"blanks are part of values", " a , b \n", ',', {{" a ", " b "}}},
        {"a quote inside an unquoted field is kept", "ab\"c,d\n", ',', {{"ab\"c", "d"}}},
        {"text after a closing quote is kept", "\"ab\"c,d\n", ',', {{"abc", "d"}}},
        {"an empty quoted field", "\"\",\"\"\n", ',', {{"", ""}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FieldsOf(c.text, c.separator), c.rows) << c.what;
    }
}

TEST(CsvRecords, EachRecordKnowsTheLineItStartsOn) {
    const auto records = ReadCsvRecords("h\r\n\"a\nb\nc\",x\r\n\r\nnext\r\nlast", ',');
    std::vector<std::size_t> lines;
    for (const CsvRecord& record : records) {
        lines.push_back(record.line);
    }
    EXPECT_EQ(lines, (std::vector<std::size_t>{1, 2, 6, 7}));
}

TEST(CsvRecords, AQuoteNeverClosedIsTold) {
    CsvRecordReader reader("a,b\r\nc,\"open\r\nmore\r\n", ',');
    CsvRecord record;
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(reader.unclosedQuoteLine(), 0u);
    ASSERT_TRUE(reader.next(record));
    EXPECT_EQ(reader.unclosedQuoteLine(), 2u);
    EXPECT_FALSE(reader.next(record));
}

// Only the first line decides the separator, even when the second line uses another. A separator
// inside quotes does not count. With no separator in the header, a comma is assumed.
TEST(CsvRecords, TheSeparatorIsFoundFromTheHeader) {
    const struct {
        std::string text;
        char separator;
    } cases[] = {
        {"Title,Version,Notes\r\nx;y;z;w\r\n", ','},
        {"Title;Version;Notes\nx,y,z,w\n", ';'},
        {"Title\tVersion\tNotes\n", '\t'},
        {"\"a,b\";c;d\n", ';'},
        {"Title\n", ','},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HeaderSeparator(c.text), c.separator) << c.text;
    }
}

TEST(TextEncoding, EveryFileComesOutAsUtf8) {
    const std::string euroCafe = "\xE2\x82\xAC caf\xC3\xA9";
    // The UTF-16 inputs contain NUL bytes, so they are built with an explicit length; a plain C
    // string would end at the first NUL. If any byte sequence is not valid UTF-8, the whole input
    // is read as Windows-1252, byte by byte, so ASCII stays as it is and each high byte becomes
    // its own character.
    const struct {
        const char* what;
        std::string bytes;
        std::string text;
    } cases[] = {
        {"UTF-8", euroCafe, euroCafe},
        {"UTF-8 with a byte-order mark", "\xEF\xBB\xBF" + euroCafe, euroCafe},
        {"Windows-1252", "\x80 caf\xE9", euroCafe},
        {"Windows-1252 quotes and an unassigned byte", "\x93q\x94\x81",
         "\xE2\x80\x9Cq\xE2\x80\x9D\xC2\x81"},
        {"UTF-16 LE", std::string("\xFF\xFE\xAC\x20 \0c\0a\0f\0\xE9\0", 14), euroCafe},
        {"UTF-16 BE", std::string("\xFE\xFF\x20\xAC\0 \0c\0a\0f\0\xE9", 14), euroCafe},
        {"UTF-16 surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80"},
        {"UTF-16 lone surrogate and odd byte", std::string("\xFF\xFE\x00\xD8x", 5),
         "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"overlong UTF-8 is not UTF-8", "\xC0\xAF", "\xC3\x80\xC2\xAF"},
        {"a UTF-8 surrogate is not UTF-8", "\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
        {"a cut UTF-8 sequence is not UTF-8", "ab\xE2\x82", "ab\xC3\xA2\xE2\x80\x9A"},
    };
    for (const auto& c : cases) {
        const std::string text = DecodeTextFile(c.bytes);
        EXPECT_EQ(text, c.text) << c.what;
        // Whatever the input, the decoded text must be valid UTF-8.
        EXPECT_TRUE(IsValidUtf8(text)) << c.what;
    }
}

// Every byte from 1 to 255, the unassigned ones included, must map to valid UTF-8. That input has
// no byte-order mark and is not valid UTF-8, so DecodeTextFile must take the same Windows-1252
// path.
TEST(TextEncoding, EveryWindows1252ByteBecomesValidUtf8) {
    std::string all;
    for (int byte = 1; byte < 256; ++byte) {
        all += static_cast<char>(byte);
    }
    const std::string text = Windows1252ToUtf8(all);
    EXPECT_TRUE(IsValidUtf8(text));
    EXPECT_EQ(DecodeTextFile(all), text);
}

// A value gets one leading apostrophe when it starts with =, +, -, @, a tab or a CR. It also gets
// one when a run of apostrophes is followed by one of those characters. So "'=x" becomes "''=x",
// while "'quoted'" and "'''" stay unchanged.
TEST(FormulaGuard, GuardsFormulaStartsAndComesOffExactly) {
    const struct {
        std::string value;
        std::string guarded;
    } cases[] = {
        {"=SUM(A1)", "'=SUM(A1)"},
        {"+1", "'+1"},
        {"-5", "'-5"},
        {"@cmd", "'@cmd"},
        {"\tx", "'\tx"},
        {"\rx", "'\rx"},
        {"'=x", "''=x"},
        {"''-x", "'''-x"},
        {"'quoted'", "'quoted'"},
        {"a=b", "a=b"},
        {"", ""},
        {"'", "'"},
        {"1.0", "1.0"},
        {"'''", "'''"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(GuardFormula(c.value), c.guarded) << c.value;
        // The guard must reverse exactly. For example, "''-x" becomes "'''-x", and unguarding
        // removes just one apostrophe to give "''-x" back.
        EXPECT_EQ(UnguardFormula(GuardFormula(c.value)), c.value) << c.value;
    }
}
}  // namespace
