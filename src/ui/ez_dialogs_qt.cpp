// The dialog seam: the operations the program calls, and the Qt seam that
// shows real dialogs.
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QSpacerItem>
#include <QTextBrowser>
#include <QUrl>

#include "ui/ez_dialogs.h"
#include "ui/ez_internal.h"
#include "ui/ez_qt_access.h"

namespace ez {

namespace {

QMessageBox::Icon messageIcon(char marker) {
    switch (marker) {
        case 'i':
            return QMessageBox::Information;
        case '!':
            return QMessageBox::Warning;
        case '?':
            return QMessageBox::Question;
        case 'S':
            return QMessageBox::Critical;
        default:
            return QMessageBox::NoIcon;
    }
}

// Removes a trailing "{i}", "{!}", "{?}" or "{S}" and returns its letter.
char takeIconMarker(std::string& text) {
    // Needs at least three characters, so "{i}" alone qualifies and leaves an empty text. Example:
    // "Saved{i}" has size 8, with '{' at index 5 and '}' last; the marker text[6] is 'i', and
    // resizing to 5 leaves "Saved".
    if (text.size() >= 3 && text[text.size() - 3] == '{' && text.back() == '}') {
        const char marker = text[text.size() - 2];
        // Any other letter, such as "{x}", leaves the text as it is and returns 0.
        if (marker == 'i' || marker == '!' || marker == '?' || marker == 'S') {
            text.resize(text.size() - 3);
            return marker;
        }
    }
    return 0;
}

// "SQLite Database|*.db*|Text|*.txt;*.csv" -> "SQLite Database (*.db*);;Text (*.txt *.csv)"
QString qtFilter(const std::string& filter) {
    // Splitting on '|' alternates description and patterns. The loop condition i + 1 < size drops
    // a last description that has no patterns after it.
    const QStringList parts = qs(filter).split('|');
    QStringList out;
    // Example: "Text|*.txt;*.csv" gives parts ["Text", "*.txt;*.csv"] and list ["*.txt", "*.csv"],
    // which join to "Text (*.txt *.csv)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList list = parts[i + 1].split(';', Qt::SkipEmptyParts);
        // "*.*" means every file, also one without an extension.
        for (QString& pattern : list) {
            if (pattern.trimmed() == "*.*")
                pattern = "*";
        }
        const QString patterns = list.join(' ');
        // A pair with both halves empty, as from "||", adds no entry.
        if (!parts[i].isEmpty() || !patterns.isEmpty())
            out << QString("%1 (%2)").arg(parts[i].trimmed(), patterns.trimmed());
    }
    // Qt separates filters with ";;". An empty filter string yields an empty QString, so the
    // dialog gets no filter.
    return out.join(";;");
}

// Width a dialog needs for its title to show whole in the title bar: the
// caption in a bold face (as window managers draw it), the icon and the
// bar's buttons.
int captionWidth(const QString& title) {
    QFont font = QApplication::font();
    font.setBold(true);
    // Multiplying before dividing keeps integer precision. Example: a title 200 px wide gives 200
    // * 6 / 5 = 240, plus 160, which is 400.
    return QFontMetrics(font).horizontalAdvance(title) * 6 / 5 + 160;
}

// A message box lays itself out to its text; a spacer as wide as the caption
// needs keeps the box from being narrower.
void widenForCaption(QMessageBox& box) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    // A box whose layout is not a grid is left at its own width.
    if (!grid)
        return;
    // The spacer goes in a new row below everything and spans all columns. Minimum lets it grow
    // but not shrink below the caption width, and a Fixed height of 0 adds no height.
    grid->addItem(new QSpacerItem(captionWidth(box.windowTitle()), 0, QSizePolicy::Minimum,
                                  QSizePolicy::Fixed),
                  grid->rowCount(), 0, 1, grid->columnCount());
}

// An input box wide enough for its caption and its prompt.
QString askText(QWidget* parent, const QString& title, const QString& prompt,
                QLineEdit::EchoMode echo, const QString& initial, bool& ok) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(title);
    dialog.setLabelText(prompt);
    dialog.setTextEchoMode(echo);
    dialog.setTextValue(initial);
    // The dialog sizes itself to its layout: the width goes to the text line.
    if (auto* line = dialog.findChild<QLineEdit*>())
        line->setMinimumWidth(std::max(captionWidth(title), 360) - 40);
    // exec blocks until the dialog closes. A rejected dialog returns an empty QString, so the
    // typed text is discarded.
    ok = dialog.exec() == QDialog::Accepted;
    return ok ? dialog.textValue() : QString();
}

class QtDialogSeam : public EzDialogSeam {
  public:
    int messageBox(const EzMessageBox& box) override {
        QMessageBox mb(formParentWidget(box.form));
        mb.setWindowTitle(qs(box.title));
        // Shown as it stands: a text from outside (a server's reply) that looks
        // like markup is not rendered as such.
        mb.setTextFormat(Qt::PlainText);
        // "|" and a CR-LF pair both break a line.
        mb.setText(qs(box.text).replace("\r\n", "\n").replace('|', '\n'));
        mb.setIcon(messageIcon(box.icon));
        widenForCaption(mb);
        // Non-empty captions take precedence over the buttons string.
        if (!box.captions.empty())
            return customButtons(mb, box.captions);
        // Only "YN" is special. Every other value ("Okay", "OK", "" and so on) gets a single OK
        // button.
        if (box.buttons == "YN") {
            mb.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            mb.setDefaultButton(QMessageBox::Yes);
            // Escape and the close box answer neither Yes nor No.
            QAbstractButton* dismiss = mb.addButton(QMessageBox::Cancel);
            dismiss->hide();
            mb.setEscapeButton(dismiss);
            mb.exec();
            if (mb.clickedButton() == mb.button(QMessageBox::Yes))
                return 1;
            return mb.clickedButton() == mb.button(QMessageBox::No) ? 0 : -1;
        }
        // The single-button box returns 1 however it was closed, Escape included.
        mb.setStandardButtons(QMessageBox::Ok);
        mb.exec();
        return 1;
    }

    std::string inputBox(const std::string& form, const std::string& prompt,
                         const std::string& title, const std::string& initial,
                         bool& cancelled) override {
        bool ok = false;
        const QString text = askText(formParentWidget(form), qs(title), qs(prompt),
                                     QLineEdit::Normal, qs(initial), ok);
        // An empty typed text returns "" with cancelled false, so only the flag tells it apart
        // from a cancel.
        cancelled = !ok;
        return ok ? ss(text) : std::string();
    }

    std::string secretBox(const std::string& form, const std::string& prompt,
                          const std::string& title, bool& cancelled) override {
        bool ok = false;
        // Password echo masks the input, and no initial value is offered.
        const QString text = askText(formParentWidget(form), qs(title), qs(prompt),
                                     QLineEdit::Password, QString(), ok);
        cancelled = !ok;
        return ok ? ss(text) : std::string();
    }

    std::string fileDialog(const EzFileDialog& d) override {
        QWidget* parent = formParentWidget(d.form);
        // A save uses a dialog object so the suffix and proposed name can be set. An open uses the
        // static call, which returns an empty QString on cancel.
        if (d.save) {
            // The dialog itself adds the default extension, so it can ask before
            // a name that already exists with that extension is replaced.
            QFileDialog dialog(parent, qs(d.title), qs(d.folder), qtFilter(d.filter));
            dialog.setAcceptMode(QFileDialog::AcceptSave);
            dialog.setFileMode(QFileDialog::AnyFile);
            QString suffix = qs(d.defaultExtension).trimmed();
            // Example: ".db" becomes "db" before it is handed to the dialog.
            while (suffix.startsWith('.'))
                suffix.remove(0, 1);
            dialog.setDefaultSuffix(suffix);
            if (!d.file.empty())
                dialog.selectFile(qs(d.file));
            // Both a cancel and an accept with no selection give an empty path.
            if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
                return {};
            return ss(dialog.selectedFiles().first());
        }
        return ss(
            QFileDialog::getOpenFileName(parent, qs(d.title), qs(d.folder), qtFilter(d.filter)));
    }

    std::string folderDialog(const std::string& form, const std::string& title,
                             const std::string& folder) override {
        // A cancel returns an empty QString, which becomes "".
        return ss(QFileDialog::getExistingDirectory(formParentWidget(form), qs(title), qs(folder)));
    }

    bool printDialog(const std::string& form, const std::string& title,
                     EzPrintChoice& choice) override {
        // Delegates to qtPrintDialog, which fills in choice.
        return qtPrintDialog(form, title, choice);
    }

    EzOpenResult shellOpen(const std::string& target) override {
        const QString text = qs(target).trimmed();
        // A blank target is reported as NotFound without asking the desktop.
        if (text.isEmpty())
            return EzOpenResult::NotFound;
        QUrl url;
        if (text.startsWith("www.", Qt::CaseInsensitive)) {
            url = QUrl("http://" + text);
        } else {
            const QUrl parsed(text);
            // One letter before the colon is a drive, not a scheme.
            if (parsed.isValid() && parsed.scheme().size() > 1)
                url = parsed;
            else
                url = QUrl::fromLocalFile(text);
        }
        // Only local files are checked for existence. Other URLs go straight to openUrl.
        if (url.isLocalFile() && !QFileInfo::exists(url.toLocalFile()))
            return EzOpenResult::NotFound;
        // A failed openUrl is reported as NoAssociation; this seam never returns Failed.
        return QDesktopServices::openUrl(url) ? EzOpenResult::Opened : EzOpenResult::NoAssociation;
    }

    void beep() override { QApplication::beep(); }

    void showHelp(const std::string& form, const std::string& page) override {
        (void)form;
        // With WA_DeleteOnClose, closing the window deletes it. The QPointer then reads null, so
        // the next call builds a fresh browser.
        if (!help_) {
            help_ = new QTextBrowser;
            help_->setAttribute(Qt::WA_DeleteOnClose);
            help_->setOpenExternalLinks(true);
            help_->setWindowTitle("Help");
            help_->resize(720, 560);
            // Escape closes, and so also deletes, the help window.
            auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), help_);
            QObject::connect(escape, &QShortcut::activated, help_, &QWidget::close);
        }
        const QString name = qs(page);
        // "qrc:" or any "://" marks a URL. Everything else is taken as a local file path.
        const QUrl url = name.startsWith("qrc:") || name.contains("://")
                             ? QUrl(name)
                             : QUrl::fromLocalFile(name);
        // For a non-local URL the path is checked as a resource. Example: "qrc:/help/a.html" has
        // path "/help/a.html" and is checked as ":/help/a.html".
        const bool exists = url.isLocalFile() ? QFileInfo::exists(url.toLocalFile())
                                              : QFile::exists(":" + url.path());
        if (exists) {
            help_->setSource(url);
            // Uses the page's own title when it has one. Otherwise the window keeps its last
            // title, which is "Help" when first built.
            if (!help_->documentTitle().isEmpty())
                help_->setWindowTitle(help_->documentTitle());
        } else
            help_->setPlainText("The help page " + name + " could not be found.");
        // raise brings an already open help window to the front.
        help_->show();
        help_->raise();
    }

  private:
    // The vector keeps one slot per caption, nullptr for an empty one, so index + 1 stays the
    // caption's number. Example: captions {"Save", "", "Quit"} make Quit return 3.
    int customButtons(QMessageBox& mb, const std::vector<std::string>& captions) {
        // A caption left empty gets no button: a blank button means nothing.
        std::vector<QAbstractButton*> buttons;
        for (const std::string& caption : captions)
            buttons.push_back(caption.empty() ? nullptr
                                              : mb.addButton(qs(caption), QMessageBox::AcceptRole));
        // Closing the box without a button presses this hidden one.
        QPushButton* closed = mb.addButton(QMessageBox::Cancel);
        closed->hide();
        mb.setEscapeButton(closed);
        mb.exec();
        for (size_t i = 0; i < buttons.size(); ++i) {
            if (buttons[i] && mb.clickedButton() == buttons[i])
                return int(i) + 1;
        }
        // Reached when the hidden Cancel was pressed by Escape or the close box.
        return -1;
    }

    // QPointer becomes null by itself once the browser is deleted on close.
    QPointer<QTextBrowser> help_;
};

QtDialogSeam& qtSeam() {
    // Constructed on the first call and kept until the program exits.
    static QtDialogSeam seam;
    return seam;
}

// Not owned. Null means the Qt seam answers.
EzDialogSeam* installedSeam = nullptr;

}  // namespace

}  // namespace ez

using namespace ez;

std::string ezQtFileFilter(const std::string& filter) {
    return ss(qtFilter(filter));
}

void EZ_SETDIALOGSEAM(EzDialogSeam* seam) {
    installedSeam = seam;
}

EzDialogSeam& EZ_DIALOGS() {
    // Looked up on every call, so an installed seam takes effect from the next operation on.
    return installedSeam ? *installedSeam : qtSeam();
}

int EZ_MSGBOX(const std::string& form, const std::string& text, const std::string& title,
              const std::string& buttons) {
    EzMessageBox box;
    box.form = form;
    box.text = text;
    // The marker is stripped before the seam sees the text, so seams get clean text plus an icon
    // letter.
    box.icon = takeIconMarker(box.text);
    box.title = title;
    box.buttons = buttons;
    return EZ_DIALOGS().messageBox(box);
}

int EZ_MSGBOXEX(const std::string& form, const std::string& text, const std::string& title,
                const std::vector<std::string>& captions, char icon, const std::string& props) {
    (void)props;
    EzMessageBox box;
    box.form = form;
    box.text = text;
    const char marker = takeIconMarker(box.text);
    // An explicit icon wins over the marker. The marker is still removed from the text either way.
    box.icon = icon ? icon : marker;
    box.title = title;
    // buttons stays empty. With no captions at all, the Qt seam shows a single OK box and returns
    // 1.
    box.captions = captions;
    return EZ_DIALOGS().messageBox(box);
}

std::string EZ_INPUTBOX(const std::string& form, const std::string& prompt,
                        const std::string& title, const std::string& initial, bool& cancelled) {
    // Reset first so a seam that never touches the flag reports not cancelled.
    cancelled = false;
    return EZ_DIALOGS().inputBox(form, prompt, title, initial, cancelled);
}

std::string EZ_SECRETBOX(const std::string& form, const std::string& prompt,
                         const std::string& title, bool& cancelled) {
    cancelled = false;
    return EZ_DIALOGS().secretBox(form, prompt, title, cancelled);
}

std::string EZ_OPENFILE(const std::string& form, const std::string& title,
                        const std::string& folder, const std::string& filter,
                        const std::string& props) {
    (void)props;
    // An open dialog has no proposed name or default extension.
    return EZ_DIALOGS().fileDialog(EzFileDialog{form, title, folder, "", filter, "", false});
}

std::string EZ_SAVEFILE(const std::string& form, const std::string& title,
                        const std::string& folder, const std::string& file,
                        const std::string& filter, const std::string& defaultExtension,
                        const std::string& props) {
    (void)props;
    std::string path = EZ_DIALOGS().fileDialog(
        EzFileDialog{form, title, folder, file, filter, defaultExtension, true});
    // A name typed without an extension gets the default one.
    QString extension = qs(defaultExtension).trimmed();
    while (extension.startsWith('.'))
        extension.remove(0, 1);
    // Applied after any seam, including one that returns a bare name. Example: "report" with ".db"
    // becomes "report.db", while "report.txt" is kept as it is.
    if (!path.empty() && !extension.isEmpty() && QFileInfo(qs(path)).suffix().isEmpty())
        path += "." + ss(extension);
    return path;
}

std::string EZ_BROWSEFOLDER(const std::string& form, const std::string& title,
                            const std::string& folder) {
    return EZ_DIALOGS().folderDialog(form, title, folder);
}

EzOpenResult EZ_SHELLOPEN(const std::string& target) {
    // Which checks happen before opening depends on the installed seam.
    return EZ_DIALOGS().shellOpen(target);
}

bool EZ_PRINTDIALOG(const std::string& form, const std::string& title, EzPrintChoice& choice) {
    return EZ_DIALOGS().printDialog(form, title, choice);
}

void EZ_BEEP() {
    // Goes through the seam so a scripted seam can stay silent.
    EZ_DIALOGS().beep();
}

void EZ_HELP(const std::string& form, const std::string& page) {
    // The Qt seam ignores form and shows one shared help window.
    EZ_DIALOGS().showHelp(form, page);
}
