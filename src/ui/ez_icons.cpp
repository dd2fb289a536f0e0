// Icons by resource name ("$copy"): the desktop's icon theme first, by the
// standard icon names, then the pictures compiled into the program, so no
// button is ever blank. The program's own icon ("$!PGM") is always ours.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>

#include "ui/ez_internal.h"

namespace ez {

namespace {

const QHash<QString, QStringList>& themeNames() {
    static const QHash<QString, QStringList> names = {
        {"sm_search", {"edit-find", "system-search"}},
        {"deletex", {"edit-clear", "window-close"}},
        {"copy", {"edit-copy"}},
        {"globe", {"web-browser", "applications-internet"}},
        {"www", {"web-browser", "applications-internet"}},
        {"installed", {"system-software-install"}},
        {"sm_write_msg", {"document-open"}},
        {"save-disk", {"document-save"}},
        {"save", {"document-save"}},
        {"sm_save", {"document-save"}},
        {"newy", {"document-new"}},
        {"trashcan", {"user-trash"}},
        {"settings", {"preferences-system"}},
        {"sm_checkmark", {"emblem-default", "emblem-ok"}},
        {"sm_clock", {"appointment-soon", "alarm"}},
        {"reset1", {"view-refresh", "document-revert"}},
        {"undos", {"edit-undo"}},
        {"bookmark", {"bookmark-new"}},
        // toolbar buttons, by caption
        {"sync", {"view-refresh"}},
        {"log-inout", {"system-log-out"}},
        {"exit", {"application-exit", "window-close"}},
        {"add", {"list-add"}},
        {"delete", {"edit-delete"}},
        {"quick-entry", {"accessories-text-editor", "document-edit"}},
        {"datetime", {"appointment-new", "x-office-calendar"}},
        {"select-all", {"edit-select-all"}},
        {"cut", {"edit-cut"}},
        {"paste", {"edit-paste"}},
        {"import", {"document-import", "document-open"}},
        {"help", {"help-browser", "help-contents", "help-about"}},
    };
    return names;
}

QIcon ownIcon(const QString& key) {
    const QString path = ":/icons/" + key + ".svg";
    return QFile::exists(path) ? QIcon(path) : QIcon();
}

QIcon themeIcon(const QString& key) {
    for (const QString& name : themeNames().value(key)) {
        for (const QString& variant : {name, name + "-symbolic"}) {
            if (QIcon::hasThemeIcon(variant))
                return QIcon::fromTheme(variant);
        }
    }
    return QIcon();
}

QIcon iconFromFile(const QString& name) {
    QStringList candidates = {name};
    const State& st = state();
    if (!st.imageFolder.isEmpty()) {
        const QString folder = QDir::isAbsolutePath(st.imageFolder)
                                   ? st.imageFolder
                                   : qs(EZ_APPPATH()) + st.imageFolder;
        candidates << QDir(folder).filePath(name);
    }
    for (const QString& path : candidates) {
        if (QFileInfo(path).isFile())
            return QIcon(path);
    }
    return QIcon();
}

QIcon iconForKey(const QString& key) {
    QIcon icon = themeIcon(key);
    if (icon.isNull())
        icon = ownIcon(key);
    return icon.isNull() ? ownIcon("generic") : icon;
}

}  // namespace

QIcon iconByName(const QString& name) {
    const QString trimmed = name.trimmed();
    if (!trimmed.startsWith('$')) {
        const QIcon file = iconFromFile(trimmed);
        if (!file.isNull())
            return file;
    }
    const QString key = (trimmed.startsWith('$') ? trimmed.mid(1) : trimmed).toLower();
    if (key == "!pgm")
        return ownIcon("korvane");
    return iconForKey(key);
}

QIcon iconForCaption(const QString& caption) {
    QString key = withoutMnemonics(caption).trimmed().toLower();
    key.replace('/', "").replace(' ', '-');
    return iconForKey(key);
}

}  // namespace ez
