// List views: columns from a format text, rows with a hidden number, sorting
// as text, selection and the click, right-click and header events.
#include <QHeaderView>
#include <QTreeWidget>
#include <algorithm>

#include "ui/ez_internal.h"

namespace ez {

namespace {

struct ColumnSpec {
    QString title;
    double width = 10;
    Qt::Alignment align = Qt::AlignLeft;
};

// "Title{25}|Version{8}{R}|Notes{20}{C}"
std::vector<ColumnSpec> parseColumns(const QString& format) {
    std::vector<ColumnSpec> columns;
    for (const QString& part : format.split('|', Qt::SkipEmptyParts)) {
        ColumnSpec spec;
        const qsizetype brace = part.indexOf('{');
        spec.title = brace < 0 ? part : part.left(brace);
        qsizetype pos = brace;
        while (pos >= 0) {
            const qsizetype close = part.indexOf('}', pos);
            if (close < 0)
                break;
            const QString inner = part.mid(pos + 1, close - pos - 1).trimmed();
            bool numeric = false;
            const double width = inner.toDouble(&numeric);
            if (numeric)
                spec.width = width;
            else if (inner.compare("R", Qt::CaseInsensitive) == 0)
                spec.align = Qt::AlignRight;
            else if (inner.compare("C", Qt::CaseInsensitive) == 0)
                spec.align = Qt::AlignHCenter;
            pos = part.indexOf('{', close);
        }
        columns.push_back(spec);
    }
    return columns;
}

QTreeWidget* treeOf(Control* c) {
    return c && c->kind == Kind::ListView ? qobject_cast<QTreeWidget*>(c->widget.data()) : nullptr;
}

QTreeWidget* treeOf(const std::string& form, int id) {
    return treeOf(findControl(form, id));
}

QTreeWidgetItem* rowItem(QTreeWidget* tree, int row) {
    return tree && row >= 0 ? tree->topLevelItem(row) : nullptr;
}

}  // namespace

int listRow(Control& control, int row) {
    QTreeWidget* tree = treeOf(&control);
    return rowItem(tree, row) ? row : -1;
}

void listRightClick(Form* form, Control& control, int row) {
    QTreeWidget* tree = treeOf(&control);
    QTreeWidgetItem* item = rowItem(tree, row);
    if (!item)
        return;
    tree->setCurrentItem(item, 0, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    control.clickedRow = row;
    deliver(form, control.id, EZ_Notify, EZ_NotifyRightClick);
}

}  // namespace ez

using namespace ez;

void EZ_LISTVIEW(int id, double col, double row, double w, double h, const std::string& columns,
                 const std::string& props) {
    (void)props;
    auto* tree = new QTreeWidget;
    tree->setRootIsDecorated(false);
    tree->setUniformRowHeights(true);
    tree->setItemsExpandable(false);
    tree->setAllColumnsShowFocus(true);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSortingEnabled(false);
    tree->header()->setSectionsClickable(true);
    tree->header()->setSectionsMovable(false);
    tree->header()->setStretchLastSection(false);
    const std::vector<ColumnSpec> specs = parseColumns(qs(columns));
    QStringList titles;
    for (const ColumnSpec& spec : specs)
        titles << spec.title;
    tree->setColumnCount(std::max<int>(1, int(titles.size())));
    tree->setHeaderLabels(titles);
    Control* c = addControl(id, Kind::ListView, "LISTVIEW", tree, QRectF(col, row, w, h));
    if (!c)
        return;
    for (size_t i = 0; i < specs.size(); ++i) {
        tree->header()->resizeSection(int(i), toPixels(specs[i].width, Qt::Horizontal));
        tree->headerItem()->setTextAlignment(int(i), specs[i].align | Qt::AlignVCenter);
        c->columnAlign.push_back(specs[i].align | Qt::AlignVCenter);
    }
    const State& st = state();
    applyColors(tree, st.foreground, st.background, false);
    const int serial = st.designing->serial;
    QObject::connect(tree, &QTreeWidget::itemClicked, tree,
                     [serial, id, tree](QTreeWidgetItem* item) {
                         const int r = tree->indexOfTopLevelItem(item);
                         Form* form = formBySerial(serial);
                         Control* control = findControl(form, id);
                         if (!control || r < 0)
                             return;
                         control->clickedRow = r;
                         deliver(form, id, EZ_ItemClick, r);
                     });
    QObject::connect(tree, &QTreeWidget::itemDoubleClicked, tree,
                     [serial, id, tree](QTreeWidgetItem* item) {
                         const int r = tree->indexOfTopLevelItem(item);
                         if (r >= 0)
                             deliver(serial, id, EZ_DClick, r);
                     });
    QObject::connect(tree->header(), &QHeaderView::sectionClicked, tree,
                     [serial, id](int column) { deliver(serial, id, EZ_Change, column); });
}

int EZ_LVADDROW(const std::string& form, int id, const std::vector<std::string>& cells,
                long long hidden) {
    Control* c = findControl(form, id);
    QTreeWidget* tree = treeOf(c);
    if (!tree)
        return -1;
    auto* item = new QTreeWidgetItem;
    const int columns = tree->columnCount();
    for (int i = 0; i < columns && i < int(cells.size()); ++i)
        item->setText(i, qs(cells[size_t(i)]));
    for (int i = 0; i < columns && i < int(c->columnAlign.size()); ++i)
        item->setTextAlignment(i, c->columnAlign[size_t(i)]);
    item->setData(0, Qt::UserRole, QVariant::fromValue<qlonglong>(hidden));
    tree->addTopLevelItem(item);
    return tree->indexOfTopLevelItem(item);
}

int EZ_LVROWCOUNT(const std::string& form, int id) {
    QTreeWidget* tree = treeOf(form, id);
    return tree ? tree->topLevelItemCount() : 0;
}

int EZ_LVCOLCOUNT(const std::string& form, int id) {
    QTreeWidget* tree = treeOf(form, id);
    return tree ? tree->columnCount() : 0;
}

std::string EZ_LVGETCELL(const std::string& form, int id, int row, int col) {
    QTreeWidgetItem* item = rowItem(treeOf(form, id), row);
    return item && col >= 0 ? ss(item->text(col)) : std::string();
}

long long EZ_LVGETHIDDEN(const std::string& form, int id, int row) {
    QTreeWidgetItem* item = rowItem(treeOf(form, id), row);
    return item ? item->data(0, Qt::UserRole).toLongLong() : 0;
}

void EZ_LVSELECT(const std::string& form, int id, int row, bool selected) {
    if (QTreeWidgetItem* item = rowItem(treeOf(form, id), row))
        item->setSelected(selected);
}

int EZ_LVNEXTSELECTED(const std::string& form, int id, int after) {
    QTreeWidget* tree = treeOf(form, id);
    if (!tree)
        return -1;
    for (int r = std::max(0, after + 1); r < tree->topLevelItemCount(); ++r) {
        if (tree->topLevelItem(r)->isSelected())
            return r;
    }
    return -1;
}

void EZ_LVSORT(const std::string& form, int id, int col, int dir) {
    QTreeWidget* tree = treeOf(form, id);
    if (!tree || col < 0 || col >= tree->columnCount())
        return;
    QTreeWidgetItem* current = tree->currentItem();
    std::vector<QTreeWidgetItem*> selected;
    for (QTreeWidgetItem* item : tree->selectedItems())
        selected.push_back(item);
    QList<QTreeWidgetItem*> items = tree->invisibleRootItem()->takeChildren();
    std::stable_sort(items.begin(), items.end(),
                     [col, dir](QTreeWidgetItem* a, QTreeWidgetItem* b) {
                         const int order = a->text(col).compare(b->text(col), Qt::CaseInsensitive);
                         return dir == 1 ? order > 0 : order < 0;
                     });
    tree->addTopLevelItems(items);
    if (current)
        tree->setCurrentItem(current, 0, QItemSelectionModel::NoUpdate);
    for (QTreeWidgetItem* item : selected)
        item->setSelected(true);
}

void EZ_LVENSUREVISIBLE(const std::string& form, int id, int row) {
    QTreeWidget* tree = treeOf(form, id);
    if (QTreeWidgetItem* item = rowItem(tree, row))
        tree->scrollToItem(item);
}

int EZ_LVCLICKEDROW(const std::string& form, int id) {
    Control* c = findControl(form, id);
    return c && c->kind == Kind::ListView ? listRow(*c, c->clickedRow) : -1;
}
