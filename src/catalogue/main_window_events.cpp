// Routing of the events of "MAIN" to the operations that own them.
#include "attachments/attachments.h"
#include "base/app_context.h"
#include "base/form_creators.h"
#include "base/layout_scaling.h"
#include "catalogue/asset_page.h"
#include "catalogue/backup_command.h"
#include "catalogue/clipboard_notes.h"
#include "catalogue/detail_view.h"
#include "catalogue/expiry_watch.h"
#include "catalogue/export_csv.h"
#include "catalogue/licence_list.h"
#include "catalogue/licence_report.h"
#include "catalogue/main_window.h"
#include "catalogue/menu_handlers.h"
#include "catalogue/new_delete.h"
#include "catalogue/open_database.h"
#include "catalogue/save_record.h"
#include "protection/password_session.h"
#include "ui/ez.h"
#include "ui/ez_dialogs.h"

namespace {
constexpr const char* kHelpPage = "qrc:/help/index.html";

bool IsOneOf(int id, std::initializer_list<int> ids) {
    for (int candidate : ids) {
        if (candidate == id) {
            return true;
        }
    }
    return false;
}

// The close box and "E&xit": the guard asks (never a silent save) and may keep
// the window open. True when the window may close.
bool ConfirmMainWindowClose() {
    const long autoSave = App().settings.AutoSave;
    App().settings.AutoSave = 0;
    if (GuardUnsavedChanges(GuardFor::Close) != 0) {
        App().settings.AutoSave = autoSave;
        return false;
    }
    // The other windows close first, each as its close box would: one that
    // holds typed values asks, and may keep the program open.
    if (!EZ_CLOSEOTHERFORMS(kMainForm)) {
        App().settings.AutoSave = autoSave;
        return false;
    }
    ReleaseCryptography();
    return true;
}

void OnFormEvent(int msg, int& cancel) {
    switch (msg) {
        case EZ_Loaded:
            CaptureLayout(kMainForm);
            ShowAssetTabAsSet();
            EZ_SETSBPARTS(kMainForm, mainid::kStatusBar, 3, "70|12|18");
            EZ_SETFORMICON(kMainForm, "$!PGM");
            ShowRandomTip();
            break;
        case EZ_Close:
            if (!ConfirmMainWindowClose()) {
                cancel = 1;
            }
            break;
        case EZ_Size:
            ScaleLayout(kMainForm);
            break;
        default:
            break;
    }
}

// The filter entry the list was last filled under, found by its text (user
// string 11): a category added since may have moved it to another index.
int KeptFilterIndex() {
    const std::string text = EZ_GETUSERSTRING(kMainForm, mainslot::kFilterIndex);
    if (text.empty()) {
        return static_cast<int>(EZ_GETUSERDATA(kMainForm, mainslot::kFilterIndex));
    }
    const int count = EZ_GETITEMCOUNT(kMainForm, mainid::kCategoryFilter);
    for (int i = 0; i < count; ++i) {
        if (EZ_GETITEMTEXT(kMainForm, mainid::kCategoryFilter, i) == text) {
            return i;
        }
    }
    return 0;
}

// Set while the program itself re-selects the filter entry, whose change
// event must not refresh the list a second time.
bool reselectingFilter = false;

// The list page is shown: the kept filter entry is selected again and the
// list refilled under it, once.
void RefreshListUnderKeptFilter() {
    const int index = KeptFilterIndex();
    reselectingFilter = true;
    EZ_SELECTITEM(kMainForm, mainid::kCategoryFilter, index);
    reselectingFilter = false;
    EZ_SETUSERDATA(kMainForm, mainslot::kFilterIndex, index);
    FillLicenceList();
}

// Tab n shows page (layer) n.
void OnTabChanged() {
    const int tab = EZ_GETTAB(kMainForm, mainid::kTabs);
    EZ_DISPLAYLAYER(kMainForm, tab);
    if (tab == 1) {
        ShowAssetTabAsSet();  // another catalogue may hold another setting
        EZ_FOCUS(kMainForm, mainid::kLicenceList);
        RefreshListUnderKeptFilter();
    } else if (tab == 3) {
        EZ_FOCUS(kMainForm, mainid::kNotes);
    } else if (tab == 4) {
        LoadAssetPage();
    }
}

// Ctrl+F: the list page with the cursor in the search box.
void FocusSearchBox() {
    if (EZ_GETTAB(kMainForm, mainid::kTabs) != 1) {
        EZ_SELTAB(kMainForm, mainid::kTabs, 1);
    }
    EZ_FOCUS(kMainForm, mainid::kSearchText);
}

void OnCategoryFilterChanged(int index) {
    if (reselectingFilter) {
        return;
    }
    EZ_SETUSERDATA(kMainForm, mainslot::kFilterIndex, index);
    FillLicenceList();
}

void ShowDatabasePath() {
    EZ_MSGBOX(kMainForm, App().currentDatabase, "Database Path & Name", "OK");
}

// The list page with just the licences that have expired or expire soon,
// under "{All}" and no search text, so the user finds the way back.
void ShowExpiringLicences() {
    if (EZ_GETTAB(kMainForm, mainid::kTabs) != 1) {
        EZ_SELTAB(kMainForm, mainid::kTabs, 1);
    }
    reselectingFilter = true;
    EZ_SELECTITEM(kMainForm, mainid::kCategoryFilter, 0);
    reselectingFilter = false;
    EZ_SETUSERDATA(kMainForm, mainslot::kFilterIndex, 0);
    EZ_SETUSERSTRING(kMainForm, mainslot::kFilterIndex, "");
    EZ_SETTEXT(kMainForm, mainid::kSearchText, "");
    ListExpiringLicences();
}

// Part 1 telling of licences about to lapse lists them; anywhere else the
// double-click shows where the catalogue is.
void OnStatusBarDoubleClick(int part) {
    if (part == 1 && ExpiryNoticeShown()) {
        ShowExpiringLicences();
    } else {
        ShowDatabasePath();
    }
}

void OnExpiresClicked() {
    if (EZ_GETCHECK(kMainForm, mainid::kExpires)) {
        EZ_ENABLE(kMainForm, mainid::kExpireDate);
    } else {
        EZ_DISABLE(kMainForm, mainid::kExpireDate);
    }
}
}  // namespace

std::string MainWindowTooltip(int id) {
    switch (id) {
        case 100:
        case 150:
        case 185:
        case 200:
        case 215:
            return "Select/Change Category";
        case 110:
            return "Search";
        case 112:
            return "Clear Search Text";
        case 137:
            return "For License Tracking";
        case 160:
            return "Click to Browse for Registration File";
        case 165:
            return "Open the Registration File";
        case 170:
            return "Remove the Registration File";
        case 180:
            return "Copy Registration code to Clipboard";
        case 195:
        case 210:
        case 225:
            return "Copy this Code to Clipboard";
        case 256:
        case 275:
            return "Launch Website in Browser";
        case 285:
            return "Click to Browse for Install File";
        case 290:
            return "Open the Install File";
        case 295:
            return "Remove the Install File";
        case 450:
            return "Save Changes";
        case 455:
            return "Insert New Asset Assignment";
        case 460:
            return "Delete Asset Assignment";
        case 515:
            return "Double-Click for Full Name";
        default:
            return NotesStripTooltip(id);
    }
}

void MainMenuCommand(int menuId, int msg) {
    if (msg != EZ_Click) {
        return;
    }
    switch (menuId) {
        case 9005:
            OpenDatabaseCommand();
            break;
        case 9010:
            NewDatabaseCommand();
            break;
        case 9020:
            BackupCommand();
            break;
        case 9022:
            RestoreFromBackupCommand();
            break;
        case 9025:  // "&Import": its window is installed by the shell
            if (RequireOpenDatabase() == 0) {
                RunMainMenuHandler(menuId);
            }
            break;
        case 9105:
            if (RequireOpenDatabase() == 0) {
                CreateFormByName("PREFERENCES", "");
            }
            break;
        case 9030:  // "S&ync To Cloud": its window is installed by the shell
            if (RequireOpenDatabase() == 0) {
                CreateFormByName("CLOUDSYNC", "");
            }
            break;
        case 9035:
            ExportCommand();
            break;
        case 9037:
            LicenceReportCommand();
            break;
        case 9050:
            if (ConfirmMainWindowClose()) {
                EZ_UNLOADFORM(kMainForm);
            }
            break;
        case 9205:
            EZ_HELP(kMainForm, kHelpPage);
            break;
        case 9225:
            CreateFormByName("SPLASH", "");
            break;
        default:
            RunMainMenuHandler(menuId);
            break;
    }
}

void ToolbarCommand(int index) {
    if (index == 1) {  // Sync: the window of the sync server
        if (RequireOpenDatabase() == 0) {
            CreateFormByName("CLOUDSYNC", "");
        }
        return;
    }
    if (index < 2 || index > 6) {
        return;
    }
    if (RequireOpenDatabase() != 0) {
        return;
    }
    switch (index) {
        case 2:
            NewLicenceRecord();
            break;
        case 3: {
            // A page without a stored record (new or cleared) saves as a new one.
            long long id = EZ_GETUSERDATA(kMainForm, mainslot::kShownRecord);
            SaveLicenceRecord(id);
            break;
        }
        case 4:
            DeleteCommand();
            break;
        case 5:
            CreateFormByName("QE", "");
            break;
        default:
            break;
    }
}

namespace {
void ListPageEvent(int id, int msg, int value) {
    switch (id) {
        case mainid::kCategoryFilter:
            if (msg == EZ_Change) {
                OnCategoryFilterChanged(value);
            }
            break;
        case mainid::kSearchText:
            if (msg == EZ_Hotkey) {
                FocusSearchBox();
            }
            break;
        case mainid::kSearchButton:
            if (msg == EZ_Click) {
                RunSearch();
            }
            break;
        case mainid::kClearSearch:
            if (msg == EZ_Click) {
                EZ_SETTEXT(kMainForm, mainid::kSearchText, "");
                FillLicenceList();
            }
            break;
        case mainid::kLicenceList:
            if (msg == EZ_Change) {
                SortLicenceList(value);
            } else if (msg == EZ_ItemClick) {
                OpenListRow(value);
            } else if (msg == EZ_Notify) {
                CopyCodeFromList(value);
            }
            break;
        case mainid::kTipBox:
            if (msg == EZ_Focus) {
                OnTipBoxFocused();
            }
            break;
        default:
            break;
    }
}

// Buttons of the detail page that act on a click.
void DetailButtonClick(int id) {
    switch (id) {
        case 160:
            BrowseAttachment(AttachmentKind::LicenceFile);
            break;
        case 165:
            OpenAttachment(AttachmentKind::LicenceFile);
            break;
        case 170:
            RemoveAttachment(AttachmentKind::LicenceFile);
            break;
        case 285:
            BrowseAttachment(AttachmentKind::Installer);
            break;
        case 290:
            OpenAttachment(AttachmentKind::Installer);
            break;
        case 295:
            RemoveAttachment(AttachmentKind::Installer);
            break;
        case 256:
            OpenWebAddress(mainid::kSellerWebsite);
            break;
        case 275:
            OpenWebAddress(mainid::kDownloadUrl);
            break;
        case 180:
        case 195:
        case 210:
        case 225:
            CopyFieldToClipboard(id);
            break;
        default:
            break;
    }
}

bool IsMarkingField(int id) {
    return IsOneOf(id, {137, 145, 150, 155, 175, 185, 190, 200, 205, 215, 220, 235, 245, 250, 255,
                        265, 270, 300});
}

bool IsDetailPageId(int id) {
    return IsOneOf(id, {137, 145, 150, 155, 160, 165, 170, 175, 180, 185, 190, 195, 200,
                        205, 210, 215, 220, 225, 230, 235, 240, 245, 250, 255, 256, 260,
                        265, 270, 275, 280, 285, 290, 295, 300, 410, 412, 416});
}

void DetailPageEvent(int id, int msg, int value) {
    if (id == mainid::kExpires && (msg == EZ_Click || msg == EZ_Change)) {
        OnExpiresClicked();
        MarkUnsaved();
    } else if (id == mainid::kNotes && msg == EZ_Notify && value == EZ_NotifyTextChanged) {
        MarkUnsaved();
    } else if (msg == EZ_Change && IsMarkingField(id)) {
        MarkUnsaved();
    } else if (msg == EZ_KillFocus) {
        switch (id) {
            case mainid::kKeyType1:
                AutoFillKeyValue(1);
                break;
            case mainid::kKeyType2:
                AutoFillKeyValue(2);
                break;
            case mainid::kKeyType3:
                AutoFillKeyValue(3);
                break;
            case mainid::kPurchaseDate:
                CheckPurchaseDate();
                break;
            case mainid::kAmount:
                CheckPurchaseAmount();
                break;
            default:
                break;
        }
    } else if (msg == EZ_Click) {
        DetailButtonClick(id);
    }
}
}  // namespace

void MainWindowEvents(int id, int msg, int& value, int& cancel) {
    if (msg == EZ_ToolTip) {
        const std::string tip = MainWindowTooltip(id);
        if (!tip.empty()) {
            EZ_SETTOOLTIP(tip);
        }
        return;
    }
    if (id == 0) {
        OnFormEvent(msg, cancel);
    } else if (id >= 9000 && id <= 9225) {
        MainMenuCommand(id, msg);
    } else if (IsOneOf(id, {100, 105, 110, 112, 115, 132})) {
        ListPageEvent(id, msg, value);
    } else if (id > kNotesStrip && id <= kNotesStrip + 5 && msg == EZ_Click) {
        NotesToolbarCommand(id - kNotesStrip);
    } else if (IsDetailPageId(id)) {
        DetailPageEvent(id, msg, value);
    } else if (id >= 420 && id <= 480) {
        AssetPageEvent(id, msg, value);
    } else if (id == mainid::kTabs) {
        if (msg == EZ_Change) {
            OnTabChanged();
        }
    } else if (id == mainid::kToolbar) {
        ToolbarCommand(0);
    } else if (id > mainid::kToolbar && id <= mainid::kToolbar + 6) {
        if (msg == EZ_Click) {
            ToolbarCommand(id - mainid::kToolbar);
        }
    } else if (id == mainid::kStatusBar) {
        if (msg == EZ_DClick) {
            OnStatusBarDoubleClick(value);
        }
    } else {
        OnFormEvent(msg, cancel);  // ids the event table does not list are form events
    }
}
