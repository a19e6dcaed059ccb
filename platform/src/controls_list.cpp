// The list control in report form: columns with titles, rows whose texts its parent gives
// on demand through notifications.
#include <QAbstractTableModel>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMouseEvent>
#include <QTableView>

#include "controls_internal.h"

namespace platform {
namespace {

// Shows a table whose cells store no text: the model keeps a row count and the column
// descriptions, and asks the parent window for a cell's text by a notification when Qt or a caller
// wants it. Clicks and label edits travel the same way, from the table through notify to the
// parent. The exported functions find the table and model behind a window, check their arguments
// and then change the model, which tells the view. listViewCreate has to tie window, model and
// widget together before the others can work.
constexpr int cellTextCapacity = 260;

struct Column {
    QString title;
    int alignment;
    // The width last asked for by a caller, never negative. Dragging a header changes the view's
    // width and not this one, so listViewGetColumn reads the view instead.
    int width;
};

// A value other than right or centre falls back to left, and the text is centred vertically in
// each case.
Qt::Alignment qtAlignment(int alignment) {
    const Qt::Alignment horizontal = alignment == alignRight    ? Qt::AlignRight
                                     : alignment == alignCentre ? Qt::AlignHCenter
                                                                : Qt::AlignLeft;
    return horizontal | Qt::AlignVCenter;
}

// Returns the parent's answer, or 0 when the list or its parent is no longer live, so 0 can mean
// "no objection" as well as "nobody to ask". The record usually sits on the caller's stack, so the
// parent must not keep the pointer after it has answered.
PlatformWord notify(PlatformWindow* list, void* record) {
    if (!isLive(list) || !isLive(list->parent)) return 0;
    HandlerScope scope;
    return messageSend(list->parent, messageNotify, list->id,
                       reinterpret_cast<PlatformWord>(record));
}

// The parent can answer in two ways: write into the buffer offered, or point info.item.text at a
// zero-terminated string of its own, which is read as soon as notify returns and is not cut to the
// buffer's size. A parent that does nothing leaves the zeroed buffer, which gives an empty text.
QString askText(PlatformWindow* list, int row, int column) {
    char16_t buffer[cellTextCapacity] = {0};
    PlatformListDisplayInfo info{};
    info.header = PlatformNotifyHeader{list, list->id, notifyListGetDisplayInfo};
    info.item.mask = listItemText;
    info.item.row = row;
    info.item.column = column;
    info.item.text = buffer;
    info.item.textCapacity = cellTextCapacity;
    notify(list, &info);
    if (info.item.text == nullptr) return QString();
    if (info.item.text == buffer) {
        // With all 260 units written and no terminator, fromUtf16 would read past the array. This
        // leaves at most 259 units of text.
        buffer[cellTextCapacity - 1] = 0; // a parent that filled the buffer to its end
        return QString::fromUtf16(buffer);
    }
    return QString::fromUtf16(info.item.text);
}

// Nothing is cached here: when the view paints a cell, data sends the parent a notification, so
// the parent's handler should answer quickly.
class ListModel : public QAbstractTableModel {
public:
    explicit ListModel(PlatformWindow* list) : list_(list) {}
    // A valid parent index is a cell, and cells have no children, so Qt expects 0 for it in a flat
    // table. The same holds for columnCount.
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : rows; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : static_cast<int>(columns.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid()) return {};
        // The whole text as a tooltip: a narrow column elides it.
        if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::ToolTipRole)
            return askText(list_, index.row(), index.column());
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                qtAlignment(columns[static_cast<std::size_t>(index.column())].alignment));
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        // The range check guards the vector accesses below; vertical headers get no data from
        // here.
        if (orientation != Qt::Horizontal || section < 0 || section >= columnCount({})) return {};
        if (role == Qt::DisplayRole) return columns[static_cast<std::size_t>(section)].title;
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(
                qtAlignment(columns[static_cast<std::size_t>(section)].alignment));
        return {};
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        if (!index.isValid()) return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
        // Qt opens no editor on an item without this flag. It is raised by beginEdit and lowered
        // again by setData.
        if (editable) f |= Qt::ItemIsEditable;
        return f;
    }
    // Qt calls this when the label editor commits. The text is not stored: the parent is told and
    // has to keep it, because dataChanged makes the view ask for the cell again and would
    // otherwise bring back the old text. The parent's answer is not looked at.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override {
        if (role != Qt::EditRole || !index.isValid()) return false;
        const std::u16string text = toU16(value.toString());
        std::u16string copy = text;
        PlatformListDisplayInfo info{};
        info.header = PlatformNotifyHeader{list_, list_->id, notifyListEndLabelEdit};
        info.item.mask = listItemText;
        info.item.row = index.row();
        info.item.column = index.column();
        info.item.text = copy.data();
        // The terminator counts, so a label of 3 units is passed with a capacity of 4.
        info.item.textCapacity = static_cast<int>(copy.size() + 1);
        // Lowered before the parent is told, so that a handler which starts another edit from
        // inside the notification keeps the flag it has just raised.
        editable = false;
        notify(list_, &info);
        emit dataChanged(index, index);
        return true;
    }
    void reset() {
        beginResetModel();
        endResetModel();
    }
    // Accepts 0 to rows, which the caller has ensured. The count must change between Qt's begin
    // and end calls, since the view and the selection adjust their row numbers from them.
    void insertRowAt(int row) {
        beginInsertRows({}, row, row);
        ++rows;
        endInsertRows();
    }
    void removeRowAt(int row) {
        beginRemoveRows({}, row, row);
        --rows;
        endRemoveRows();
    }
    // The view gives the new section its default width; the caller applies column.width
    // afterwards.
    void insertColumnAt(int index, const Column& column) {
        beginInsertColumns({}, index, index);
        columns.insert(columns.begin() + index, column);
        endInsertColumns();
    }
    void removeColumnAt(int index) {
        beginRemoveColumns({}, index, index);
        columns.erase(columns.begin() + index);
        endRemoveColumns();
    }

    // Just a count. The parent owns the contents and must shift its own numbering in step with
    // inserted and deleted rows.
    int rows = 0;
    std::vector<Column> columns;
    bool editable = false;

private:
    PlatformWindow* list_;
};

class ListTable : public QTableView {
public:
    using QTableView::QTableView;
    // Reports a click to the parent without changing the selection. A point that hits no cell is
    // sent with row and column -1.
    void clickAt(const QPoint& viewportPoint, int code = notifyListClick) {
        PlatformWindow* w = windowOfWidget(this);
        if (w == nullptr) return;
        const QModelIndex index = indexAt(viewportPoint);
        // The viewport begins below the header, while the parent gets coordinates of the whole
        // table. With a header 24 pixels high and no frame, viewport y 10 is reported as 34.
        const QPoint local = viewport()->mapTo(this, viewportPoint);
        PlatformListActivate activate{};
        activate.header = PlatformNotifyHeader{w, w->id, code};
        activate.row = index.isValid() ? index.row() : -1;
        activate.column = index.isValid() ? index.column() : -1;
        activate.point = PlatformPoint{local.x(), local.y()};
        notify(w, &activate);
    }
    // Edits the label in column 0. The parent is asked first, and an answer other than 0 forbids
    // the edit; the request carries just the row.
    bool beginEdit(int row) {
        PlatformWindow* w = windowOfWidget(this);
        auto* m = static_cast<ListModel*>(model());
        if (w == nullptr || row < 0 || row >= m->rows || m->columns.empty()) return false;
        PlatformListDisplayInfo info{};
        info.header = PlatformNotifyHeader{w, w->id, notifyListBeginLabelEdit};
        info.item.row = row;
        if (notify(w, &info) != 0) return false;
        // Must come before edit, which checks the item's flags.
        m->editable = true;
        edit(m->index(row, 0));
        return true;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* e) override {
        // The base class goes first, so that the view has finished its own handling of the release
        // when the parent hears of the click.
        QTableView::mouseReleaseEvent(e);
        if (e->button() == Qt::LeftButton) clickAt(e->position().toPoint());
        else if (e->button() == Qt::RightButton)
            clickAt(e->position().toPoint(), notifyListRightClick);
    }
    // A double click on a cell of whatever column edits the row's label. The base class is not
    // called, so Qt's own double-click handling does not run.
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        const QModelIndex index = indexAt(e->position().toPoint());
        if (index.isValid()) beginEdit(index.row());
    }
};

// Plain pointers without ownership: the model is a child of the view and is destroyed with it.
struct ListData : ControlData {
    ListModel* model = nullptr;
    ListTable* view = nullptr;
};

// The cast of w->control is valid just because kind and class name are checked first;
// listViewCreate sets the name and the data together.
ListData* listOf(PlatformWindow* w) {
    if (!isLive(w) || w->kind != WindowKind::control || w->className != u"listview") return nullptr;
    return static_cast<ListData*>(w->control);
}

} // namespace
} // namespace platform

using namespace platform;

PLATFORM_API PlatformWindow* listViewCreate(PlatformWindow* parent, int id,
                                            const PlatformRect* rect, unsigned flags) {
    if (!ensureUp() || !onUiThread() || !isLive(parent)) return nullptr;
    PlatformWindow* w =
        makeWindow(WindowKind::control, parent, id, windowStyleChild | windowStyleVisible);
    if (w == nullptr) return nullptr;
    w->className = u"listview";
    auto* data = new ListData;
    w->control = data;
    data->view = new ListTable(parentWidgetFor(parent));
    data->model = new ListModel(w);
    data->model->setParent(data->view);
    data->view->setModel(data->model);
    data->view->verticalHeader()->hide();
    data->view->setShowGrid(false);
    data->view->setSelectionBehavior(QAbstractItemView::SelectRows);
    data->view->setSelectionMode((flags & listSingleSelection)
                                     ? QAbstractItemView::SingleSelection
                                     : QAbstractItemView::ExtendedSelection);
    // Stops Qt from opening editors on clicks or keys, so an edit starts through beginEdit, where
    // the parent can refuse. The explicit edit call there is not bound by these triggers.
    data->view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    data->view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    data->view->setVerticalScrollBarPolicy((flags & listVerticalScroll) ? Qt::ScrollBarAsNeeded
                                                                        : Qt::ScrollBarAlwaysOff);
    data->view->setFrameShape((flags & listBorder) ? QFrame::Box : QFrame::NoFrame);
    data->view->horizontalHeader()->setStretchLastSection(false);
    w->frame = data->view;
    w->client = data->view;
    // clickAt and beginEdit find their window through this binding and do nothing without it.
    bindWidget(data->view, w);
    if (rect != nullptr) data->view->setGeometry(toQRect(*rect));
    data->view->show();
    w->reportedSize = data->view->size();
    return w;
}

PLATFORM_API int listViewInsertColumn(PlatformWindow* list, int index, const char16_t* title,
                                      int alignment, int width) {
    ListData* d = listOf(list);
    if (d == nullptr || index < 0) return -1;
    // An index past the end appends: with 3 columns, index 10 becomes 3. The position really used
    // is returned.
    const int at = std::min(index, static_cast<int>(d->model->columns.size()));
    d->model->insertColumnAt(at, Column{toQString(title), alignment, std::max(0, width)});
    // Has to follow the insertion, since the section does not exist before it.
    d->view->setColumnWidth(at, std::max(0, width));
    return at;
}

PLATFORM_API int listViewSetColumnWidth(PlatformWindow* list, int index, int width) {
    ListData* d = listOf(list);
    if (d == nullptr || index < 0 || index >= static_cast<int>(d->model->columns.size())) return 0;
    d->model->columns[static_cast<std::size_t>(index)].width = std::max(0, width);
    d->view->setColumnWidth(index, std::max(0, width));
    return 1;
}

PLATFORM_API int listViewDeleteColumn(PlatformWindow* list, int index) {
    ListData* d = listOf(list);
    if (d == nullptr || index < 0 || index >= static_cast<int>(d->model->columns.size())) return 0;
    d->model->removeColumnAt(index);
    return 1;
}

PLATFORM_API int listViewGetColumnCount(PlatformWindow* list) {
    ListData* d = listOf(list);
    return d != nullptr ? static_cast<int>(d->model->columns.size()) : -1;
}

PLATFORM_API int listViewGetColumn(PlatformWindow* list, int index, char16_t* title, int capacity,
                                   int* alignment, int* width) {
    ListData* d = listOf(list);
    if (d == nullptr || index < 0 || index >= static_cast<int>(d->model->columns.size())) return -1;
    const Column& c = d->model->columns[static_cast<std::size_t>(index)];
    if (alignment != nullptr) *alignment = c.alignment;
    // Read from the view, so a width the user has dragged is reported.
    if (width != nullptr) *width = d->view->columnWidth(index);
    // The result is the full title length, even when less was copied: a title of 10 units with
    // capacity 5 copies 4 and a terminator and returns 10.
    return copyOut(c.title, title, capacity);
}

// Adds an empty place and asks for no text yet; an index past the end appends, as for columns.
PLATFORM_API int listViewInsertRow(PlatformWindow* list, int index) {
    ListData* d = listOf(list);
    if (d == nullptr || index < 0) return -1;
    const int at = std::min(index, d->model->rows);
    d->model->insertRowAt(at);
    return at;
}

PLATFORM_API int listViewDeleteRow(PlatformWindow* list, int row) {
    ListData* d = listOf(list);
    if (d == nullptr || row < 0 || row >= d->model->rows) return 0;
    d->model->removeRowAt(row);
    return 1;
}

// The columns stay; the reset makes the view drop its selection and current cell along with the
// rows.
PLATFORM_API int listViewDeleteAllRows(PlatformWindow* list) {
    ListData* d = listOf(list);
    if (d == nullptr) return 0;
    d->model->rows = 0;
    d->model->reset();
    return 1;
}

PLATFORM_API int listViewGetRowCount(PlatformWindow* list) {
    ListData* d = listOf(list);
    return d != nullptr ? d->model->rows : -1;
}

PLATFORM_API int listViewGetCellText(PlatformWindow* list, int row, int column, char16_t* buffer,
                                     int capacity) {
    ListData* d = listOf(list);
    if (d == nullptr || row < 0 || row >= d->model->rows || column < 0 ||
        column >= static_cast<int>(d->model->columns.size()))
        return -1;
    // Asks the parent afresh. The full length is returned, so a caller can tell that its buffer
    // was too small.
    return copyOut(askText(list, row, column), buffer, capacity);
}

// Gives the row's rectangle in the table's own coordinates, the same as a click's point, with
// right and bottom exclusive. A row scrolled out of view yields a rectangle outside the visible
// part.
PLATFORM_API int listViewGetRowRect(PlatformWindow* list, int row, PlatformRect* rect) {
    ListData* d = listOf(list);
    if (d == nullptr || rect == nullptr || row < 0 || row >= d->model->rows ||
        d->model->columns.empty())
        return 0;
    // Joining the first and last cells spans the columns between them: widths of 100 and 50 give
    // 150.
    QRect r = d->view->visualRect(d->model->index(row, 0));
    const int last = static_cast<int>(d->model->columns.size()) - 1;
    r = r.united(d->view->visualRect(d->model->index(row, last)));
    r.moveTopLeft(d->view->viewport()->mapTo(d->view, r.topLeft()));
    *rect = fromQRect(r);
    return 1;
}

// Changes just the states named in mask; the bits in state say whether each of those is set or
// cleared.
PLATFORM_API int listViewSetRowState(PlatformWindow* list, int row, unsigned state, unsigned mask) {
    ListData* d = listOf(list);
    if (d == nullptr || row < 0 || row >= d->model->rows) return 0;
    QItemSelectionModel* selection = d->view->selectionModel();
    const QModelIndex index = d->model->index(row, 0);
    if (mask & listStateSelected)
        selection->select(index, ((state & listStateSelected) ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::Deselect) |
                                     QItemSelectionModel::Rows);
    if (mask & listStateFocused) {
        // NoUpdate moves the focus without touching the selection. Clearing the focus has an
        // effect just when this row holds it, so another row's focus survives.
        if (state & listStateFocused)
            selection->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
        else if (selection->currentIndex().row() == row)
            selection->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
    }
    return 1;
}

// A result of 0 stands for a row with neither state as well as for a bad list or row.
PLATFORM_API unsigned listViewGetRowState(PlatformWindow* list, int row) {
    ListData* d = listOf(list);
    if (d == nullptr || row < 0 || row >= d->model->rows) return 0;
    QItemSelectionModel* selection = d->view->selectionModel();
    unsigned state = 0;
    if (selection->isRowSelected(row, {})) state |= listStateSelected;
    if (selection->currentIndex().isValid() && selection->currentIndex().row() == row)
        state |= listStateFocused;
    return state;
}

PLATFORM_API int listViewSetColours(PlatformWindow* list, PlatformColour background,
                                    PlatformColour textBackground, PlatformColour text) {
    ListData* d = listOf(list);
    if (d == nullptr) return 0;
    // Starts from the current palette, so that the roles not set below keep their colours.
    QPalette palette = d->view->palette();
    palette.setColor(QPalette::Base, toQColor(background));
    palette.setColor(QPalette::AlternateBase, toQColor(textBackground));
    palette.setColor(QPalette::Window, toQColor(background));
    palette.setColor(QPalette::Text, toQColor(text));
    d->view->setPalette(palette);
    return 1;
}

// Sends the parent the notification of a left click, without a mouse event and without selecting.
// A row out of range stands for a click on the blank area.
PLATFORM_API int listViewClickRow(PlatformWindow* list, int row) {
    ListData* d = listOf(list);
    if (d == nullptr || !onUiThread()) return 0;
    QPoint point;
    if (row >= 0 && row < d->model->rows && !d->model->columns.empty()) {
        point = d->view->visualRect(d->model->index(row, 0)).center();
    } else {
        // A point just under the last row hits no cell: if that row's bottom is at 89, y becomes
        // 91. An empty list uses y 2.
        const int below =
            d->model->rows > 0
                ? d->view->visualRect(d->model->index(d->model->rows - 1, 0)).bottom() + 2
                : 2;
        point = QPoint(2, below);
    }
    d->view->clickAt(point);
    return 1;
}

PLATFORM_API int listViewEditLabel(PlatformWindow* list, int row) {
    ListData* d = listOf(list);
    if (d == nullptr || !onUiThread()) return 0;
    return d->view->beginEdit(row) ? 1 : 0;
}
