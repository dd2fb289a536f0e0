#include "catalogue/page_record.h"

#include "catalogue/main_window.h"
#include "ui/ez.h"

namespace {
// Every control whose value a save reads.
constexpr int kSavedControls[] = {
    mainid::kTitle,           mainid::kDevice,          mainid::kVersion,     mainid::kCategory,
    mainid::kRegKey,          mainid::kKeyType1,        mainid::kKeyValue1,   mainid::kKeyType2,
    mainid::kKeyValue2,       mainid::kKeyType3,        mainid::kKeyValue3,   mainid::kPurchaseDate,
    mainid::kOrderNumber,     mainid::kAmount,          mainid::kPaymentType, mainid::kSellerInfo,
    mainid::kSellerWebsite,   mainid::kExpires,         mainid::kExpireDate,  mainid::kDownloadUrl,
    mainid::kLicenceFileName, mainid::kInstallFileName, mainid::kNotes};
}  // namespace

PageRecord& ShownPageRecord() {
    static PageRecord record;
    return record;
}

void ForgetPageRecord() {
    ShownPageRecord() = PageRecord{};
}

std::string PageValue(int id) {
    if (id == mainid::kExpires) {
        return EZ_GETCHECK(kMainForm, id) ? "1" : "0";
    }
    if (id == mainid::kExpireDate) {
        return EZ_GETDATE(kMainForm, id);
    }
    return EZ_GETTEXT(kMainForm, id);
}

void RememberShownValues() {
    PageRecord& record = ShownPageRecord();
    record.shown.clear();
    for (int id : kSavedControls) {
        record.shown[id] = PageValue(id);
    }
}

bool PageUnchanged(const std::vector<int>& ids) {
    const PageRecord& record = ShownPageRecord();
    if (!record.loaded) {
        return false;
    }
    for (int id : ids) {
        const auto it = record.shown.find(id);
        if (it == record.shown.end() || it->second != PageValue(id)) {
            return false;
        }
    }
    return true;
}
