// The field grammar of import lines and the line ends of import files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "csv/csv_line.h"
#include "csv/text_lines.h"

namespace {
using Fields = std::vector<std::string>;

// A line and the fields ParseCsvLine must return for it with ',' as the separator.
struct LineCase {
    const char* what;
    std::string line;
    Fields fields;
};

// The function-local static is built once, on the first call, and shared after that.
const std::vector<LineCase>& LineCases() {
    // This grammar trims blanks but keeps tabs, leaves doubled quotes doubled, and drops a
    // trailing comma. So "a,b," gives two fields, while ",b" still gives an empty first field.
    // After a closing quote, text is dropped, but blanks keep the quote: "abc"  gives abc".
    static const std::vector<LineCase> cases = {
        {"quoted fields lose their quotes", R"("a","b","c")", {"a", "b", "c"}},
        {"plain fields", "a,b,c", {"a", "b", "c"}},
        {"two adjacent commas give an empty field", "a,,c", {"a", "", "c"}},
        {"a leading comma gives an empty first field", ",b", {"", "b"}},
        {"a trailing comma adds no field", "a,b,", {"a", "b"}},
        {"a comma with no field open gives an empty one", "a,,", {"a", ""}},
        {"a lone comma", ",", {""}},
        {"blanks around plain values go", "a, 1.0 ,c", {"a", "1.0", "c"}},
        {"leading blanks before a quote are skipped", R"(   "x" , y)", {"x", "y"}},
        {"a comma inside quotes belongs to the value", R"("Smith, John",x)", {"Smith, John", "x"}},
        {"text after the closing quote is dropped", R"("abc"def,x)", {"abc", "x"}},
        {"a quoted value runs to its last closing quote", R"("a"b"c",d)", {R"(a"b"c)", "d"}},
        {"doubled quotes are kept", R"("a""b")", {R"(a""b)"}},
        {"doubled quotes inside, then a comma", R"("say ""hi""",z)", {R"(say ""hi"")", "z"}},
        {"a quote at the very end ends the field", R"(x,ab")", {"x", "ab"}},
        {"an unclosed quote at the end of the line", R"(a,"b)", {"a", "b"}},
        {"an opening quote at the very end gives an empty field", R"(a,")", {"a", ""}},
        {"a quote pair alone is an empty value", R"("")", {""}},
        {"two empty quoted fields", R"("","")", {"", ""}},
        {"blanks after the closing quote keep the quote", "\"abc\"  ", {"abc\""}},
        {"an unclosed quote runs to the end", R"("open, x)", {"open, x"}},
        {"quotes in a plain field toggle: the comma stays", R"(a"b,c"d,e)", {R"(a"b,c"d)", "e"}},
        {"a plain field ending in a quote", R"(a"b,c")", {R"(a"b,c)"}},
        {"tabs are kept, blanks trimmed", "\t tab \t, x", {"\t tab \t", "x"}},
        {"an apostrophe is ordinary text", "Bob's,it's", {"Bob's", "it's"}},
        {"an LF inside a line stays", "a\nb,c", {"a\nb", "c"}},
        {"UTF-8 text byte for byte",
         "Caf\xC3\xA9,\xE2\x82\xAC 5",
         {"Caf\xC3\xA9", "\xE2\x82\xAC 5"}},
        {"an empty line gives no field", "", {}},
        {"a line of blanks gives no field", "    ", {}},
        {"ten quoted fields",
         R"("T","1.0","KEY","20140831","ORD","9.99","Seller","http://w","http://d","")",
         {"T", "1.0", "KEY", "20140831", "ORD", "9.99", "Seller", "http://w", "http://d", ""}},
    };
    return cases;
}

// CountCsvFields must agree with the size of the parse for every line. For example, "a,b," counts
// 2 and "    " counts 0.
TEST(CsvLine, FieldsOfEachLine) {
    for (const LineCase& c : LineCases()) {
        // The line is printed in brackets so that leading and trailing blanks show in a failure.
        EXPECT_EQ(ParseCsvLine(c.line, ','), c.fields) << c.what << ": [" << c.line << "]";
        EXPECT_EQ(CountCsvFields(c.line, ','), c.fields.size()) << c.what;
    }
}

struct TextCase {
    const char* what;
    std::string content;
    std::vector<std::string> lines;
};

// If the text holds a CR anywhere, lines end at CR (CR LF counts as one end) and a lone LF stays
// inside the line. Otherwise LF ends lines. For example, "a\nb\rc\r\n" gives "a\nb" and "c".
// Ctrl-Z ends the readable text, and a leading UTF-8 byte-order mark is skipped.
TEST(TextLines, LinesOfEachText) {
    const std::vector<TextCase> cases = {
        {"CR ends lines", "a\rb\r", {"a", "b"}},
        {"CR LF ends lines", "a\r\nb\r\n", {"a", "b"}},
        {"a text without CR ends its lines with LF", "a\nb\n", {"a", "b"}},
        {"with a CR anywhere an LF alone stays in the line", "a\nb\rc\r\n", {"a\nb", "c"}},
        {"an LF after CR LF begins the next line", "a\r\n\nb\r", {"a", "\nb"}},
        {"a last line without an end counts", "a\rb", {"a", "b"}},
        {"an LF-ended last line without an end counts", "a\nb", {"a", "b"}},
        {"an empty line between records", "a\r\rb\r", {"a", "", "b"}},
        {"CR CR LF", "a\r\r\n", {"a", ""}},
        {"Ctrl-Z ends the text",
         "a\r\x1a"
         "b\r",
         {"a"}},
        {"Ctrl-Z in the middle of a line",
         "ab\x1a"
         "c\rd\r",
         {"ab"}},
        {"a byte-order mark is not text",
         "\xEF\xBB\xBF"
         "a\r",
         {"a"}},
        {"nothing", "", {}},
        {"one LF is one empty line", "\n", {""}},
    };
    for (const TextCase& c : cases) {
        std::vector<std::string> got;
        // The views point into c.content; they are copied into strings so they can be compared
        // with the expected vector.
        for (std::string_view line : SplitTextLines(c.content)) {
            got.emplace_back(line);
        }
        EXPECT_EQ(got, c.lines) << c.what;
    }
}

TEST(TextLines, CrCountsAnywhereForTheLineEnds) {
    // The choice of line end looks at the whole content, beyond the readable part.
    EXPECT_TRUE(EndsLinesWithCr("a\nb\r"));
    EXPECT_TRUE(EndsLinesWithCr("a\x1a\r"));  // past Ctrl-Z too
    EXPECT_FALSE(EndsLinesWithCr("a\nb\n"));
    // ReadableText stops at the first Ctrl-Z and keeps nothing after it.
    EXPECT_EQ(ReadableText("x\x1ay"), "x");
}
}  // namespace
