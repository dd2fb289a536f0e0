// Result sets: numbering, fetching, replacing, reading columns, and the selects
// that return everything at once.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include <set>
#include <string>
#include <vector>

#include "db/engine/sl.h"
#include "engine_fixture.h"

namespace {

// Three rows that between them hold every storage class. A real, a blob and a NULL note sit in row
// 1, a NULL amount and a negative count in row 2, and a zero count and an empty-text note in row
// 3, so tests can tell NULL from empty text. The column is spelled Title so that lower- and
// upper-case lookups are both exercised.
const char* const kItems =
    "CREATE TABLE items (id INTEGER PRIMARY KEY, Title TEXT, amount REAL, count INTEGER, "
    "data BLOB, note TEXT);"
    "INSERT INTO items VALUES (1, 'first', 12.5, 5, x'00FF41', NULL);"
    "INSERT INTO items VALUES (2, 'second', NULL, -3, NULL, 'n');"
    "INSERT INTO items VALUES (3, 'third', 0.25, 0, NULL, '');";

class SetsTest : public EngineTest {
  protected:
    // The base setup runs first; then each test gets a fresh database built from kItems, so no
    // test sees rows changed by another.
    void SetUp() override {
        EngineTest::SetUp();
        OpenNewDatabase(kItems);
    }

    // Every value of one column, fetching the set to its end.
    static std::vector<std::string> Column(const std::string& name, int set) {
        // An empty set gives an empty vector, and the set is always left past its last row, so a
        // later slGetRow on it returns 0.
        std::vector<std::string> values;
        while (slGetRow(set)) {
            values.push_back(slFN(name, set));
        }
        return values;
    }
};

}  // namespace

// Set numbers 1 to 5 are filled by one loop and then read interleaved, so a shared cursor would
// show up as a wrong id.
TEST_F(SetsTest, FixedSetsAreIndependentOfEachOther) {
    // The lower bound is set % 3 + 1, so sets 1 to 5 start at ids 2, 3, 1, 2 and 3. Sets 1 and 4
    // hold two rows, set 3 holds all three, and sets 2 and 5 hold only id 3.
    for (int set = 1; set <= 5; ++set) {
        ASSERT_EQ(
            slSel("SELECT id FROM items WHERE id >= " + std::to_string(set % 3 + 1), set, "E"), 0)
            << slGetError();
    }
    // Interleaved fetching: each set keeps its own position.
    ASSERT_NE(slGetRow(1), 0);
    ASSERT_NE(slGetRow(2), 0);
    EXPECT_EQ(slFN("id", 1), "2");
    EXPECT_EQ(slFN("id", 2), "3");
    ASSERT_NE(slGetRow(1), 0);
    EXPECT_EQ(slFN("id", 1), "3");
    // Set 2 held only id 3, which was read at 54, so it is already exhausted while set 1 is not.
    EXPECT_EQ(slGetRow(2), 0);
    EXPECT_EQ(Column("id", 3), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(Column("id", 4), (std::vector<std::string>{"2", "3"}));
    EXPECT_EQ(Column("id", 5), (std::vector<std::string>{"3"}));
}

TEST_F(SetsTest, FreeSetNumbersAreAboveFiveAndNotInUse) {
    const int a = slGetUnusedSetNumber();
    const int b = slGetUnusedSetNumber();  // a is taken even before a select
    ASSERT_EQ(slSel("SELECT id FROM items", a), 0);
    const int c = slGetUnusedSetNumber();
    EXPECT_GT(a, 5);
    EXPECT_GT(b, 5);
    EXPECT_GT(c, 5);
    // Three distinct values in a std::set prove that no number was handed out twice, whether or
    // not a select had used it yet.
    EXPECT_EQ((std::set<int>{a, b, c}).size(), 3u);

    // Closing b must neither hand out a again nor disturb set a, which still reads all three ids
    // from its start.
    slCloseSet(b);
    EXPECT_EQ(slGetUnusedSetNumber(), b) << "a closed number is free again";
    EXPECT_EQ(Column("id", a), (std::vector<std::string>{"1", "2", "3"}));
}

TEST_F(SetsTest, SelectIntoAnOpenSetReplacesIt) {
    // The replacement is checked both with flags and without; on the second pass set 3 is also
    // still open from the first pass.
    for (const char* flags : {"CE", ""}) {
        SCOPED_TRACE(flags);
        // The set is left on its first row, "first", so the second select must discard that
        // position rather than continue from it.
        ASSERT_EQ(slSel("SELECT Title FROM items ORDER BY id", 3), 0);
        ASSERT_NE(slGetRow(3), 0);
        EXPECT_EQ(slFN("title", 3), "first");

        ASSERT_EQ(slSel("SELECT Title FROM items ORDER BY id DESC", 3, flags), 0);
        EXPECT_EQ(Column("title", 3), (std::vector<std::string>{"third", "second", "first"}));
    }
}

TEST_F(SetsTest, ColumnNamesAreThoseOfTheSelectInTheSet) {
    // A set remembers its column names: a new select into it must bring its own.
    ASSERT_EQ(slSel("SELECT id AS a, Title AS b FROM items ORDER BY id", 3, "CE"), 0);
    ASSERT_NE(slGetRow(3), 0);
    EXPECT_EQ(slFN("a", 3), "1");
    // The aliases swap. If the set had kept its old names, "a" would still give "1" instead of
    // "first".
    ASSERT_EQ(slSel("SELECT Title AS a, id AS b FROM items ORDER BY id", 3, "CE"), 0);
    ASSERT_NE(slGetRow(3), 0);
    EXPECT_EQ(slFN("a", 3), "first");
    EXPECT_EQ(slFN("b", 3), "1");
}

// Set 4 holds exactly one row, id 2.
TEST_F(SetsTest, FetchingPastTheLastRowKeepsReturningZero) {
    ASSERT_EQ(slSel("SELECT id FROM items WHERE id = 2", 4), 0);
    ASSERT_NE(slGetRow(4), 0);
    EXPECT_EQ(slGetRow(4), 0);
    EXPECT_EQ(slGetRow(4), 0) << "the statement must not start over";
    EXPECT_EQ(slFN("id", 4), "") << "no current row after the last";
    // Neither a closed set nor a set number never selected reruns anything; both just report no
    // row.
    slCloseSet(4);
    EXPECT_EQ(slGetRow(4), 0);
    EXPECT_EQ(slGetRow(42), 0) << "a set never selected";
}

// Lookups by name ignore case. A NULL note, an unknown name and an empty name all read as "", so
// slFN cannot tell NULL from empty text.
TEST_F(SetsTest, ColumnValuesByNameInAnyCase) {
    struct Case {
        const char* column;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"TITLE", "first"},
        {"title", "first"},
        {"TiTlE", "first"},
        {"amount", "12.5"},
        {"COUNT", "5"},
        {"data", std::string("\0\xff"
                             "A",
                             3)},
        {"note", ""},
        {"missing", ""},
        {"", ""},
    };
    // The blob literal begins with a NUL byte, so its length of 3 is given explicitly; without it,
    // the std::string would stop at that byte and be empty.
    ASSERT_EQ(slSel("SELECT * FROM items WHERE id = 1", 1), 0);
    ASSERT_NE(slGetRow(1), 0);
    for (const Case& c : cases) {
        EXPECT_EQ(slFN(c.column, 1), c.expected) << c.column;
    }
}

TEST_F(SetsTest, ColumnAliasesAreFoundByName) {
    // count(*) over the three rows gives "3". The unaliased aggregate is found under its
    // expression text, again regardless of case.
    ASSERT_EQ(slSel("SELECT count(*) AS Total, max(amount) FROM items", 2), 0);
    ASSERT_NE(slGetRow(2), 0);
    EXPECT_EQ(slFN("total", 2), "3");
    EXPECT_EQ(slFN("MAX(AMOUNT)", 2), "12.5");
}

// Two columns of one name: the name stands for the first, whatever was read
// before it, row after row.
TEST_F(SetsTest, ARepeatedColumnNameStandsForItsFirstColumn) {
    // The join pairs each row with the next id, giving two rows: (first, n, second, 1) and
    // (second, "", third, 2). Every lookup of "title" gives the a.Title value, never second or
    // third from b.
    ASSERT_EQ(slSel("SELECT a.Title, b.note, b.Title, a.id FROM items a JOIN items b "
                    "ON b.id = a.id + 1 ORDER BY a.id",
                    3),
              0);
    std::vector<std::string> read;
    while (slGetRow(3)) {
        // Read in column order, then again: each time the first Title.
        read.push_back(slFN("title", 3));
        read.push_back(slFN("note", 3));
        read.push_back(slFN("TITLE", 3));
        read.push_back(slFN("id", 3));
        read.push_back(slFN("Title", 3));
    }
    EXPECT_EQ(read, (std::vector<std::string>{"first", "n", "first", "1", "first", "second", "",
                                              "second", "2", "second"}));
}

TEST_F(SetsTest, OnlyTheFirstStatementOfASelectRuns) {
    // The DELETE after the semicolon never runs: the set holds only id 1, and the table still
    // counts 3 rows afterwards.
    ASSERT_EQ(slSel("SELECT id FROM items WHERE id = 1; DELETE FROM items", 1), 0);
    EXPECT_EQ(Column("id", 1), (std::vector<std::string>{"1"}));
    EXPECT_EQ(slSelStr("SELECT count(*) FROM items"), "3");
}

TEST_F(SetsTest, FailedSelectReportsAndLeavesTheSetEmpty) {
    ASSERT_EQ(slSel("SELECT id FROM items", 4), 0);
    ASSERT_NE(slGetRow(4), 0);

    // Set 4 was on a current row. After the failed select it gives no rows, so the old result is
    // dropped, not kept.
    EXPECT_NE(slSel("SELECT * FROM nowhere", 4, "CE"), 0);
    EXPECT_EQ(slGetError(), "no such table: nowhere");
    EXPECT_EQ(slGetRow(4), 0);

    EXPECT_NE(slSel("   ", 4), 0) << "a text without a statement";
    // Both a blank text and set number 0 are rejected with a nonzero result.
    EXPECT_NE(slSel("SELECT 1", 0), 0) << "set numbers start at 1";
}

TEST_F(SetsTest, SelectWithBoundValues) {
    // The placeholders bind in order: "second" matches row 2 by Title and "3" matches row 3 by id,
    // so ids 2 and 3 come back.
    ASSERT_EQ(slSelBind("SELECT id FROM items WHERE Title = ? OR id = ?", 1,
                        {slBuildBindDat("second"), slBuildBindDat("3")}),
              0)
        << slGetError();
    EXPECT_EQ(Column("id", 1), (std::vector<std::string>{"2", "3"}));
}

// The first element holds the column names, and each later element holds one row with its fields
// joined. The separator is "|" by default and a carriage return with "Q13". Row 1's NULL note
// becomes an empty last field.
TEST_F(SetsTest, SelectIntoArrayJoinsColumns) {
    struct Case {
        const char* flags;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"", {"id|Title|note", "1|first|", "2|second|n"}},
        {"Q13", {"id\rTitle\rnote", "1\rfirst\r", "2\rsecond\rn"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        // The "stale" entry must vanish, so the array is replaced rather than appended to.
        std::vector<std::string> rows{"stale"};
        ASSERT_EQ(
            slSelAry("SELECT id, Title, note FROM items WHERE id < 3 ORDER BY id", rows, c.flags),
            0)
            << slGetError();
        EXPECT_EQ(rows, c.expected);
    }
}

TEST_F(SetsTest, SelectIntoArrayWithNoRowsHoldsTheColumnNamesOnly) {
    std::vector<std::string> rows;
    // Even with no row, the column-name line is written.
    ASSERT_EQ(slSelAry("SELECT id, Title FROM items WHERE 0", rows, "Q13"), 0);
    EXPECT_EQ(rows, (std::vector<std::string>{"id\rTitle"}));

    // rows still holds the header line from 212, and a failed select leaves it empty.
    EXPECT_NE(slSelAry("SELECT * FROM nowhere", rows), 0);
    EXPECT_TRUE(rows.empty());
}

TEST_F(SetsTest, SelectStringGivesFirstValueOfFirstRow) {
    // Only the first column of the first row counts: Title of id 3 under DESC ordering.
    EXPECT_EQ(slSelStr("SELECT Title, id FROM items ORDER BY id DESC"), "third");
    EXPECT_EQ(slSelStr("SELECT Title FROM items WHERE 0"), "");
    // A failing select also gives "", so only slGetError tells it apart from an empty result.
    EXPECT_EQ(slSelStr("SELECT * FROM nowhere"), "");
    EXPECT_EQ(slGetError(), "no such table: nowhere");
}

// Cells are read by zero-based place. Each row checks only some places, and in any order: row 3
// reads 2, 5 and then 4, so reading order does not matter.
TEST_F(SetsTest, ColumnsReadByPlaceGiveTheirStorageClassAndBytes) {
    const int set = slGetUnusedSetNumber();
    ASSERT_EQ(slSel("SELECT id, Title, amount, count, data, note FROM items ORDER BY id", set, "E"),
              0)
        << slGetError();
    struct Cell {
        int column;
        SlType type;
        std::string bytes;
    };
    // Row 2's NULL amount and row 3's empty note both have empty bytes; only the type tells kNull
    // from kText here.
    const std::vector<std::vector<Cell>> rows = {
        {{0, SlType::kInteger, "1"},
         {1, SlType::kText, "first"},
         {2, SlType::kReal, "12.5"},
         {3, SlType::kInteger, "5"},
         {4, SlType::kBlob,
          std::string("\0\xFF"
                      "A",
                      3)},
         {5, SlType::kNull, ""}},
        {{2, SlType::kNull, ""}, {3, SlType::kInteger, "-3"}, {5, SlType::kText, "n"}},
        {{2, SlType::kReal, "0.25"}, {5, SlType::kText, ""}, {4, SlType::kNull, ""}},
    };
    // Nothing is read before the first row.
    EXPECT_EQ(slFNTypeAt(0, set), SlType::kNull);
    for (const auto& cells : rows) {
        ASSERT_NE(slGetRow(set), 0);
        for (const Cell& cell : cells) {
            SCOPED_TRACE(cell.column);
            EXPECT_EQ(slFNTypeAt(cell.column, set), cell.type);
            EXPECT_EQ(slFNViewAt(cell.column, set), cell.bytes);
        }
        // Places outside the row read as NULL.
        EXPECT_EQ(slFNTypeAt(6, set), SlType::kNull);
        EXPECT_EQ(slFNTypeAt(-1, set), SlType::kNull);
        EXPECT_EQ(slFNViewAt(6, set), "");
    }
    EXPECT_EQ(slGetRow(set), 0);
    EXPECT_EQ(slFNTypeAt(0, set), SlType::kNull) << "after the last row";
    slCloseSet(set);
    EXPECT_EQ(slFNTypeAt(0, set), SlType::kNull) << "a closed set";
}

TEST(SetsEncodingTest, TextReadByPlaceFromAUtf16FileComesAsUtf8) {
    // The process id in the name keeps parallel runs from sharing a file; the remove clears any
    // leftover, and a missing file is not an error there.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("korvane-utf16-" + std::to_string(::getpid()) + ".db"))
                                 .string();
    std::filesystem::remove(file);
    ASSERT_EQ(slOpen(file, "C"), 0) << slGetError();
    ASSERT_EQ(slExe("PRAGMA encoding = 'UTF-16le'; CREATE TABLE t (a TEXT); INSERT INTO t VALUES "
                    "('Gr\xC3\xBC\xC3\x9F"
                    "e')"),
              0)
        << slGetError();
    slClose();
    // Closing and reopening makes the read go through a new connection on the stored file.
    ASSERT_EQ(slOpen(file), 0);
    EXPECT_EQ(slSelStr("PRAGMA encoding"), "UTF-16le");
    const int set = slGetUnusedSetNumber();
    ASSERT_EQ(slSel("SELECT a FROM t", set, "E"), 0);
    ASSERT_NE(slGetRow(set), 0);
    EXPECT_EQ(slFNTypeAt(0, set), SlType::kText);
    // The expected bytes are exactly the UTF-8 bytes inserted, so the view gives UTF-8 although
    // the file stores the text as UTF-16.
    EXPECT_EQ(slFNViewAt(0, set),
              "Gr\xC3\xBC\xC3\x9F"
              "e");
    slCloseSet(set);
    // The file is removed only after the connection is closed.
    slClose();
    std::filesystem::remove(file);
}
