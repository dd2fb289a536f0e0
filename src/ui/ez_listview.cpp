// List views: columns from a format text, rows with a hidden number, sorting
// as text, selection and the click, right-click and header events.
//
// The rows live in a table model as UTF-8 bytes in one arena, so a list of a
// hundred thousand rows costs a few allocations, and only the rows on screen
// are ever turned into display text. Rows added in a run reach the view as one
// insertion; sorting reorders a vector of row numbers.
//
// A list filled from a source (EzListFill) holds no cell at all: only each
// row's hidden number and place. The rows the view draws are read from the
// source and kept for a few screens; a sort asks the source for one column.
#include <malloc.h>

#include <unicode/ucol.h>
#include <unicode/ustring.h>

#include <QAbstractTableModel>
#include <QCollator>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMetaObject>
#include <QPointer>
#include <QTreeView>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>

#include "ui/ez_internal.h"
#include "ui/ez_list_source.h"
#include "ui/ez_text.h"
#include "util/byte_buffer.h"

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

// The collation of the user's locale, for sorting text as its readers
// expect (Ségolène before Sublime; å after z in Swedish). The C locale
// sorts by the common order of all languages. Case is ignored, accents
// decide only between texts otherwise alike. Null when unavailable.
struct CollatorClose {
    void operator()(UCollator* collator) const { ucol_close(collator); }
};
using Collator = std::unique_ptr<UCollator, CollatorClose>;

Collator openUserCollator() {
    const QLocale locale = QCollator().locale();
    const QByteArray name =
        locale.language() == QLocale::C ? QByteArray("root") : locale.name().toLatin1();
    UErrorCode status = U_ZERO_ERROR;
    Collator collator(ucol_open(name.constData(), &status));
    if (U_FAILURE(status))
        return nullptr;
    ucol_setStrength(collator.get(), UCOL_SECONDARY);
    return collator;
}

// The texts of one column for every stored row, computed once per sort. Each
// distinct text is kept once and turned into its collation key once: a list
// of many copies of a few titles costs a key per title, not per row. Keys
// compare as bytes; rows compare by their first eight key bytes as a number,
// and by the whole key only when those are equal.
class SortKeys {
  public:
    explicit SortKeys(size_t rows = 0) : textOf_(rows, 0) { intern(""); }

    // The text of a stored row, in any order; rows never put compare as "".
    void put(size_t stored, std::string_view text) {
        if (stored >= textOf_.size())
            textOf_.resize(stored + 1, 0);
        textOf_[stored] = intern(text);
    }

    // The rows of `order` sorted by their texts; rows with equal keys keep
    // their order in either direction. The distinct texts are sorted once and
    // the rows placed by their text's rank.
    std::vector<std::uint32_t> sorted(const std::vector<std::uint32_t>& order,
                                      bool descending) const {
        size_t ranks = 0;
        const std::vector<std::uint32_t> rankOfText = rankTexts(ranks);
        std::vector<size_t> start(ranks + 1, 0);
        const auto rankOf = [&](std::uint32_t stored) {
            const std::uint32_t rank = rankOfText[textOf_[stored]];
            return descending ? ranks - 1 - rank : size_t(rank);
        };
        for (std::uint32_t stored : order)
            ++start[rankOf(stored) + 1];
        for (size_t r = 1; r <= ranks; ++r)
            start[r] += start[r - 1];
        std::vector<std::uint32_t> out(order.size());
        for (std::uint32_t stored : order)
            out[start[rankOf(stored)]++] = stored;
        return out;
    }

  private:
    struct Span {
        size_t start;
        std::uint32_t length;
    };
    struct Entry {
        std::uint64_t prefix;
        std::uint32_t text;
    };

    // The rank of each distinct text's key; texts with equal keys share one.
    std::vector<std::uint32_t> rankTexts(size_t& ranks) const {
        std::string keyArena;
        std::vector<Span> keys(texts_.size());
        Collator collator = openUserCollator();
        std::vector<UChar> wide;
        for (size_t text = 0; text < texts_.size(); ++text) {
            keys[text].start = keyArena.size();
            if (collator)
                appendCollationKey(collator.get(), textAt(texts_[text]), keyArena, wide);
            else
                appendFolded(textAt(texts_[text]), keyArena);
            keys[text].length = std::uint32_t(keyArena.size() - keys[text].start);
        }
        const auto keyOf = [&](std::uint32_t text) {
            return std::string_view(keyArena).substr(keys[text].start, keys[text].length);
        };
        std::vector<Entry> byKey;
        byKey.reserve(texts_.size());
        for (std::uint32_t text = 0; text < texts_.size(); ++text)
            byKey.push_back({prefix(keyOf(text)), text});
        std::sort(byKey.begin(), byKey.end(), [&keyOf](const Entry& a, const Entry& b) {
            if (a.prefix != b.prefix)
                return a.prefix < b.prefix;
            return keyOf(a.text) < keyOf(b.text);
        });
        std::vector<std::uint32_t> rankOfText(texts_.size());
        std::uint32_t rank = 0;
        for (size_t i = 0; i < byKey.size(); ++i) {
            if (i > 0 && (byKey[i].prefix != byKey[i - 1].prefix ||
                          keyOf(byKey[i].text) != keyOf(byKey[i - 1].text)))
                ++rank;
            rankOfText[byKey[i].text] = rank;
        }
        ranks = byKey.empty() ? 0 : size_t(rank) + 1;
        return rankOfText;
    }

    // The number of the text, added when new. An open-addressing table of
    // text numbers over one arena: no allocation per text.
    std::uint32_t intern(std::string_view text) {
        if (slots_.size() < 2 * (texts_.size() + 1))
            growSlots();
        const size_t hash = std::hash<std::string_view>{}(text);
        const size_t mask = slots_.size() - 1;
        for (size_t slot = hash & mask;; slot = (slot + 1) & mask) {
            if (slots_[slot] == 0) {
                const auto number = std::uint32_t(texts_.size());
                texts_.push_back({arena_.size(), std::uint32_t(text.size())});
                hashes_.push_back(hash);
                arena_.append(text);
                slots_[slot] = number + 1;
                return number;
            }
            const std::uint32_t number = slots_[slot] - 1;
            if (hashes_[number] == hash && textAt(texts_[number]) == text)
                return number;
        }
    }

    void growSlots() {
        std::vector<std::uint32_t> table(std::max<size_t>(64, slots_.size() * 2), 0);
        const size_t mask = table.size() - 1;
        for (std::uint32_t number = 0; number < texts_.size(); ++number) {
            size_t slot = hashes_[number] & mask;
            while (table[slot] != 0)
                slot = (slot + 1) & mask;
            table[slot] = number + 1;
        }
        slots_ = std::move(table);
    }

    std::string_view textAt(Span span) const {
        return std::string_view(arena_).substr(span.start, span.length);
    }

    // Big-endian, zero-padded: numbers order as the bytes do.
    static std::uint64_t prefix(std::string_view key) {
        std::uint64_t value = 0;
        for (size_t i = 0; i < 8; ++i)
            value = (value << 8) | (i < key.size() ? static_cast<unsigned char>(key[i]) : 0u);
        return value;
    }

    // The collation key without its closing zero byte (a key holds no other).
    static void appendCollationKey(const UCollator* collator, std::string_view text,
                                   std::string& out, std::vector<UChar>& wide) {
        if (!toUtf16(text, wide))
            return;
        static const UChar kNothing = 0;
        const UChar* source = wide.empty() ? &kNothing : wide.data();
        const size_t at = out.size();
        out.resize(at + 4 * wide.size() + 16);
        auto* key = reinterpret_cast<std::uint8_t*>(out.data() + at);
        std::int32_t length = ucol_getSortKey(collator, source, std::int32_t(wide.size()), key,
                                              std::int32_t(out.size() - at));
        if (length > std::int32_t(out.size() - at)) {
            out.resize(at + size_t(length));
            key = reinterpret_cast<std::uint8_t*>(out.data() + at);
            length = ucol_getSortKey(collator, source, std::int32_t(wide.size()), key, length);
        }
        out.resize(at + size_t(std::max(0, length - 1)));
    }

    // UTF-16 for the collator; a broken UTF-8 sequence reads as U+FFFD.
    static bool toUtf16(std::string_view text, std::vector<UChar>& wide) {
        const bool ascii = std::all_of(text.begin(), text.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        if (ascii) {
            wide.assign(text.begin(), text.end());
            return true;
        }
        wide.resize(text.size());  // UTF-16 never needs more units than UTF-8 bytes
        std::int32_t length = 0;
        UErrorCode status = U_ZERO_ERROR;
        u_strFromUTF8WithSub(wide.data(), std::int32_t(wide.size()), &length, text.data(),
                             std::int32_t(text.size()), 0xFFFD, nullptr, &status);
        if (U_FAILURE(status))
            return false;
        wide.resize(size_t(length));
        return true;
    }

    // Without a collator: letters first without their accents, then the
    // accents decide between texts otherwise alike; case is ignored.
    static void appendFolded(std::string_view text, std::string& out) {
        std::string bare;
        EZ_FOLDTEXT(text, bare);
        out += bare;
        out += '\x01';
        out += QString::fromUtf8(text.data(), qsizetype(text.size())).toCaseFolded().toStdString();
    }

    std::string arena_;                  // each distinct text once
    std::vector<Span> texts_;            // by text number
    std::vector<size_t> hashes_;         // by text number
    std::vector<std::uint32_t> slots_;   // text number + 1, 0 when free
    std::vector<std::uint32_t> textOf_;  // by stored row
};

// The rows of one list view. Rows are stored in the order they were added;
// `order_` maps a shown row to its stored row.
class ListModel : public QAbstractTableModel {
  public:
    explicit ListModel(const std::vector<ColumnSpec>& specs, QObject* parent)
        : QAbstractTableModel(parent), columns_(std::max<int>(1, int(specs.size()))) {
        for (const ColumnSpec& spec : specs) {
            titles_.push_back(spec.title);
            align_.push_back(spec.align | Qt::AlignVCenter);
        }
    }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : shown_;
    }
    int columnCount(const QModelIndex& parent = QModelIndex()) const override {
        return parent.isValid() ? 0 : columns_;
    }

    // A list filled from a source: its rows, already sorted by `keys`.
    void setRows(std::vector<long long> hidden, EzListSource source, const SortKeys& keys,
                 int column, bool descending) {
        beginResetModel();
        looks_.clear();
        arena_.release();
        cellEnds_ = {};
        read_.clear();
        rowsRead_ = 0;
        hidden_ = std::move(hidden);
        source_ = std::move(source);
        lazy_ = true;
        order_ = sortedOrder(keys, identityOrder(), descending);
        sortedColumn_ = column;
        sortedDescending_ = descending;
        shown_ = rows();
        endResetModel();
    }

    int rowsRead() const { return rowsRead_; }

    // Every row is read again when it is next drawn.
    void forgetReadRows() {
        read_.clear();
        if (shown_ > 0)
            emit dataChanged(index(0, 0), index(shown_ - 1, columns_ - 1));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= shown_)
            return {};
        if (role == Qt::DisplayRole)
            return oneLine(cellText(index.row(), index.column()));
        if (role == Qt::ToolTipRole)
            return tooltip(index.row(), index.column());
        if (role == Qt::ForegroundRole) {
            const QColor colour = rowColour(index.row());
            return colour.isValid() ? QVariant(colour) : QVariant();
        }
        if (role == Qt::TextAlignmentRole)
            return int(alignment(index.column()));
        return {};
    }

    void setLook(int row, QColor colour, const QString& tip) {
        if (row < 0 || row >= rows())
            return;
        const std::uint32_t stored = order_[size_t(row)];
        if (!colour.isValid() && tip.isEmpty())
            looks_.erase(stored);
        else
            looks_[stored] = RowLook{colour, tip};
        if (row < shown_)
            emit dataChanged(index(row, 0), index(row, columns_ - 1));
    }

    // The row's colour as drawn: readable on the list's background.
    QColor rowColour(int row) const {
        const RowLook* look = lookOf(row);
        return look && look->colour.isValid() ? readableOnBase(look->colour) : QColor();
    }

    QString tooltip(int row, int column) const {
        const QString text = cellText(row, column);
        const RowLook* look = lookOf(row);
        if (!look || look->tip.isEmpty())
            return text;
        return text.isEmpty() ? look->tip : look->tip + '\n' + text;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal)
            return {};
        if (role == Qt::DisplayRole)
            return section < int(titles_.size()) ? titles_[size_t(section)] : QString();
        if (role == Qt::TextAlignmentRole)
            return int(alignment(section));
        return {};
    }

    int rows() const { return int(order_.size()); }

    // Stores the row; the view learns of it with the next flush(). A list
    // filled from a source starts afresh.
    int append(const std::vector<std::string>& cells, long long hidden) {
        if (lazy_)
            clear();
        const auto stored = static_cast<std::uint32_t>(hidden_.size());
        const size_t count = std::min(cells.size(), size_t(columns_));
        for (int c = 0; c < columns_; ++c) {
            if (size_t(c) < count)
                arena_.append(cells[size_t(c)]);
            cellEnds_.push_back(arena_.size());
        }
        hidden_.push_back(hidden);
        order_.push_back(stored);
        if (!flushQueued_) {
            flushQueued_ = true;
            QMetaObject::invokeMethod(
                this, [this] { flush(); }, Qt::QueuedConnection);
        }
        return rows() - 1;
    }

    // Announces the rows added since the last flush in one insertion.
    void flush() {
        flushQueued_ = false;
        if (shown_ >= rows())
            return;
        beginInsertRows(QModelIndex(), shown_, rows() - 1);
        shown_ = rows();
        endInsertRows();
    }

    void clear() {
        beginResetModel();
        looks_.clear();
        arena_.release();
        cellEnds_ = {};
        hidden_ = {};
        order_ = {};
        read_.clear();
        source_ = {};
        lazy_ = false;
        rowsRead_ = 0;
        sortedColumn_ = -1;
        shown_ = 0;
        endResetModel();
    }

    std::string cell(int row, int column) const {
        if (row < 0 || row >= rows() || column < 0 || column >= columns_)
            return {};
        return std::string(storedCell(order_[size_t(row)], column));
    }

    long long hidden(int row) const {
        return row >= 0 && row < rows() ? hidden_[order_[size_t(row)]] : 0;
    }

    int find(long long number) const {
        for (size_t row = 0; row < order_.size(); ++row) {
            if (hidden_[order_[row]] == number)
                return int(row);
        }
        return -1;
    }

    // A shown row's stored row and back (-1 when out of range): a row keeps its
    // stored number through sorting.
    int storedOf(int row) const { return row >= 0 && row < rows() ? int(order_[size_t(row)]) : -1; }
    int shownOf(int stored) const {
        for (size_t row = 0; row < order_.size(); ++row) {
            if (int(order_[row]) == stored)
                return int(row);
        }
        return -1;
    }

    // Stable: rows that compare equal keep their order in either direction. A
    // list from a source is sorted again only for another column or direction
    // (its rows change only with a new fill, which comes sorted).
    void sortByColumn(int column, bool descending) {
        flush();
        if (lazy_ && column == sortedColumn_ && descending == sortedDescending_)
            return;
        SortKeys keys(hidden_.size());
        if (lazy_) {
            const bool read =
                source_.column &&
                source_.column(column, hidden_, [&keys](size_t index, std::string_view text) {
                    keys.put(index, text);
                });
            if (!read)
                return;
        } else {
            for (size_t stored = 0; stored < hidden_.size(); ++stored)
                keys.put(stored, storedCell(std::uint32_t(stored), column));
        }
        std::vector<std::uint32_t> sorted = sortedOrder(keys, order_, descending);
        sortedColumn_ = column;
        sortedDescending_ = descending;
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        movePersistentRows(sorted);
        order_ = std::move(sorted);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    }

  private:
    struct RowLook {
        QColor colour;
        QString tip;
    };

    const RowLook* lookOf(int row) const {
        if (row < 0 || row >= rows())
            return nullptr;
        const std::uint32_t stored = order_[size_t(row)];
        if (!looks_.empty()) {
            const auto found = looks_.find(stored);
            if (found != looks_.end())
                return &found->second;
        }
        return lazy_ ? &readRow(stored).look : nullptr;
    }

    // A row of a list from a source, read when first needed. The rows kept
    // are forgotten all at once when they exceed a few screens.
    struct ReadRow {
        std::vector<std::string> cells;
        RowLook look;
    };
    static constexpr size_t kRowsKept = 2048;

    const ReadRow& readRow(std::uint32_t stored) const {
        const auto found = read_.find(stored);
        if (found != read_.end())
            return found->second;
        if (read_.size() >= kRowsKept)
            read_.clear();
        EzListRow row;
        ++rowsRead_;
        if (!source_.row || !source_.row(hidden_[stored], row))
            row = {};
        ReadRow& kept = read_[stored];
        kept.cells = std::move(row.cells);
        if (row.rgb >= 0)
            kept.look.colour = QColor(QRgb(row.rgb & 0xFFFFFF));
        kept.look.tip = qs(row.tip);
        return kept;
    }

    std::vector<std::uint32_t> identityOrder() const {
        std::vector<std::uint32_t> order(hidden_.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = std::uint32_t(i);
        return order;
    }

    // A colour meant for a light background keeps its hue on a dark one but is
    // lightened until it stands out from it.
    QColor readableOnBase(const QColor& colour) const {
        const auto* view = qobject_cast<const QWidget*>(QObject::parent());
        const QColor base = view ? view->palette().color(QPalette::Base) : QColor(Qt::white);
        if (base.lightnessF() >= 0.5)
            return colour;
        float hue = 0, saturation = 0, lightness = 0;
        colour.getHslF(&hue, &saturation, &lightness);
        return QColor::fromHslF(hue, saturation, std::max(lightness, 0.72f));
    }

    std::vector<std::uint32_t> sortedOrder(const SortKeys& keys,
                                           const std::vector<std::uint32_t>& order,
                                           bool descending) const {
        return keys.sorted(order, descending);
    }

    std::string_view storedCell(std::uint32_t stored, int column) const {
        if (lazy_) {
            const ReadRow& row = readRow(stored);
            return size_t(column) < row.cells.size() ? std::string_view(row.cells[size_t(column)])
                                                     : std::string_view();
        }
        const size_t at = size_t(stored) * size_t(columns_) + size_t(column);
        const size_t start = at == 0 ? 0 : cellEnds_[at - 1];
        return arena_.view().substr(start, cellEnds_[at] - start);
    }

    QString cellText(int row, int column) const {
        if (column < 0 || column >= columns_)
            return {};
        const std::string_view text = storedCell(order_[size_t(row)], column);
        return QString::fromUtf8(text.data(), qsizetype(text.size()));
    }

    // Every row is one line high: a cell's line breaks show as blanks, and
    // what does not fit is elided by the view.
    static QString oneLine(QString text) {
        for (QChar& c : text) {
            if (c == '\n' || c == '\r' || c == '\t' || c == QChar::LineSeparator ||
                c == QChar::ParagraphSeparator)
                c = ' ';
        }
        return text;
    }

    Qt::Alignment alignment(int column) const {
        return column >= 0 && column < int(align_.size()) ? align_[size_t(column)]
                                                          : Qt::AlignLeft | Qt::AlignVCenter;
    }

    // Selection and the current row follow their rows to the new order.
    void movePersistentRows(const std::vector<std::uint32_t>& sorted) {
        const QModelIndexList from = persistentIndexList();
        if (from.isEmpty())
            return;
        std::vector<int> newRow(hidden_.size());
        for (size_t row = 0; row < sorted.size(); ++row)
            newRow[sorted[row]] = int(row);
        QModelIndexList to;
        to.reserve(from.size());
        for (const QModelIndex& index : from) {
            const int row = newRow[order_[size_t(index.row())]];
            to.push_back(this->index(row, index.column()));
        }
        changePersistentIndexList(from, to);
    }

    int columns_;
    std::vector<QString> titles_;
    std::vector<Qt::Alignment> align_;
    ByteBuffer arena_;               // every cell's bytes, row after row
    std::vector<size_t> cellEnds_;   // end of each stored cell in arena_
    std::vector<long long> hidden_;  // by stored row
    std::vector<std::uint32_t> order_;
    int shown_ = 0;  // rows the view has been told of
    bool flushQueued_ = false;
    // Filled from a source: the rows read and kept, the column sorted by.
    bool lazy_ = false;
    EzListSource source_;
    mutable std::unordered_map<std::uint32_t, ReadRow> read_;
    mutable int rowsRead_ = 0;
    int sortedColumn_ = -1;
    bool sortedDescending_ = false;
    std::unordered_map<std::uint32_t, RowLook> looks_;  // by stored row; few rows have one
};

// After a sort of a long list the keys' memory goes back to the system: in the
// heap it would stay counted against the program as long as it runs.
constexpr int kRowsWorthTrimming = 50000;
void returnSortMemory(int rows) {
    if (rows >= kRowsWorthTrimming)
        malloc_trim(0);
}

QTreeView* viewOf(Control* c) {
    return c && c->kind == Kind::ListView ? qobject_cast<QTreeView*>(c->widget.data()) : nullptr;
}

ListModel* modelOf(QTreeView* view) {
    return view ? dynamic_cast<ListModel*>(view->model()) : nullptr;
}

ListModel* modelOf(Control* c) {
    return modelOf(viewOf(c));
}

ListModel* modelOf(const std::string& form, int id) {
    return modelOf(findControl(form, id));
}

// The right-click notification for the row under the pointer. Installed after
// the control filter, so it sees the viewport's context-menu events first.
class RowMenuFilter : public QObject {
  public:
    RowMenuFilter(QTreeView* view, int serial, int id) : QObject(view), serial_(serial), id_(id) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::ContextMenu)
            return false;
        auto* view = qobject_cast<QTreeView*>(parent());
        Form* form = formBySerial(serial_);
        Control* control = findControl(form, id_);
        if (view && control && object == view->viewport()) {
            const QModelIndex index = view->indexAt(static_cast<QContextMenuEvent*>(event)->pos());
            if (index.isValid())
                listRightClick(form, *control, index.row());
        }
        return true;
    }

  private:
    int serial_;
    int id_;
};

// Return (or the keypad's Enter) on the current row acts as a click on it.
class RowKeyFilter : public QObject {
  public:
    RowKeyFilter(QTreeView* view, int serial, int id) : QObject(view), serial_(serial), id_(id) {}

    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) ||
            (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* view = qobject_cast<QTreeView*>(object);
        Form* form = formBySerial(serial_);
        Control* control = findControl(form, id_);
        const QModelIndex current = view ? view->currentIndex() : QModelIndex();
        if (!control || !current.isValid())
            return true;
        control->clickedRow = modelOf(control)->storedOf(current.row());
        deliver(form, id_, EZ_ItemClick, current.row());
        return true;
    }

  private:
    int serial_;
    int id_;
};

// The columns keep the widths of their format while the list is narrower
// than they are, and share any extra width in proportion when it is wider. A
// column the user drags keeps its new share.
class ColumnFitter : public QObject {
  public:
    ColumnFitter(QTreeView* view, std::vector<int> widths)
        : QObject(view), view_(view), viewport_(view->viewport()), base_(std::move(widths)) {
        QObject::connect(view->header(), &QHeaderView::sectionResized, this,
                         [this](int column, int, int size) { userResized(column, size); });
    }

    // The viewport is compared as it was installed: while the view is being
    // destroyed its own members may no longer be called.
    bool eventFilter(QObject* object, QEvent* event) override {
        if (event->type() == QEvent::Resize && object == viewport_)
            fit();
        return false;
    }

    void fit() {
        const int room = view_->viewport()->width();
        long total = 0;
        for (int width : base_)
            total += width;
        if (total <= 0 || room <= 0)
            return;
        scale_ = std::max(1.0, double(room) / double(total));
        fitting_ = true;
        int used = 0;
        for (size_t c = 0; c < base_.size(); ++c) {
            // The last column takes the rounding, so the columns end at the edge.
            const bool last = c + 1 == base_.size() && scale_ > 1.0;
            const int width = last ? std::max(base_[c], room - used) : int(base_[c] * scale_);
            view_->header()->resizeSection(int(c), width);
            used += width;
        }
        fitting_ = false;
    }

  private:
    void userResized(int column, int size) {
        if (fitting_ || column < 0 || column >= int(base_.size()))
            return;
        base_[size_t(column)] = std::max(1, int(size / scale_));
    }

    QTreeView* view_;
    const QObject* viewport_;
    std::vector<int> base_;
    double scale_ = 1.0;
    bool fitting_ = false;
};

void configureView(QTreeView* view) {
    view->setRootIsDecorated(false);
    view->setUniformRowHeights(true);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setSortingEnabled(false);
    view->header()->setSectionsClickable(true);
    view->header()->setSectionsMovable(false);
    view->header()->setStretchLastSection(false);
    view->header()->setSortIndicatorShown(false);  // shown from the first sort on
    view->setTextElideMode(Qt::ElideRight);
    view->setWordWrap(false);
}

void connectEvents(QTreeView* view, int serial, int id) {
    QObject::connect(view, &QTreeView::clicked, view, [serial, id](const QModelIndex& index) {
        Form* form = formBySerial(serial);
        Control* control = findControl(form, id);
        if (!control || !index.isValid())
            return;
        control->clickedRow = modelOf(control)->storedOf(index.row());
        deliver(form, id, EZ_ItemClick, index.row());
    });
    QObject::connect(view, &QTreeView::doubleClicked, view, [serial, id](const QModelIndex& index) {
        if (index.isValid())
            deliver(serial, id, EZ_DClick, index.row());
    });
    QObject::connect(view->header(), &QHeaderView::sectionClicked, view,
                     [serial, id](int column) { deliver(serial, id, EZ_Change, column); });
}

}  // namespace

QTreeView* listView(Control* control) {
    ListModel* model = modelOf(control);
    if (!model)
        return nullptr;
    model->flush();
    return viewOf(control);
}

QModelIndex listIndex(Control* control, int row) {
    QTreeView* view = listView(control);
    if (!view || row < 0 || row >= view->model()->rowCount())
        return {};
    return view->model()->index(row, 0);
}

void listClear(Control& control) {
    if (ListModel* model = modelOf(&control))
        model->clear();
    control.clickedRow = -1;
}

void listRightClick(Form* form, Control& control, int row) {
    const QModelIndex index = listIndex(&control, row);
    if (!index.isValid())
        return;
    viewOf(&control)->selectionModel()->setCurrentIndex(
        index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    control.clickedRow = modelOf(&control)->storedOf(row);
    deliver(form, control.id, EZ_Notify, EZ_NotifyRightClick);
}

}  // namespace ez

using namespace ez;

void EZ_LISTVIEW(int id, double col, double row, double w, double h, const std::string& columns,
                 const std::string& props) {
    (void)props;
    auto* view = new QTreeView;
    configureView(view);
    const std::vector<ColumnSpec> specs = parseColumns(qs(columns));
    view->setModel(new ListModel(specs, view));
    Control* c = addControl(id, Kind::ListView, "LISTVIEW", view, QRectF(col, row, w, h));
    if (!c)
        return;
    std::vector<int> widths;
    for (size_t i = 0; i < specs.size(); ++i) {
        widths.push_back(toPixels(specs[i].width, Qt::Horizontal));
        view->header()->resizeSection(int(i), widths.back());
        c->columnAlign.push_back(specs[i].align | Qt::AlignVCenter);
    }
    view->viewport()->installEventFilter(new ColumnFitter(view, widths));
    const State& st = state();
    applyColors(view, st.foreground, st.background, false);
    const int serial = st.designing->serial;
    connectEvents(view, serial, id);
    view->viewport()->installEventFilter(new RowMenuFilter(view, serial, id));
    view->installEventFilter(new RowKeyFilter(view, serial, id));
}

int EZ_LVADDROW(const std::string& form, int id, const std::vector<std::string>& cells,
                long long hidden) {
    ListModel* model = modelOf(form, id);
    return model ? model->append(cells, hidden) : -1;
}

int EZ_LVROWCOUNT(const std::string& form, int id) {
    ListModel* model = modelOf(form, id);
    return model ? model->rows() : 0;
}

int EZ_LVCOLCOUNT(const std::string& form, int id) {
    ListModel* model = modelOf(form, id);
    return model ? model->columnCount() : 0;
}

std::string EZ_LVGETCELL(const std::string& form, int id, int row, int col) {
    ListModel* model = modelOf(form, id);
    return model ? model->cell(row, col) : std::string();
}

long long EZ_LVGETHIDDEN(const std::string& form, int id, int row) {
    ListModel* model = modelOf(form, id);
    return model ? model->hidden(row) : 0;
}

void EZ_LVSELECT(const std::string& form, int id, int row, bool selected) {
    Control* c = findControl(form, id);
    const QModelIndex index = listIndex(c, row);
    if (!index.isValid())
        return;
    QItemSelectionModel* selection = viewOf(c)->selectionModel();
    if (selected)
        selection->setCurrentIndex(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
    else
        selection->select(index, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
}

int EZ_LVFINDHIDDEN(const std::string& form, int id, long long hidden) {
    ListModel* model = modelOf(form, id);
    return model ? model->find(hidden) : -1;
}

int EZ_LVNEXTSELECTED(const std::string& form, int id, int after) {
    QTreeView* view = listView(findControl(form, id));
    if (!view)
        return -1;
    const int first = std::max(0, after + 1);
    int next = -1;
    for (const QItemSelectionRange& range : view->selectionModel()->selection()) {
        const int candidate = std::max(first, range.top());
        if (candidate <= range.bottom() && (next < 0 || candidate < next))
            next = candidate;
    }
    return next;
}

void EZ_LVSORT(const std::string& form, int id, int col, int dir) {
    ListModel* model = modelOf(form, id);
    if (!model || col < 0 || col >= model->columnCount())
        return;
    model->sortByColumn(col, dir == 1);
    returnSortMemory(model->rows());
    QHeaderView* header = viewOf(findControl(form, id))->header();
    header->setSortIndicatorShown(true);
    header->setSortIndicator(col, dir == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void EZ_LVENSUREVISIBLE(const std::string& form, int id, int row) {
    Control* c = findControl(form, id);
    const QModelIndex index = listIndex(c, row);
    if (index.isValid())
        viewOf(c)->scrollTo(index);
}

int EZ_LVCLICKEDROW(const std::string& form, int id) {
    Control* c = findControl(form, id);
    ListModel* model = c && c->kind == Kind::ListView ? modelOf(c) : nullptr;
    return model && c->clickedRow >= 0 ? model->shownOf(c->clickedRow) : -1;
}

void EZ_LVSETROWLOOK(const std::string& form, int id, int row, long rgb, const std::string& tip) {
    if (ListModel* model = modelOf(form, id))
        model->setLook(row, rgb < 0 ? QColor() : QColor(QRgb(rgb & 0xFFFFFF)), qs(tip));
}

long EZ_LVGETROWCOLOR(const std::string& form, int id, int row) {
    ListModel* model = modelOf(form, id);
    const QColor colour = model ? model->rowColour(row) : QColor();
    return colour.isValid() ? long(colour.rgb() & 0xFFFFFF) : -1;
}

std::string EZ_LVGETCELLTIP(const std::string& form, int id, int row, int col) {
    ListModel* model = modelOf(form, id);
    if (!model || row < 0 || row >= model->rows() || col < 0 || col >= model->columnCount())
        return {};
    return ss(model->tooltip(row, col));
}

struct EzListFill::Impl {
    std::string form;
    int id = 0;
    EzListSource source;
    int column = -1;
    bool descending = false;
    std::vector<long long> hidden;
    SortKeys keys;
};

EzListFill::EzListFill(const std::string& form, int id, EzListSource source, int sortColumn,
                       int sortDir)
    : impl_(std::make_unique<Impl>()) {
    impl_->form = form;
    impl_->id = id;
    impl_->source = std::move(source);
    impl_->column = sortColumn;
    impl_->descending = sortDir == 1;
}

EzListFill::~EzListFill() = default;

void EzListFill::add(long long hidden, std::string_view sortText) {
    impl_->keys.put(impl_->hidden.size(), sortText);
    impl_->hidden.push_back(hidden);
}

int EzListFill::finish() {
    const int count = int(impl_->hidden.size());
    Control* control = findControl(impl_->form, impl_->id);
    ListModel* model = modelOf(control);
    if (!model)
        return count;
    control->clickedRow = -1;
    model->setRows(std::move(impl_->hidden), std::move(impl_->source), impl_->keys, impl_->column,
                   impl_->descending);
    impl_->keys = SortKeys();
    returnSortMemory(count);
    return count;
}

int EZ_LVROWSREAD(const std::string& form, int id) {
    ListModel* model = modelOf(form, id);
    return model ? model->rowsRead() : 0;
}

void EZ_LVREREAD(const std::string& form, int id) {
    if (ListModel* model = modelOf(form, id))
        model->forgetReadRows();
}
