/*
 * Wraps a read-only table view over a data set model and keeps the two in step: moving the data
 * set's cursor moves the view's current row, and moving the view's row moves the cursor, with
 * m_syncing stopping the echo. Columns are built from the data set's visible fields. Their widths
 * live in m_widths and m_widthFixed, which the fitting code, layouts, user drags and
 * SetColumnWidth all write; m_settingWidths tells the grid's own resizes from the user's. A footer
 * strip paints cached per-field sums under their columns, and the cache is cleared whenever the
 * model resets or its data changes. Context-menu commands sort, pick columns, save the layout
 * under Tag and export to Excel or HTML.
 */
#include "ZqGridcx.h"

#include "BatchUpdateFrm.h"
#include "DataExporterFrm.h"
#include "DataSetModel.h"
#include "FileOpener.h"
#include "GridTypes.h"
#include "SortFrm.h"
#include "ZqPopupMenu.h"
#include "data/Column.h"
#include "data/DataSet.h"
#include "data/Errors.h"
#include "data/ExportWriters.h"
#include "data/LayoutStore.h"
#include "data/Prompter.h"
#include "data/SafeFiles.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "xVisibleFrm.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMainWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

// The strip below the grid that shows the footer sums under their columns.
class TGridFooter : public QWidget
{
public:
    // The strip is one text line tall plus padding, and stays hidden until AddFooterSum shows it.
    explicit TGridFooter(TzqGridcx *grid)
        : QWidget(grid)
        , m_grid(grid)
    {
        setFixedHeight(fontMetrics().height() + 8);
        hide();
    }

protected:
    // Each sum is placed by its column's position in the header's viewport, so it follows
    // horizontal scrolling and moved sections. Hidden columns and columns without a sum are
    // skipped, and the text is right-aligned inside the section.
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        p.setPen(palette().mid().color());
        p.drawLine(0, 0, width(), 0);
        p.setPen(palette().windowText().color());
        QHeaderView *h = m_grid->View->horizontalHeader();
        // The row-number header sits left of the cells' viewport, so column positions shift right
        // by its width only while it is shown.
        const int offset = m_grid->View->verticalHeader()->isVisible() ? m_grid->View->verticalHeader()->width() : 0;
        for (int c = 0; c < m_grid->ColumnCount(); ++c) {
            if (h->isSectionHidden(c))
                continue;
            const QString text = m_grid->FooterText(c);
            if (text.isEmpty())
                continue;
            // For example, a 30 px row header, a 1 px frame and a section at viewport position 100
            // with size 80 give a rect from x 131 that is 76 px wide, which keeps the text clear
            // of the section's right edge.
            const QRect r(offset + h->sectionViewportPosition(c) + m_grid->View->frameWidth(), 0, h->sectionSize(c) - 4,
                          height());
            p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, text);
        }
    }

private:
    TzqGridcx *m_grid;
};

// Builds the view, the model and the footer in a zero-margin layout, then wires the colour hooks,
// the menu and the signals. The selection model only exists after setModel, so the currentChanged
// connection has to come after it.
TzqGridcx::TzqGridcx(QWidget *parent)
    : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    View = new QTableView(this);
    View->setObjectName(u"View"_s);
    Model = new TDataSetModel(this);
    View->setModel(Model);
    // Whole rows, one at a time, with no in-place editing triggered by the view.
    View->setSelectionBehavior(QAbstractItemView::SelectRows);
    View->setSelectionMode(QAbstractItemView::SingleSelection);
    View->setEditTriggers(QAbstractItemView::NoEditTriggers);
    View->setWordWrap(false);
    View->setTextElideMode(Qt::ElideRight);
    View->setContextMenuPolicy(Qt::CustomContextMenu);
    View->horizontalHeader()->setSectionsMovable(true);
    View->horizontalHeader()->setSectionsClickable(true);
    View->horizontalHeader()->setHighlightSections(false);
    View->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    QHeaderView *vh = View->verticalHeader();
    // Every row gets the same fixed height, one text line plus padding, and the row-number header
    // is at least 30 px wide.
    vh->setSectionResizeMode(QHeaderView::Fixed);
    vh->setDefaultSectionSize(View->fontMetrics().height() + 8);
    vh->setMinimumWidth(30);
    vh->setDefaultAlignment(Qt::AlignCenter);
    layout->addWidget(View, 1);
    m_footer = new TGridFooter(this);
    layout->addWidget(m_footer);

    // The hooks call the virtual colour methods, so a subclass recolours cells without touching
    // the model. They capture this, which is why the destructor clears them.
    Model->Background = [this](int row, int field) { return CellBackground(row, field); };
    Model->Foreground = [this](int row, int field) { return CellForeground(row, field); };

    // the indicator's title
    if (auto *corner = View->findChild<QAbstractButton *>())
        corner->installEventFilter(this);

    PopupMenuZq = new TzqPopupMenu(this);
    // Makes a named action and routes its trigger through ConnectCommand to a member slot of the
    // grid.
    const auto action = [this](const QString &name, const QString &text, auto slot) {
        auto *a = new QAction(text, this);
        a->setObjectName(name);
        ConnectCommand(a, &QAction::triggered, this, slot);
        return a;
    };
    ActionExport = action(u"ActionExport"_s, u"导出"_s, &TzqGridcx::ExportClick);
    ActionExport2Excel = action(u"ActionExport2Excel"_s, u"导出到Excel文档"_s, &TzqGridcx::SaveToExcelClick);
    ActionExport2Html = action(u"ActionExport2Html"_s, u"导出到Html网页文件"_s, &TzqGridcx::SaveToHtmlClick);
    ActionColVisible = action(u"ActionColVisible"_s, u"列选择"_s, &TzqGridcx::PickColumnsClick);
    ActionTableStyleSave = action(u"ActionTableStyleSave"_s, u"保存表格样式"_s, &TzqGridcx::SaveLayoutClick);
    ActionSort = action(u"ActionSort"_s, u"排序"_s, &TzqGridcx::SortClick);
    PopupMenuZq->Clear();
    PopupMenuZq->AddAction(ActionSort);
    PopupMenuZq->AddSeparator();
    PopupMenuZq->AddAction(ActionColVisible);
    PopupMenuZq->AddAction(ActionTableStyleSave);
    PopupMenuZq->AddSeparator();
    PopupMenuZq->AddAction(ActionExport2Excel);
    PopupMenuZq->AddAction(ActionExport2Html);
    // The position arrives in viewport coordinates and is mapped to the screen before the menu
    // pops up.
    connect(View, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenuZq->popup(View->viewport()->mapToGlobal(pos)); });

    connect(View, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex &index) {
        // A double click sends both the plain signal and the field under the clicked column; that
        // field can be null where the model has none for the column.
        emit dblClicked();
        emit cellDblClicked(Model->Field(index.column()));
    });
    connect(View, &QAbstractItemView::clicked, this,
            [this](const QModelIndex &index) { emit cellClicked(Model->Field(index.column())); });
    ConnectCommand(View->horizontalHeader(), &QHeaderView::sectionClicked, this, &TzqGridcx::TitleClicked);
    // Records each new width. A width of 0 comes from hiding a column and is ignored, so showing
    // the column again can restore the recorded width. Only resizes made outside the grid's own
    // code, when m_settingWidths is 0, mark a width as fixed.
    connect(View->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int column, int, int size) {
        if (size > 0 && column < int(m_widths.size())) {
            m_widths[std::size_t(column)] = size;
            // a width the user dragged stays
            if (m_settingWidths == 0)
                m_widthFixed[std::size_t(column)] = true;
        }
        m_footer->update();
    });
    // The footer repaints when sections move or the view scrolls, since its text positions depend
    // on both.
    connect(View->horizontalHeader(), &QHeaderView::sectionMoved, m_footer, qOverload<>(&QWidget::update));
    connect(View->horizontalScrollBar(), &QScrollBar::valueChanged, m_footer, qOverload<>(&QWidget::update));
    // After a reset, a title sort the model no longer holds loses its indicator. The view is then
    // put back on the data set's cursor and the sums are recounted. A visible grid refits, and
    // after the first fit that can only widen columns.
    connect(Model, &QAbstractItemModel::modelReset, this, [this] {
        if (!Model->RowsSorted() && m_sortColumn >= 0) {
            // the title order ended (new columns or data set)
            m_sortColumn = -1;
            View->horizontalHeader()->setSortIndicatorShown(false);
        }
        syncViewFromCursor();
        refreshFooter();
        if (isVisible())
            FitColumnWidths();
    });
    // Any changed cell may alter a sum, so the whole sum cache is dropped.
    connect(Model, &QAbstractItemModel::dataChanged, this, [this] { refreshFooter(); });
    connect(Model, &TDataSetModel::valueEdited, this, [this] {
        emit editChanged();
        emit editValueChanged();
    });
    connect(View->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Only a row change is pushed to the data set's cursor; moving between columns in
                // the same row leaves the cursor alone.
                if (current.row() != previous.row())
                    syncCursorFromView();
                if (current.column() != previous.column())
                    emit focusedItemChanged(previous.column(), current.column());
            });
}

// The grid fills its parent, either through the parent's existing layout or through a new
// zero-margin one. The data set must be set before the layout is loaded, because the layout is
// applied to the columns SetDataSet builds. Tag keeps the key for SaveLayoutClick.
TzqGridcx::TzqGridcx(QWidget *parent, int layoutKey, TDataSet *dataSet)
    : TzqGridcx(parent)
{
    if (parent && parent->layout())
        parent->layout()->addWidget(this);
    else if (parent) {
        auto *l = new QVBoxLayout(parent);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(this);
    }
    SetDataSet(dataSet);
    Tag = layoutKey;
    LoadLayout(layoutKey);
}

TzqGridcx::~TzqGridcx()
{
    // the view goes first, while the colour hooks still have a grid to ask
    Model->Background = {};
    Model->Foreground = {};
    Model->TitleSuffix = {};
    delete View;
    View = nullptr;
}

TDataSet *TzqGridcx::DataSet() const
{
    return Model->DataSet();
}

void TzqGridcx::SetDataSet(TDataSet *ds)
{
    // Cuts every connection from the old data set to this grid, so its cursor moves no longer
    // reach the view.
    if (TDataSet *old = Model->DataSet())
        disconnect(old, nullptr, this, nullptr);
    Model->SetDataSet(ds);
    if (ds)
        connect(ds, &TDataSet::cursorMoved, this, [this] { syncViewFromCursor(); });
    // A new data set always starts with all its visible fields shown as columns, in field order.
    BuildColumns(true);
}

namespace {

// The fields a grid makes columns of: the visible ones, in field order.
std::vector<int> columnFields(const TDataSet *ds)
{
    // With no data set the list is empty, which gives a grid with no columns.
    std::vector<int> fields;
    if (ds)
        for (int i = 0; i < ds->FieldCount(); ++i)
            if (ds->Field(i)->Visible())
                fields.push_back(i);
    return fields;
}

} // namespace

// Rebuilds the columns from scratch. It resets the visual order, the model's fields, the
// plain-text and unfocusable lists, the widths and the title sort. `visible` sets every new column
// shown or hidden; SetLayout passes whether unnamed columns stay visible.
void TzqGridcx::BuildColumns(bool visible)
{
    TDataSet *ds = DataSet();
    const std::vector<int> fields = columnFields(ds);
    QHeaderView *h = View->horizontalHeader();
    // a fresh set of columns starts in field order
    for (int v = 0; v < h->count(); ++v)
        if (h->logicalIndex(v) != v)
            h->moveSection(h->visualIndex(v), v);
    // Raised so the resizes below do not count as user drags and mark every column as fixed.
    ++m_settingWidths;
    Model->SetFields(fields);
    Model->PlainColumns.clear();
    m_unfocusable.clear();
    m_widths.assign(fields.size(), 75);
    // No column starts fixed, so the first fit may size any of them.
    m_widthFixed.assign(fields.size(), false);
    // Cleared so the next fit may narrow columns as well as widen them.
    m_widthsFitted = false;
    m_sortColumn = -1;
    h->setSortIndicatorShown(false);
    for (int c = 0; c < int(fields.size()); ++c) {
        const int w = ds->Field(fields[std::size_t(c)])->DisplayWidth();
        // A field's display width is used when positive; otherwise the column falls back to the
        // default width.
        m_widths[std::size_t(c)] = w > 0 ? w : 75;
        View->setColumnWidth(c, m_widths[std::size_t(c)]);
        View->setColumnHidden(c, !visible);
    }
    --m_settingWidths;
    refreshFooter();
    // A hidden grid is fitted later by showEvent, when its rows can be measured against a real
    // viewport.
    if (isVisible())
        FitColumnWidths();
}

void TzqGridcx::FitColumnWidths()
{
    // Fits every column, then marks the widths as fitted so that later fits only widen.
    fitColumns(0, ColumnCount());
    m_widthsFitted = true;
}

void TzqGridcx::fitColumns(int from, int to)
{
    const TDataSet *ds = DataSet();
    // No data set or no columns leaves nothing to measure.
    if (!ds || m_widths.empty())
        return;
    // the first screen: from the top row shown, as many rows as a screen
    // holds at most
    const int first = std::max(0, View->rowAt(0));
    // For example, a top row of 120 in 1000 rows measures rows 120 to 169, while a top row of 100
    // in 130 rows measures rows 100 to 129.
    const int last = std::min(Model->rowCount(), first + FittedRows);
    const QFontMetrics cellMetrics = View->fontMetrics();
    const QFontMetrics titleMetrics = View->horizontalHeader()->fontMetrics();
    const QStyle *style = View->style();
    // the room the cell's painter keeps on both sides of a text, and a little
    // so that a text that just fits is not cut off with an ellipsis
    const int cellMargin = 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, View) + 1) + 6;
    const int titleMargin = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, View) + 8;
    // A cell carrying a check state also needs room for the indicator beside its text.
    const int checkBox = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, View) + cellMargin;
    // These resizes are the grid's own, so they must not mark columns as fixed.
    ++m_settingWidths;
    for (int c = from; c < to; ++c) {
        // Fixed widths and hidden columns are left as they are.
        if (m_widthFixed[std::size_t(c)] || View->isColumnHidden(c))
            continue;
        // The title is the narrowest a column may be, so a column of empty cells keeps its title's
        // width.
        int width = titleMetrics.horizontalAdvance(Model->headerData(c, Qt::Horizontal).toString()) + titleMargin;
        // Measuring stops early once a column already reaches the cap.
        for (int r = first; r < last && width < MaxFittedWidth; ++r) {
            const QModelIndex cell = Model->index(r, c);
            const QString text = cell.data(Qt::DisplayRole).toString();
            int w = text.isEmpty() ? 0 : cellMetrics.horizontalAdvance(text) + cellMargin;
            if (cell.data(Qt::CheckStateRole).isValid())
                w += checkBox;
            width = std::max(width, w);
        }
        // For example, a title of 60 px and a widest cell of 420 px give 300. If the column was
        // fitted before at 320, the next line keeps 320.
        width = std::min(width, MaxFittedWidth);
        // later rows (a reload, a filter) widen a column, never narrow it
        if (m_widthsFitted)
            width = std::max(width, m_widths[std::size_t(c)]);
        m_widths[std::size_t(c)] = width;
        View->setColumnWidth(c, width);
    }
    --m_settingWidths;
    // The footer repaints because its positions follow the new widths.
    m_footer->update();
}

void TzqGridcx::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing refits the columns; after the first fit this can only widen them.
    FitColumnWidths();
}

int TzqGridcx::ColumnCount() const
{
    return Model->columnCount();
}

int TzqGridcx::ColumnOf(const TField *field) const
{
    // A null field gives -1; otherwise the field's index is mapped to its column, which can also
    // be -1.
    return field ? Model->ColumnOfField(field->Index()) : -1;
}

bool TzqGridcx::ColumnVisible(int column) const
{
    return !View->isColumnHidden(column);
}

// Showing a column that Qt holds at width 0 restores its recorded width. Only that one column is
// refitted, and only while the grid is shown.
void TzqGridcx::SetColumnVisible(int column, bool visible)
{
    ++m_settingWidths;
    View->setColumnHidden(column, !visible);
    if (visible && View->columnWidth(column) == 0)
        View->setColumnWidth(column, ColumnWidth(column));
    --m_settingWidths;
    if (visible && isVisible())
        fitColumns(column, column + 1);
    m_footer->update();
}

int TzqGridcx::ColumnWidth(int column) const
{
    // Answers the recorded width, not the view's, so a hidden column still reports its width;
    // out-of-range columns give 0.
    return column >= 0 && column < int(m_widths.size()) ? m_widths[std::size_t(column)] : 0;
}

// An explicit width marks the column as fixed, so later fitting leaves it alone. Out-of-range
// columns are ignored.
void TzqGridcx::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= int(m_widths.size()))
        return;
    m_widths[std::size_t(column)] = width;
    m_widthFixed[std::size_t(column)] = true;
    ++m_settingWidths;
    View->setColumnWidth(column, width);
    --m_settingWidths;
}

QList<int> TzqGridcx::ColumnsInViewOrder() const
{
    QList<int> out;
    const QHeaderView *h = View->horizontalHeader();
    // For example, after column 2 is dragged to the front of three columns, the list is [2, 0, 1].
    for (int v = 0; v < h->count(); ++v)
        out << h->logicalIndex(v);
    return out;
}

QString TzqGridcx::Layout() const
{
    QList<TLayoutStore::TLine> lines;
    // Columns without a field are left out, and each line holds the field's name, whether it is
    // shown and its recorded width.
    for (int c : ColumnsInViewOrder())
        if (const TField *f = Model->Field(c))
            lines.append({ f->FieldName(), ColumnVisible(c), ColumnWidth(c) });
    return TLayoutStore::Write(lines);
}

// TLayoutStore::Apply matches the text against the names of the current column fields. The columns
// are then rebuilt, each column the layout names gets its visibility and width, and finally the
// columns are moved into the layout's order.
void TzqGridcx::SetLayout(const QString &layout)
{
    QStringList names;
    for (int f : columnFields(DataSet()))
        names << DataSet()->Field(f)->FieldName();
    const TLayoutStore::TColumns applied = TLayoutStore::Apply(names, layout, LayoutHidesUnnamed());
    BuildColumns(applied.UnnamedVisible);
    for (int c = 0; c < ColumnCount(); ++c) {
        const TLayoutStore::TColumn &column = applied.Columns[c];
        if (!column.Named)
            continue;
        SetColumnVisible(c, column.Visible);
        // A negative width keeps the built or fitted width; a stored width becomes fixed through
        // SetColumnWidth.
        if (column.Width >= 0)
            SetColumnWidth(c, column.Width);
    }
    QHeaderView *h = View->horizontalHeader();
    // Visual position v gets logical column Order[v]. Positions before v already hold their
    // columns, so one move never undoes an earlier one. For example, Order [2, 0, 1] moves column
    // 2 to the front and then finds 0 and 1 already in place.
    for (int v = 0; v < int(applied.Order.size()); ++v)
        if (h->logicalIndex(v) != applied.Order[v])
            h->moveSection(h->visualIndex(applied.Order[v]), v);
}

bool TzqGridcx::LoadLayout(int key)
{
    QString text;
    // The text is applied whether or not the store had one for the key; the answer says only
    // whether it did.
    const bool found = TLayoutStore().Load(key, text);
    SetLayout(text);
    return found;
}

bool TzqGridcx::SaveLayout(int key)
{
    // Saves the current layout text under the given key.
    return TLayoutStore().Save(key, Layout());
}

int TzqGridcx::RowCount() const
{
    return Model->rowCount();
}

int TzqGridcx::SelectedCount() const
{
    // Counts only whole selected rows.
    return int(View->selectionModel()->selectedRows().size());
}

QList<int> TzqGridcx::SelectedRows() const
{
    QList<int> rows;
    // View rows are mapped to data set rows, which differ from them while a title sort is on.
    for (const QModelIndex &i : View->selectionModel()->selectedRows())
        rows << Model->DataSetRow(i.row());
    return rows;
}

TField *TzqGridcx::FocusedField() const
{
    const QModelIndex i = View->currentIndex();
    // Without a current cell there is no focused field.
    return i.isValid() ? Model->Field(i.column()) : nullptr;
}

QVariant TzqGridcx::CellBackground(int dataSetRow, int) const
{
    // Shading goes by the data set row, 0-based, so rows 0, 2, 4 and so on are shaded. After a
    // title sort the shading travels with its records, not with screen positions.
    if (dataSetRow % 2 == 0)
        return QColor(0xFF, 0xFB, 0xF0);
    return QVariant();
}

QVariant TzqGridcx::CellForeground(int, int) const
{
    return QVariant();
}

// Moves the data set's cursor to the view's current row. m_syncing stops the cursorMoved that
// SetRecNo raises from coming back through syncViewFromCursor.
void TzqGridcx::syncCursorFromView()
{
    TDataSet *ds = DataSet();
    const QModelIndex current = View->currentIndex();
    // With no open data set, or during a sync, the selection state is still reported but the
    // cursor is not touched.
    if (m_syncing || !ds || !ds->Active()) {
        emit selectChanged(current.isValid());
        return;
    }
    m_syncing = true;
    if (current.isValid()) {
        const int row = Model->DataSetRow(current.row());
        // RecNo is 1-based while rows are 0-based, so data set row 4 becomes RecNo 5. An unchanged
        // record is not set again.
        if (row >= 0 && ds->RecNo() != row + 1)
            ds->SetRecNo(row + 1);
    }
    // The model learns the current view row too, -1 when there is none.
    Model->SetCurrentRow(current.row());
    m_syncing = false;
    // the focused row is the selected one: the view selects whole rows, and
    // selects the row only after it has moved the focus
    emit selectChanged(current.isValid());
}

void TzqGridcx::syncViewFromCursor()
{
    TDataSet *ds = DataSet();
    if (m_syncing || !ds)
        return;
    m_syncing = true;
    // The cursor's record, 0-based, is mapped to its model row. A closed data set, or a record the
    // model does not show, gives -1.
    const int row = ds->Active() ? Model->ModelRow(ds->RecNo() - 1) : -1;
    if (row >= 0 && row < Model->rowCount()) {
        // The current column is kept, or column 0 when there was none.
        const int column = std::max(0, View->currentIndex().column());
        const QModelIndex index = Model->index(row, column);
        // The row is selected whole, replacing any earlier selection, and scrolled into view.
        View->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        View->scrollTo(index);
        Model->SetCurrentRow(row);
    } else {
        Model->SetCurrentRow(-1);
    }
    m_syncing = false;
    emit selectChanged(row >= 0);
}

// Ignored while there is no open data set.
void TzqGridcx::TitleClicked(int column)
{
    if (!DataSet() || !DataSet()->Active())
        return;
    // the view's own order, which no layout keeps: ascending, then descending
    m_sortDescending = column == m_sortColumn ? !m_sortDescending : false;
    m_sortColumn = column;
    Model->SortRows({ { column, m_sortDescending } });
    View->horizontalHeader()->setSortIndicatorShown(true);
    View->horizontalHeader()->setSortIndicator(column, m_sortDescending ? Qt::DescendingOrder : Qt::AscendingOrder);
}

void TzqGridcx::AddFooterSum(TField *field)
{
    if (!field)
        return;
    // The field's index is kept rather than its column, so the sum stays with its field when
    // columns move.
    m_footerFields.push_back(field->Index());
    m_footer->show();
    refreshFooter();
}

void TzqGridcx::ClearFooterSums()
{
    // The fields and the cached texts go together, and the strip is hidden.
    m_footerFields.clear();
    m_footerCache.clear();
    m_footer->hide();
}

QString TzqGridcx::FooterText(int column) const
{
    TDataSet *ds = DataSet();
    // The column is turned into its field index, -1 when out of range, and only fields listed for
    // sums get a text.
    const int field = column >= 0 && column < ColumnCount() ? Model->FieldIndex(column) : -1;
    if (!ds || !ds->Active() || std::find(m_footerFields.begin(), m_footerFields.end(), field) == m_footerFields.end())
        return QString();
    // the sums are kept until the rows change, not counted at every paint
    if (const auto it = m_footerCache.find(field); it != m_footerCache.end())
        return it->second;
    double sum = 0;
    // Sums every record the data set reports, with null values skipped.
    for (int r = 0; r < ds->RecordCount(); ++r) {
        const QVariant v = ds->CellValue(r, field);
        if (!v.isNull())
            sum += v.toDouble();
    }
    QString text;
    // Integer fields show a rounded whole number. Other fields show two decimals with trailing
    // zeros and the dot trimmed, so 12.50 becomes "12.5", 3.00 becomes "3" and 1234.567 becomes
    // "1234.57".
    if (ds->Field(field)->DataType() == TFieldType::Integer) {
        text = QString::number(qRound64(sum));
    } else {
        text = QString::number(sum, 'f', 2);
        // The dot check keeps a whole number such as "100" from losing its zeros.
        while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
            text.chop(1);
    }
    m_footerCache[field] = text;
    return text;
}

void TzqGridcx::refreshFooter()
{
    // Dropping the cache makes the next paint recount the sums; the repaint happens only when sums
    // exist.
    m_footerCache.clear();
    if (!m_footerFields.empty())
        m_footer->update();
}

void TzqGridcx::SetPlainTextColumn(TField *field, bool focusable)
{
    // A field without a column is ignored.
    const int column = ColumnOf(field);
    if (column < 0)
        return;
    // plain text: never edited in place; an unfocusable column is also
    // skipped by the keyboard
    if (std::find(Model->PlainColumns.begin(), Model->PlainColumns.end(), column) == Model->PlainColumns.end())
        Model->PlainColumns.push_back(column);
    if (!focusable)
        m_unfocusable.push_back(column);
}

void TzqGridcx::QuickFilter(const QString &text)
{
    TDataSet *ds = DataSet();
    if (!ds)
        return;
    // the filter belongs to the data set: typed before a query, it keeps the
    // rows of that query too
    const QList<int> fields = TLayoutStore::KeywordFields(*ds);
    if (text.isEmpty() || fields.isEmpty()) {
        ds->SetFilter({});
        ds->SetFiltered(false);
        return;
    }
    // The data set builds the filter from the fields and the text, and filtering is switched on.
    ds->SetFilter(ds->MakeContainsFilter(fields, text));
    ds->SetFiltered(true);
}

void TzqGridcx::PopupUnder(QWidget *control)
{
    // A null control is ignored.
    if (control)
        PopupMenuZq->PopupUnder(control);
}

// Tells the user why a command cannot run: no data set at all, or a data set that is not open.
bool TzqGridcx::CheckDataSet()
{
    if (!DataSet()) {
        ShowInfo(u"系统错误: 没有为TzqGridcx.DataSource指定DataSet对象,请与作者联系!"_s);
        return false;
    }
    if (!DataSet()->Active()) {
        ShowInfo(u"系统提示: 请先打开数据再操作!"_s);
        return false;
    }
    return true;
}

void TzqGridcx::SortClick()
{
    if (!CheckDataSet())
        return;
    // The dialog offers the data set's fields and starts from its current sort text; Cancel
    // changes nothing.
    TSortFrm dialog(this);
    dialog.LoadFields(DataSet(), true);
    dialog.SetSortString(DataSet()->SortText());
    if (ExecModal(&dialog) != QDialog::Accepted)
        return;
    // the sort command replaces the title order
    m_sortColumn = -1;
    View->horizontalHeader()->setSortIndicatorShown(false);
    // An empty sort list drops the view's title order before the data set takes the new sort text.
    Model->SortRows({});
    DataSet()->SetSortText(dialog.SortString());
}

void TzqGridcx::PickColumnsClick()
{
    // The rights check comes before anything is shown.
    GridRights::Check(GridRights::Columns);
    RColItems items;
    // The dialog lists the columns in view order with their labels and whether they are shown;
    // accepted choices are applied column by column.
    for (int c : ColumnsInViewOrder())
        items.append({ c, Model->Field(c)->DisplayLabel(), ColumnVisible(c) });
    TxVisibleFrm dialog(this);
    dialog.SetItems(items);
    if (ExecModal(&dialog) != QDialog::Accepted)
        return;
    for (const RColItem &item : dialog.Items())
        SetColumnVisible(item.Index, item.Visible);
}

void TzqGridcx::SaveLayoutClick()
{
    GridRights::Check(GridRights::SaveLayout);
    // The layout is saved under the grid's layout key, and a message follows only when saving
    // succeeds.
    if (SaveLayout(Tag))
        ShowInfo(u"列样式保存成功."_s);
}

QString TzqGridcx::WriteExport(int format, const QString &path, bool rows)
{
    QList<Export::TColumn> columns;
    // Only shown columns go out, in the order the user sees them, each with its label and field
    // index.
    for (int c : ColumnsInViewOrder())
        if (ColumnVisible(c))
            columns.append({ Model->Field(c)->DisplayLabel(), Model->FieldIndex(c) });
    // the rows as the grid shows them: sorted by a title click, in that order
    std::vector<int> order;
    // The row order is filled only when rows are written and a title sort is on; otherwise an
    // empty order is passed.
    if (rows && Model->RowsSorted()) {
        const int count = Model->rowCount();
        order.reserve(std::size_t(count));
        for (int r = 0; r < count; ++r)
            order.push_back(Model->DataSetRow(r));
    }
    // The writer's result is turned into the message about rows whose texts were cut, which is
    // empty when none were.
    return Export::CutRowsMessage(
        Export::WriteDataSet(*DataSet(), columns, Export::TFormat(format), path, rows, order));
}

void TzqGridcx::ShowStatus(const QString &text)
{
    // the window's own status bar, else the main window's
    QStatusBar *bar = window()->findChild<QStatusBar *>();
    if (!bar) {
        // Takes the status bar of the first main window among the top-level widgets that has one.
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *main = qobject_cast<QMainWindow *>(w); main && !bar)
                bar = main->findChild<QStatusBar *>();
    }
    // The text is kept for LastStatus even when no status bar is found.
    m_lastStatus = text;
    if (bar)
        bar->showMessage(text);
}

QString TzqGridcx::ExcelExportPath(const QString &baseName)
{
    QString name = baseName;
    // Every run of characters that are not word characters, CJK ideographs or hyphens becomes one
    // underscore, so "Sales / Q1" becomes "Sales_Q1". Only an empty title gives an empty name, and
    // the fallback name covers it.
    name.replace(QRegularExpression(u"[^\\w\\x{4e00}-\\x{9fff}-]+"_s), u"_"_s);
    // the user may edit and save the workbook: it is kept, never a temporary file
    return SafeFiles::NewExportFile(name.isEmpty() ? u"export"_s : name, u".xlsx"_s);
}

void TzqGridcx::SaveToExcelClick()
{
    GridRights::Check(GridRights::Export);
    if (!CheckDataSet())
        return;
    QString path, cut;
    // Choosing the path and writing can both throw EZqError; its message is shown and nothing is
    // opened.
    try {
        path = ExcelExportPath(window()->windowTitle());
        cut = WriteExport(int(Export::TFormat::Excel), path, true);
    } catch (const EZqError &e) {
        ShowInfo(e.Message());
        return;
    }
    ShowStatus(u"已导出到 %1"_s.arg(QDir::toNativeSeparators(path)));
    if (!cut.isEmpty())
        ShowInfo(cut);
    // The status bar shows the native path, a note about cut texts follows if there is one, and
    // then the workbook is opened.
    OpenDocument(path);
}

void TzqGridcx::SaveToHtmlClick()
{
    GridRights::Check(GridRights::Export);
    if (!CheckDataSet())
        return;
    // An empty path means the user cancelled.
    QString path = GPrompter().SaveFile(u"导出到Html网页文件"_s, QString(), u"网页文件 (*.htm *.html)"_s);
    if (path.isEmpty())
        return;
    // A name without a web extension gets ".html", so "report" becomes "report.html", while
    // "A.HTM" is kept as it is.
    if (!path.endsWith(u".htm"_s, Qt::CaseInsensitive) && !path.endsWith(u".html"_s, Qt::CaseInsensitive))
        path += u".html"_s;
    try {
        WriteExport(int(Export::TFormat::Html), path, true);
    } catch (const EZqError &e) {
        ShowInfo(e.Message());
        return;
    }
    // The prompt counts the data set's records; only OK opens the file.
    if (GPrompter().OkCancel(Prompter::Icon::Information,
                             u"\r\n导出成功, 共 %1 条记录,是否现在就打开?    "_s.arg(DataSet()->RecordCount())))
        OpenDocument(path);
}

void TzqGridcx::ExportClick()
{
    GridRights::Check(GridRights::Export);
    // Unlike the other commands, this one returns without a message when there is no open data
    // set.
    if (!DataSet() || !DataSet()->Active())
        return;
    TDataExporterFrm dialog(DataSet(), this);
    ExecModal(&dialog);
}

void TzqGridcx::BatchUpdateClick()
{
    if (!CheckDataSet())
        return;
    // Without the hook a batch update does not run at all.
    if (!BatchUpdate) {
        ShowInfo(u"没有指定BatchUpdate更新过程, 操作被取消."_s);
        return;
    }
    TDataSet *ds = DataSet();
    TBatchUpdateFrm dialog(this);
    // Only visible fields that are neither calculated nor read-only are offered, in the order the
    // user sees the columns.
    for (int c : ColumnsInViewOrder()) {
        const TField *f = Model->Field(c);
        if (f->Visible() && !f->Calculated() && !f->ReadOnly())
            dialog.AddItem(f->DisplayLabel(), f->FieldName());
    }
    if (ExecModal(&dialog) != QDialog::Accepted)
        return;
    TField *field = ds->FieldByName(dialog.FieldName());
    // The value is checked once, before any row is touched.
    if (!CheckBatchValue(field, dialog.Value()))
        return;
    const QVariant value(dialog.Value());
    // The selected rows are read once, before the loop. Moving the cursor inside the loop can move
    // the view's selection, but not this list. Each row is edited and posted on its own, and the
    // hook runs after each.
    for (int row : SelectedRows()) {
        ds->SetRecNo(row + 1);
        ds->Edit();
        field->SetValue(value);
        ds->Post();
        BatchUpdate();
    }
}

bool TzqGridcx::CheckBatchValue(const TField *field, const QString &value)
{
    // checked once, before any row is touched: a value the field cannot take
    // would otherwise empty the field in every selected row
    if (value.trimmed().isEmpty() || !TColumn::Coerce(field->DataType(), value).isNull())
        return true;
    ShowInfo(u"\"%1\" 不是字段 \"%2\" 的有效值, 操作被取消."_s.arg(value, field->DisplayLabel()));
    return false;
}

bool TzqGridcx::eventFilter(QObject *watched, QEvent *event)
{
    // Only paint events of the view's corner button are handled here.
    if (event->type() == QEvent::Paint && watched == View->findChild<QAbstractButton *>()) {
        auto *corner = static_cast<QAbstractButton *>(watched);
        QPainter p(corner);
        QStyleOptionHeader opt;
        opt.initFrom(corner);
        opt.rect = corner->rect();
        opt.text = u"NO"_s;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        // The corner is drawn as a single header section titled "NO". Returning true stops the
        // button's own painting; every other event goes to the base class.
        corner->style()->drawControl(QStyle::CE_Header, &opt, &p, corner);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}
