// Reset to defaults: the question, the four settings of the settings row, the
// default rows of three code lists restored around the user's own and the
// rows licences use; the settings in memory wait for the next load.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "catalogue/catalogue_fixture.h"
#include "preferences/preferences_reset.h"
#include "preferences/preferences_window.h"
#include "ui/ez_dialogs.h"

namespace {

constexpr int kPreferencesMenu = 9105;
constexpr const char* kPrefs = kPreferencesForm;

const char* const kQuestion =
    "The following settings will be set:\r\n\r\n"
    "Start Minimized:\t= No\r\n"
    "AutoSave:\t= Yes (No Prompt to Save Changes)\r\n"
    "Beep On Copy:\t= Yes\r\n"
    "Auto Comments:\t= Yes\r\n"
    "Password:\t= NO CHANGES\r\n"
    "DB Location:\t= NO CHANGES\r\n"
    "Default EMail:\t= NO CHANGES\r\n"
    "Default Name:\t= NO CHANGES\r\n\r\n"
    "Your CUSTOM Key Code types, Payment Types\r\n"
    "and categories will NOT be deleted but default \r\n"
    "values will be restored";

using Rows = std::vector<std::pair<std::string, std::string>>;  // id, description

class ResetTest : public CatalogueTest {
  protected:
    void OpenPreferences() {
        ASSERT_TRUE(user.menu(kMainForm, kPreferencesMenu));
        ASSERT_TRUE(EZ_ISFORM(kPrefs));
    }
    // Opens the window and answers the question with `answer`.
    void Reset(int answer = 1) {
        OpenPreferences();
        Dialogs().expectMessage("Reset to Defaults?", answer);
        ASSERT_TRUE(user.click(kPrefs, prefid::kReset));
        EXPECT_EQ(Dialogs().pending(), 0u);
    }
    static std::string Row(const std::string& column) {
        return slSelStr("SELECT " + column + " FROM system WHERE ID = 1");
    }
    static void SetRow(const std::string& assignments) {
        ASSERT_EQ(slExe("UPDATE system SET " + assignments + " WHERE ID = 1", "E"), 0)
            << slGetError();
    }
    static Rows TableRows(const DefaultCodeRows& table) {
        Rows rows;
        const int set = slGetUnusedSetNumber();
        EXPECT_EQ(
            slSel(std::string("SELECT ") + table.idColumn + " AS id, " + table.descriptionColumn +
                      " AS d FROM " + table.table + " ORDER BY " + table.idColumn,
                  set, "E"),
            0);
        while (slGetRow(set)) {
            rows.emplace_back(slFN("id", set), slFN("d", set));
        }
        slCloseSet(set);
        return rows;
    }
    static const DefaultCodeRows& Table(const std::string& name) {
        for (const DefaultCodeRows& table : ResetDefaultCodeRows()) {
            if (name == table.table) {
                return table;
            }
        }
        ADD_FAILURE() << name;
        return ResetDefaultCodeRows().front();
    }
    static std::string Insert(const DefaultCodeRows& table, const std::string& description) {
        EXPECT_EQ(slExeBind(std::string("INSERT INTO ") + table.table + " VALUES (NULL, ?)",
                            {slBuildBindDat(description)}, "E"),
                  0);
        return std::to_string(slGetInsertID());
    }
    // Rows per description compared as the table does (any letter case).
    static long long Count(const DefaultCodeRows& table, const std::string& description) {
        return Number(std::string("SELECT count(*) FROM ") + table.table + " WHERE " +
                      table.descriptionColumn + " = '" + description + "'");
    }
    static std::string Described(const DefaultCodeRows& table, const std::string& id) {
        return slSelStr(std::string("SELECT ") + table.descriptionColumn + " FROM " + table.table +
                        " WHERE " + table.idColumn + " = '" + id + "'");
    }
};

TEST_F(ResetTest, TheQuestionIsBuiltFromItsPiecesAndNoChangesNothing) {
    Start();
    SetRow("StartMin = '1', AutoSave = '0', BingOnCopy = '0', AutoNote = '0'");
    slExe("DELETE FROM PayCodeTypes WHERE PayType_Description = 'Cash'");
    std::map<std::string, Rows> before;
    for (const DefaultCodeRows& table : ResetDefaultCodeRows()) {
        before[table.table] = TableRows(table);
    }
    Reset(0);  // No
    const DialogRecord& asked = Dialogs().raised().back();
    EXPECT_EQ(asked.title, "Reset to Defaults?");
    EXPECT_EQ(asked.text, kQuestion);
    EXPECT_EQ(asked.buttons, "YN");
    EXPECT_EQ(asked.icon, '?');
    EXPECT_TRUE(EZ_ISFORM(kPrefs));
    EXPECT_TRUE(EZ_ISENABLED(kPrefs, 0));
    EXPECT_EQ(Row("StartMin || AutoSave || BingOnCopy || AutoNote"), "1000");
    for (const DefaultCodeRows& table : ResetDefaultCodeRows()) {
        EXPECT_EQ(TableRows(table), before[table.table]) << table.table;
    }
    // Closing the question is no Yes either.
    Dialogs().expectMessage("Reset to Defaults?", -1);
    ASSERT_TRUE(user.click(kPrefs, prefid::kReset));
    EXPECT_EQ(Row("StartMin || AutoSave || BingOnCopy || AutoNote"), "1000");
}

// The four settings are written; the rest of the row and the settings in
// memory stay, so the window opened again shows the values from before.
TEST_F(ResetTest, FourSettingsAreWrittenAndTakeEffectAtTheNextLoad) {
    Start();
    SetRow(
        "StartMin = '1', AutoSave = '0', BingOnCopy = '0', AutoNote = '0', ShowTips = '0', "
        "Dflt_Email = 'me@example.org', Dflt_Name = 'O''Brien', useassets = '1', "
        "ServerName = 'srv', PORT = '4242'");
    const std::string pw = Row("pw");
    const std::string folder = Row("dbFolder");
    SystemSettings& memory = App().settings;
    memory.StartMin = 1;
    memory.AutoSave = 0;
    memory.BingOnCopy = 0;
    memory.AutoNote = 0;
    Reset();
    EXPECT_FALSE(EZ_ISFORM(kPrefs));
    EXPECT_EQ(Row("StartMin || AutoSave || BingOnCopy || AutoNote"), "0111");
    EXPECT_EQ(Row("ShowTips"), "0");
    EXPECT_EQ(Row("Dflt_Email"), "me@example.org");
    EXPECT_EQ(Row("Dflt_Name"), "O'Brien");
    EXPECT_EQ(Row("useassets || ServerName || PORT"), "1srv4242");
    EXPECT_EQ(Row("pw"), pw);
    EXPECT_EQ(Row("dbFolder"), folder);
    EXPECT_EQ(App().settings.AutoSave, 0);
    EXPECT_EQ(App().settings.StartMin, 1);

    OpenPreferences();
    EXPECT_TRUE(EZ_GETCHECK(kPrefs, prefid::kStartMin));
    EXPECT_FALSE(EZ_GETCHECK(kPrefs, prefid::kAutoSave));
    EXPECT_FALSE(EZ_GETCHECK(kPrefs, prefid::kBeepOnCopy));
    EXPECT_FALSE(EZ_GETCHECK(kPrefs, prefid::kAutoNote));
}

// What the window shows while each table is restored: disabled, the step's
// text in part 1 of its status bar, the settings row written first.
TEST_F(ResetTest, EachStepIsShownWhileItRuns) {
    Start();
    std::vector<std::string> seen;
    slSetStatementFault([&seen](const std::string& statement) {
        if (EZ_ISFORM(kPrefs)) {
            const std::string table =
                statement.find("system") != std::string::npos         ? "system"
                : statement.find("KeyCodeTypes") != std::string::npos ? "KeyCodeTypes"
                : statement.find("PayCodeTypes") != std::string::npos ? "PayCodeTypes"
                : statement.find("Categories") != std::string::npos   ? "Categories"
                                                                      : "";
            const std::string entry = table +
                                      (EZ_ISENABLED(kPrefs, 0) ? " enabled: " : " disabled: ") +
                                      EZ_GETSBTEXT(kPrefs, prefid::kStatusBar, 1);
            if (!table.empty() && (seen.empty() || seen.back() != entry)) {
                seen.push_back(entry);
            }
        }
        return 0;
    });
    Reset();
    slSetStatementFault({});
    EXPECT_EQ(seen, (std::vector<std::string>{
                        "system enabled: ",
                        "KeyCodeTypes disabled: Setting Key Code Type values",
                        "PayCodeTypes disabled: Payment Code Type values",
                        "Categories disabled: Setting Category values",
                    }));
    EXPECT_FALSE(EZ_ISFORM(kPrefs));
}

// A default as the user left it, and what the reset makes of it. The cases
// touch different rows, so they share one catalogue and one reset.
struct RestoreCase {
    const char* name;
    const char* table;
    std::string deleted;      // a default row taken away first ("" none)
    std::string added;        // a row added first ("" none)
    bool addedIsUsed;         // a licence uses the added row
    std::string description;  // the default looked at afterwards
};

TEST_F(ResetTest, OneRowPerDefaultRemainsAndRowsInUseKeepTheirIds) {
    const RestoreCase cases[] = {
        {"a deleted default comes back", "PayCodeTypes", "Cash", "", false, "Cash"},
        {"an untouched default is left", "PayCodeTypes", "", "", false, "Bitcoin"},
        {"a default spelt in another case, in use, is corrected in place", "KeyCodeTypes",
         "Serial Number", "serial NUMBER", true, "Serial Number"},
        {"of two spellings the one in use stays", "Categories", "", "GAMES", true, "Games"},
        {"a missing default category is added", "Categories", "", "", false, "Development Tools"},
        {"a second spelling used in the third key slot keeps its id", "KeyCodeTypes", "",
         "registered email", true, "Registered Email"},
        {"an unused second spelling goes", "PayCodeTypes", "", "PAYPAL", false, "PayPal"},
    };
    Start();
    std::map<std::string, std::string> addedId;
    std::map<std::string, long long> licence;
    for (const RestoreCase& c : cases) {
        const DefaultCodeRows& table = Table(c.table);
        if (!c.deleted.empty()) {
            ASSERT_EQ(slExeBind(std::string("DELETE FROM ") + table.table + " WHERE " +
                                    table.descriptionColumn + " = ?",
                                {slBuildBindDat(c.deleted)}, "E"),
                      0);
        }
        if (!c.added.empty()) {
            addedId[c.name] = Insert(table, c.added);
        }
        if (c.addedIsUsed) {
            licence[c.name] =
                AddLicence({{"title", c.name}, {table.licenceColumns.back(), addedId[c.name]}});
        }
    }
    const std::string mine = Insert(Table("Categories"), "Mine, not a default");
    Reset();
    EXPECT_FALSE(EZ_ISFORM(kPrefs));
    for (const RestoreCase& c : cases) {
        SCOPED_TRACE(c.name);
        const DefaultCodeRows& table = Table(c.table);
        ASSERT_EQ(Count(table, c.description), 1);
        // Spelt as the default, whatever case it had.
        EXPECT_EQ(
            slSelStr(std::string("SELECT ") + table.descriptionColumn + " FROM " + table.table +
                     " WHERE " + table.descriptionColumn + " = '" + c.description + "'"),
            c.description);
        if (c.addedIsUsed) {
            EXPECT_EQ(Described(table, addedId[c.name]), c.description);
            EXPECT_EQ(Stored(licence[c.name], table.licenceColumns.back()), addedId[c.name]);
        }
    }
    for (const DefaultCodeRows& table : ResetDefaultCodeRows()) {
        for (const char* description : table.descriptions) {
            EXPECT_EQ(Count(table, description), 1) << table.table << " " << description;
        }
    }
    // The user's own rows stay, those of the catalogue's start among them.
    EXPECT_EQ(Described(Table("Categories"), mine), "Mine, not a default");
    EXPECT_EQ(Count(Table("Categories"), "Undefined"), 1);
    EXPECT_EQ(Count(Table("Categories"), "Multi-Media"), 1);
}

// Two rows of one default, each used by licences: one row stays, and the
// licences of the other move to it rather than lose their category.
TEST_F(ResetTest, TwoUsedSpellingsOfOneDefaultBecomeOneRowWithBothLicences) {
    Start();
    const DefaultCodeRows& categories = Table("Categories");
    const std::string games = IdOf("Categories", "Category_ID", "Description", "Games");
    const std::string loud = Insert(categories, "GAMES");
    const long long chess = AddLicence({{"title", "Chess"}, {"CategoryID", games}});
    const long long doom = AddLicence({{"title", "Doom"}, {"CategoryID", loud}});
    const std::string mine = Insert(categories, "Home Office");
    const long long ledger = AddLicence({{"title", "Ledger"}, {"CategoryID", mine}});
    Reset();
    EXPECT_EQ(Count(categories, "Games"), 1);
    EXPECT_EQ(Described(categories, games), "Games");
    EXPECT_EQ(Stored(chess, "CategoryID"), games);
    EXPECT_EQ(Stored(doom, "CategoryID"), games);
    EXPECT_EQ(Stored(ledger, "CategoryID"), mine);
    EXPECT_EQ(Described(categories, mine), "Home Office");
    // The main window shows them under their categories.
    OpenTitle("Doom");
    EXPECT_EQ(Text(mainid::kCategory), "Games");
    EXPECT_EQ(EZ_FINDITEM(kMainForm, mainid::kCategory, "Development Tools") >= 0, true);
}

// A table whose restore fails part way is left as it was; the other tables
// are restored all the same, and the window still closes.
TEST_F(ResetTest, AFailedTableIsLeftWholeAndTheOthersAreRestored) {
    Start();
    slExe("DELETE FROM PayCodeTypes WHERE PayType_Description IN ('Cash', 'Bitcoin')");
    slExe("DELETE FROM Categories WHERE Description = 'Games'");
    const DefaultCodeRows& pay = Table("PayCodeTypes");
    const Rows before = TableRows(pay);
    int inserts = 0;
    slSetStatementFault([&inserts](const std::string& statement) {
        // The second insert of the payment defaults fails: the first is undone.
        if (statement.find("INSERT INTO PayCodeTypes") != std::string::npos && ++inserts == 2) {
            return 13;
        }
        return 0;
    });
    Reset();
    slSetStatementFault({});
    EXPECT_EQ(inserts, 2);
    EXPECT_EQ(TableRows(pay), before);
    EXPECT_EQ(Count(Table("Categories"), "Games"), 1);
    EXPECT_EQ(Row("AutoSave"), "1");
    EXPECT_FALSE(EZ_ISFORM(kPrefs));
}

// The window is not modal: after another catalogue was opened, its reset
// would act on a catalogue the window does not show.
TEST_F(ResetTest, AResetAfterAnotherCatalogueWasOpenedChangesNothing) {
    const std::string other = Root() + "Other.db3";
    MakeCatalogue(other);
    Start();
    OpenPreferences();
    Dialogs().expectOpenFile(other);
    ASSERT_TRUE(user.menu(kMainForm, 9005));
    ASSERT_EQ(App().currentDatabase, other);
    SetRow("AutoSave = '0'");
    slExe("DELETE FROM Categories WHERE Description = 'Games'");
    Dialogs().expectMessage("Reset to Defaults?", 1);
    Dialogs().expectMessage("Preferences Not Reset", 1);
    ASSERT_TRUE(user.click(kPrefs, prefid::kReset));
    EXPECT_FALSE(EZ_ISFORM(kPrefs));
    EXPECT_EQ(Row("AutoSave"), "0");
    EXPECT_EQ(Count(Table("Categories"), "Games"), 0);
}

}  // namespace
