// Icons by resource name ("$copy"): the desktop's icon theme first, by the
// standard icon names, then the pictures compiled into the program, so no
// button is ever blank. The program's own icon ("$!PGM") is always ours.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <optional>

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

QIcon findIcon(const QString& key) {
    QIcon icon = themeIcon(key);
    if (icon.isNull())
        icon = ownIcon(key);
    return icon.isNull() ? ownIcon("generic") : icon;
}

// An icon looked up when it is first drawn or measured. Looking names up in
// the desktop's theme reads its folders; done for every button while the
// main window is built, it would hold back the window's first showing.
class DeferredIconEngine : public QIconEngine {
  public:
    explicit DeferredIconEngine(QString key) : key_(std::move(key)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().pixmap(size, mode, state);
    }
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state,
                         qreal scale) override {
        return icon().pixmap(size, scale, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return icon().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return icon().availableSizes(mode, state);
    }
    QString iconName() override { return icon().name(); }
    bool isNull() override { return false; }  // a button's icon always falls back to ours
    QString key() const override { return QStringLiteral("KorvaneDeferredIcon"); }
    QIconEngine* clone() const override {
        auto* copy = new DeferredIconEngine(key_);
        copy->found_ = found_;
        return copy;
    }

  private:
    const QIcon& icon() {
        if (!found_)
            found_ = findIcon(key_);
        return *found_;
    }

    QString key_;
    std::optional<QIcon> found_;
};

// The program's own icon at the sizes a window's icon is drawn at. Given as a
// drawing of no fixed size, the window would render it at every size up to 256
// pixels and send them all to the display before the window first shows.
QIcon programIcon() {
    const QIcon drawing = ownIcon("korvane");
    QIcon sized;
    for (const int side : {16, 24, 32, 48, 64, 128})
        sized.addPixmap(drawing.pixmap(side, side));
    return sized;
}

QIcon iconForKey(const QString& key) {
    return QIcon(new DeferredIconEngine(key));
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
        return programIcon();
    return iconForKey(key);
}

QIcon iconForCaption(const QString& caption) {
    QString key = withoutMnemonics(caption).trimmed().toLower();
    key.replace('/', "").replace(' ', '-');
    return iconForKey(key);
}

}  // namespace ez
