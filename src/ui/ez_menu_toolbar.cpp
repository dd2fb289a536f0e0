// Menus, toolbars and the status bar: the bars that dock along the form's
// edges, and the operations on their items and parts.
#include <QAction>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include "ui/ez_internal.h"

namespace ez {

namespace {

// A status bar divided into parts by percentages of its width.
class StatusBar : public QFrame {
  public:
    StatusBar() {
        layout_ = new QHBoxLayout(this);
        layout_->setContentsMargins(2, 1, 2, 1);
        layout_->setSpacing(2);
        setParts({100});
    }

    void setParts(const QList<int>& percents) {
        percents_ = percents.isEmpty() ? QList<int>{100} : percents;
        rebuild(int(std::max<qsizetype>(percents_.size(), texts_.size())));
    }

    void setText(int part, const QString& text) {
        if (part < 1)
            return;
        if (int(texts_.size()) < part)
            texts_.resize(part);
        texts_[part - 1] = text;
        if (part > int(labels_.size()))
            rebuild(part);  // a part that was never laid out gets an equal share
        labels_[size_t(part - 1)]->setText(text);
        fitParts();
    }

    QString text(int part) const {
        return part >= 1 && part <= int(texts_.size()) ? texts_[part - 1] : QString();
    }

    QSize sizeHint() const override { return QSize(200, fontMetrics().height() + 10); }

    // Parts laid out anew are placed by the next pass of the event loop; asking
    // for them places them at once.
    int partAt(const QPoint& pos) const {
        layout_->activate();
        for (size_t i = 0; i < labels_.size(); ++i) {
            if (labels_[i]->geometry().contains(pos))
                return int(i) + 1;
        }
        return 0;
    }

    QWidget* part(int number) const {
        layout_->activate();
        return number >= 1 && number <= int(labels_.size()) ? labels_[size_t(number - 1)] : nullptr;
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        fitParts();
    }

  private:
    // A part keeps its share of the width, but widens (up to half the bar) when
    // its text needs more: the room comes from the other parts' shares.
    void fitParts() {
        const int most = std::max(1, width() / 2);
        for (QLabel* label : labels_) {
            const int needed = label->text().isEmpty()
                                   ? 1
                                   : label->fontMetrics().horizontalAdvance(label->text()) +
                                         2 * label->frameWidth() + 6;
            label->setMinimumWidth(std::min(needed, most));
        }
    }

    void rebuild(int count) {
        // A part may be rebuilt from its own double-click: the old labels go when
        // the event that reached them has been handled.
        for (QLabel* label : labels_) {
            label->hide();
            label->deleteLater();
        }
        labels_.clear();
        for (int i = 0; i < count; ++i) {
            auto* label = new QLabel(i < int(texts_.size()) ? texts_[i] : QString(), this);
            label->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            label->setMinimumWidth(1);
            const int stretch =
                i < int(percents_.size()) ? std::max(1, percents_[i]) : 100 / std::max(1, count);
            layout_->addWidget(label, stretch);
            label->setVisible(true);  // at once, not with the next pass of the event loop
            labels_.push_back(label);
        }
        fitParts();
        const QVariant id = property("ezId");
        if (id.isValid())
            installControlFilter(this, property("ezSerial").toInt(), id.toInt());
    }

    QHBoxLayout* layout_;
    QList<int> percents_;
    QList<QString> texts_;
    std::vector<QLabel*> labels_;
};

StatusBar* statusBarOf(const std::string& form, int id) {
    Control* c = findControl(form, id);
    return c && c->kind == Kind::StatusBar ? dynamic_cast<StatusBar*>(c->widget.data()) : nullptr;
}

int iconSizeFrom(const std::string& props) {
    static const QRegularExpression size("(\\d+)\\s*[Xx]\\s*(\\d+)");
    const QRegularExpressionMatch m = size.match(qs(props));
    const int side = m.hasMatch() ? m.captured(1).toInt() : 24;
    return std::clamp(side, 12, 64);
}

// "BBBBB|4012FO{Sync|Add|Save|Delete|Quick Entry|}": the letters before the
// bar lay out the buttons ("B") and separators (" "); captions in braces.
struct ButtonLayout {
    QString letters;
    QStringList captions;
};

ButtonLayout parseButtons(const QString& definition) {
    ButtonLayout layout;
    const qsizetype bar = definition.indexOf('|');
    const qsizetype open = definition.indexOf('{');
    qsizetype lettersEnd = bar;
    if (lettersEnd < 0 || (open >= 0 && open < lettersEnd))
        lettersEnd = open < 0 ? definition.size() : open;
    layout.letters = definition.left(lettersEnd);
    const qsizetype close = definition.lastIndexOf('}');
    if (open >= 0 && close > open)
        layout.captions = definition.mid(open + 1, close - open - 1).split('|');
    return layout;
}

}  // namespace

void addMenuItem(Form* form, int parentId, int id, const std::string& caption) {
    if (!form || !form->window)
        return;
    const QString text = qs(caption);
    QMenuBar* bar = form->window->menuBar();
    if (parentId == 0) {
        if (text == "-") {
            form->menuActions[id] = bar->addSeparator();
            return;
        }
        QMenu* menu = bar->addMenu(text);
        form->menus[id] = menu;
        form->menuActions[id] = menu->menuAction();
        return;
    }
    QMenu* parent = form->menus.count(parentId) ? form->menus[parentId].data() : nullptr;
    if (!parent) {
        // An item that receives items of its own becomes a submenu.
        QAction* owner =
            form->menuActions.count(parentId) ? form->menuActions[parentId].data() : nullptr;
        if (!owner)
            return;
        parent = new QMenu(owner->text(), form->window);
        owner->setMenu(parent);
        form->menus[parentId] = parent;
    }
    if (text == "-") {
        form->menuActions[id] = parent->addSeparator();
        return;
    }
    QAction* action = parent->addAction(text);
    form->menuActions[id] = action;
    const int serial = form->serial;
    QObject::connect(action, &QAction::triggered, action, [serial, id] {
        if (!programChangeActive())
            deliver(serial, id, EZ_Click, 0);
    });
}

void dockBars(Form* form) {
    if (!form || !form->client)
        return;
    const QSize area = form->client->size();
    for (auto& [id, c] : form->controls) {
        if (!c.docked || !c.widget)
            continue;
        const int height = c.widget->sizeHint().height();
        if (c.kind == Kind::StatusBar)
            c.widget->setGeometry(0, area.height() - height, area.width(), height);
        else
            c.widget->setGeometry(0, 0, area.width(), height);
    }
}

Control* findToolbarOf(Form* form, int buttonId, int& index) {
    if (!form)
        return nullptr;
    for (auto& [id, c] : form->controls) {
        if (c.kind != Kind::Toolbar || !c.widget)
            continue;
        const int k = buttonId - id;
        if (k >= 1 && k <= int(c.toolActions.size()) && c.toolActions[size_t(k - 1)]) {
            index = k;
            return &c;
        }
    }
    return nullptr;
}

int statusPartAt(QWidget* bar, const QPoint& pos) {
    const auto* status = dynamic_cast<StatusBar*>(bar);
    return status ? status->partAt(pos) : 0;
}

QWidget* statusPart(QWidget* bar, int part) {
    const auto* status = dynamic_cast<StatusBar*>(bar);
    return status ? status->part(part) : nullptr;
}

}  // namespace ez

using namespace ez;

void EZ_MENUITEM(int parentId, int id, const std::string& caption) {
    State& st = state();
    if (st.designing)
        addMenuItem(st.designing, parentId, id, caption);
    else
        st.pendingMenus.push_back({parentId, id, caption});
}

void EZ_TOOLBAR(int id, double col, double row, double w, double h, const std::string& strip,
                const std::string& buttons, const std::string& props) {
    (void)strip;  // each button's picture follows from its caption
    auto* bar = new QToolBar;
    bar->setMovable(false);
    bar->setFloatable(false);
    const int side = iconSizeFrom(props);
    bar->setIconSize(QSize(side, side));
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    const bool docked = w <= 0;
    if (!docked && h > w) {
        // A narrow upright strip shows its pictures alone; captions become tips.
        bar->setOrientation(Qt::Vertical);
        bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    }
    Control* c = addControl(id, Kind::Toolbar, "TOOLBAR", bar, QRectF(col, row, w, h));
    if (!c)
        return;
    c->docked = docked;
    const int serial = state().designing->serial;
    const ButtonLayout layout = parseButtons(qs(buttons));
    int k = 0;
    for (QChar letter : layout.letters) {
        if (letter == ' ') {
            if (k > 0)
                bar->addSeparator();
            continue;
        }
        if (letter.toUpper() != 'B')
            continue;
        ++k;
        const QString caption = k <= layout.captions.size() ? layout.captions[k - 1] : QString();
        QAction* action = bar->addAction(iconForCaption(caption), caption);
        c->toolActions.push_back(action);
        const int buttonId = id + k;
        QObject::connect(action, &QAction::triggered, action, [serial, buttonId, k] {
            if (!programChangeActive())
                deliver(serial, buttonId, EZ_Click, k);
        });
        if (QWidget* button = bar->widgetForAction(action)) {
            // Reached with Tab and pressed with Space, as any other button.
            button->setFocusPolicy(Qt::TabFocus);
            installControlFilter(button, serial, buttonId);
        }
    }
    if (docked) {
        // Forms keep the top three rows for a docked strip: its pictures
        // shrink until it fits there.
        bar->setContentsMargins(0, 0, 0, 0);
        const int room = toPixels(3.0, Qt::Vertical);
        for (int s = side; bar->sizeHint().height() > room && s > 16; s -= 2)
            bar->setIconSize(QSize(s - 2, s - 2));
        bar->lower();  // controls placed over the strip stay in front of it
        dockBars(state().designing);
    }
}

void EZ_STATUSBAR(int id, const std::string& text, const std::string& props) {
    (void)props;
    auto* bar = new StatusBar;
    Control* c = addControl(id, Kind::StatusBar, "STATUSBAR", bar, QRectF());
    if (!c)
        return;
    c->docked = true;
    bar->setText(1, qs(text));
    applyColors(bar, state().foreground, state().background, state().background >= 0);
    dockBars(state().designing);
}

void EZ_SETSBPARTS(const std::string& form, int id, int count, const std::string& percents) {
    StatusBar* bar = statusBarOf(form, id);
    if (!bar)
        return;
    QList<int> parts;
    for (const QString& p : qs(percents).split('|', Qt::SkipEmptyParts))
        parts << p.trimmed().toInt();
    while (count > 0 && parts.size() > count)
        parts.removeLast();
    while (parts.size() < count)
        parts << (100 / std::max(1, count));
    bar->setParts(parts);
}

void EZ_SETSBTEXT(const std::string& form, int id, int part, const std::string& text) {
    if (StatusBar* bar = statusBarOf(form, id))
        bar->setText(part, qs(text));
}

std::string EZ_GETSBTEXT(const std::string& form, int id, int part) {
    StatusBar* bar = statusBarOf(form, id);
    return bar ? ss(bar->text(part)) : std::string();
}
