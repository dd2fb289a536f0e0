/*
 * Keeps one plain function pointer per menu id in a function-local static map; nullptr erases the
 * entry, a later set replaces it, and unknown ids return false.
 */
#include "catalogue/menu_handlers.h"

#include <map>

namespace {
std::map<int, MainMenuHandler>& Handlers() {
    static std::map<int, MainMenuHandler> handlers;
    return handlers;
}
}  // namespace

void SetMainMenuHandler(int menuId, MainMenuHandler handler) {
    if (handler == nullptr) {
        Handlers().erase(menuId);
    } else {
        Handlers()[menuId] = handler;
    }
}

bool RunMainMenuHandler(int menuId) {
    const auto found = Handlers().find(menuId);
    if (found == Handlers().end()) {
        return false;
    }
    found->second();
    return true;
}
