// Rich-text boxes: plain-text content, selection by character positions and
// the clipboard commands. Every change of the text raises the text-changed
// notification.
#include <QTextCursor>
#include <QTextEdit>

#include "ui/ez_internal.h"

namespace ez {

namespace {

// Gives the editor only when the control exists and is a rich-text box, and null otherwise, so
// every EZ_RT call below does nothing for an id of another kind.
QTextEdit* richOf(const std::string& form, int id) {
    Control* c = findControl(form, id);
    return c && c->kind == Kind::RichText ? qobject_cast<QTextEdit*>(c->widget.data()) : nullptr;
}

// When the form is gone, nothing is delivered.
void notifyTextChanged(const std::string& form, int id) {
    if (Form* f = findForm(form))
        deliver(f, id, EZ_Notify, EZ_NotifyTextChanged);
}

// Runs a change made by the program and raises one notification when the
// text changed.
template <typename Change>
void changeText(const std::string& form, int id, QTextEdit* edit, Change change) {
    // The text is compared before and after the change, so pasting nothing or cutting an empty
    // selection raises no notification.
    const QString before = edit->toPlainText();
    {
        // It has its own block so the ProgramChange ends before the notification below is raised.
        ProgramChange quiet;
        change();
    }
    if (edit->toPlainText() != before)
        notifyTextChanged(form, id);
}

}  // namespace

}  // namespace ez

using namespace ez;

void EZ_RICHTEXT(int id, double col, double row, double w, double h, const std::string& text,
                 const std::string& props) {
    (void)props;
    auto* edit = new QTextEdit;
    // Pasted formatting is taken as plain text, so the box only ever holds what toPlainText
    // returns.
    edit->setAcceptRichText(false);
    // Tab is typed into the text instead of moving the focus.
    edit->setTabChangesFocus(false);
    edit->setPlainText(qs(text));
    Control* c = addControl(id, Kind::RichText, "RICHTEXT", edit, QRectF(col, row, w, h));
    if (!c)
        return;
    const State& st = state();
    applyColors(edit, st.foreground, st.background, false);
    // The handler captures the serial and id by value, not a pointer into the State.
    const int serial = st.designing->serial;
    QObject::connect(edit, &QTextEdit::textChanged, edit, [serial, id] {
        // Edits made inside changeText are skipped here because changeText raises its own
        // notification, so each change gives exactly one.
        if (!programChangeActive())
            deliver(serial, id, EZ_Notify, EZ_NotifyTextChanged);
    });
}

void EZ_RTSELECT(const std::string& form, int id, int start, int end) {
    QTextEdit* edit = richOf(form, id);
    if (!edit)
        return;
    QTextCursor cursor = edit->textCursor();
    // Moving to End gives the length in positions: "abc" gives 3.
    cursor.movePosition(QTextCursor::End);
    const int length = cursor.position();
    const int from = std::clamp(start, 0, length);
    // A negative end means the end of the text. With length 10, start -3 and end -1 select 0 to
    // 10, and start 4 with end 99 selects 4 to 10.
    const int to = end < 0 ? length : std::clamp(end, 0, length);
    cursor.setPosition(from);
    // The anchor stays at from, so from > to gives a backward selection; EZ_RTGETSEL still reports
    // the smaller position as start.
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    edit->setTextCursor(cursor);
}

void EZ_RTGETSEL(const std::string& form, int id, int& start, int& end) {
    // Both are 0 when the id is not a rich-text box.
    start = end = 0;
    if (QTextEdit* edit = richOf(form, id)) {
        start = edit->textCursor().selectionStart();
        end = edit->textCursor().selectionEnd();
    }
}

std::string EZ_RTGETSELTEXT(const std::string& form, int id) {
    QTextEdit* edit = richOf(form, id);
    if (!edit)
        return {};
    // Paragraph ends come as U+2029 and forced line breaks as U+2028.
    QString text = edit->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, '\n').replace(QChar::LineSeparator, '\n');
    return ss(text);
}

void EZ_RTREPLACESEL(const std::string& form, int id, const std::string& text) {
    if (QTextEdit* edit = richOf(form, id))
        changeText(form, id, edit, [&] { edit->textCursor().insertText(qs(text)); });
}

void EZ_RTSELECTALL(const std::string& form, int id) {
    if (QTextEdit* edit = richOf(form, id))
        edit->selectAll();
}

void EZ_RTCUT(const std::string& form, int id) {
    if (QTextEdit* edit = richOf(form, id))
        changeText(form, id, edit, [&] { edit->cut(); });
}

void EZ_RTCOPY(const std::string& form, int id) {
    if (QTextEdit* edit = richOf(form, id))
        edit->copy();
}

void EZ_RTPASTE(const std::string& form, int id) {
    if (QTextEdit* edit = richOf(form, id))
        changeText(form, id, edit, [&] { edit->paste(); });
}
