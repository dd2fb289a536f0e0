/*
 * Maps form names to creator routines: SetFormCreator fills or clears the map, and
 * CreateFormByName calls the routine registered for a name.
 */
#include "base/form_creators.h"

#include <map>

namespace {
std::map<std::string, FormCreator>& Creators() {
    static std::map<std::string, FormCreator> creators;
    return creators;
}
}  // namespace

void SetFormCreator(const std::string& form, FormCreator creator) {
    // A null creator removes the entry, so CreateFormByName then returns false.
    if (creator == nullptr) {
        Creators().erase(form);
    } else {
        Creators()[form] = creator;
    }
}

bool CreateFormByName(const std::string& form, const std::string& parent) {
    const auto found = Creators().find(form);
    if (found == Creators().end()) {
        return false;
    }
    // Only whether a creator was registered is reported.
    found->second(parent);
    return true;
}
