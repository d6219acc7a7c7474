/*
 * Shows a TDataSet as a flat Qt table: columns are the field indexes given to SetFields, rows are
 * data-set rows in data-set order or, after SortRows, in the order held in m_order (model row to
 * data-set row) with m_inverse as its reverse. Signals of the data set reset the model or refresh
 * one row, and a posted row that no longer fits the sort is moved by a layout change that carries
 * persistent indexes along. Cell edits go through setData, which moves the data set to the row,
 * edits and posts. The Foreground, Background and TitleSuffix callbacks, with Editable and
 * PlainColumns, shape what data, headerData and flags answer.
 */
#include "DataSetModel.h"

#include "data/DataSet.h"
#include "data/RowOrder.h"
#include "forms/Command.h"

#include <QFont>
#include <algorithm>
#include <numeric>

using namespace Qt::StringLiterals;

TDataSetModel::TDataSetModel(QObject *parent)
    : QAbstractTableModel(parent)
{ }

void TDataSetModel::SetDataSet(TDataSet *ds)
{
    // The old data set's signals would otherwise still reset or refresh this model.
    if (m_ds)
        disconnect(m_ds, nullptr, this, nullptr);
    beginResetModel();
    m_ds = ds;
    // Sort keys and orders belong to the old data set, so rows start unsorted.
    m_sortKeys.clear();
    m_order.clear();
    m_inverse.clear();
    m_currentRow = -1;
    endResetModel();
    if (!ds)
        return;
    connect(ds, &TDataSet::dataSetChanged, this, &TDataSetModel::reset);
    connect(ds, &TDataSet::recordChanged, this, &TDataSetModel::rowChanged);
    connect(ds, &TDataSet::rowInserted, this, &TDataSetModel::reset);
    connect(ds, &TDataSet::rowRemoved, this, &TDataSetModel::reset);
    // Without this, m_ds would point at a destroyed object; the model empties instead.
    connect(ds, &QObject::destroyed, this, [this] {
        beginResetModel();
        m_ds = nullptr;
        endResetModel();
    });
}

void TDataSetModel::SetFields(const std::vector<int> &fieldIndexes)
{
    beginResetModel();
    m_fields = fieldIndexes;
    // Any sort is dropped; rows go back to data-set order.
    m_sortKeys.clear();
    m_order.clear();
    m_inverse.clear();
    endResetModel();
}

TField *TDataSetModel::Field(int column) const
{
    if (!m_ds || column < 0 || column >= int(m_fields.size()))
        return nullptr;
    return m_ds->Field(m_fields[std::size_t(column)]);
}

int TDataSetModel::ColumnOfField(int fieldIndex) const
{
    const auto it = std::find(m_fields.begin(), m_fields.end(), fieldIndex);
    // The first column showing that field, or -1 when it is not shown.
    return it == m_fields.end() ? -1 : int(it - m_fields.begin());
}

void TDataSetModel::reset()
{
    beginResetModel();
    // the header order is the user's: a reload, filter, insert or delete of
    // the data set sorts the rows it now has the same way
    sortOrder();
    endResetModel();
}

void TDataSetModel::rowChanged(int dataSetRow)
{
    int row = ModelRow(dataSetRow);
    // A row outside the sort order has no model row to refresh.
    if (row < 0 || m_fields.empty())
        return;
    // Only a sorted model re-sorts, and only in browse state after a post, so a row being typed in
    // does not jump; a row still in place is just repainted.
    if (!m_order.empty() && m_ds->State() == TDataSet::dsBrowse && !inOrder(row)) {
        // a posted row (a new one, too) moves to its place; the
        // view's current and selected rows move with their rows
        emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
        // Each persistent index (current cell, selection) is noted by its data-set row before the
        // sort and mapped to that row's new model row after it.
        const QModelIndexList before = persistentIndexList();
        std::vector<int> rows;
        rows.reserve(std::size_t(before.size()));
        for (const QModelIndex &i : before)
            rows.push_back(DataSetRow(i.row()));
        sortOrder();
        QModelIndexList after;
        after.reserve(before.size());
        for (qsizetype i = 0; i < before.size(); ++i)
            after << index(ModelRow(rows[std::size_t(i)]), before[i].column());
        changePersistentIndexList(before, after);
        emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
        // The changed row itself may have moved.
        row = ModelRow(dataSetRow);
        if (row < 0)
            return;
    }
    emit dataChanged(index(row, 0), index(row, int(m_fields.size()) - 1));
    emit headerDataChanged(Qt::Vertical, row, row);
}

int TDataSetModel::DataSetRow(int modelRow) const
{
    // Without a sort, model rows and data-set rows are the same numbers.
    if (m_order.empty())
        return modelRow;
    return (modelRow >= 0 && modelRow < int(m_order.size())) ? m_order[std::size_t(modelRow)] : -1;
}

int TDataSetModel::ModelRow(int dataSetRow) const
{
    if (m_order.empty())
        return dataSetRow;
    return (dataSetRow >= 0 && dataSetRow < int(m_inverse.size())) ? m_inverse[std::size_t(dataSetRow)] : -1;
}

void TDataSetModel::SortRows(const std::vector<std::pair<int, bool>> &columnsDescending)
{
    beginResetModel();
    m_sortKeys.clear();
    for (const auto &[column, desc] : columnsDescending)
        m_sortKeys.emplace_back(m_fields[std::size_t(column)], desc);
    sortOrder();
    endResetModel();
}

void TDataSetModel::sortOrder()
{
    m_order.clear();
    m_inverse.clear();
    // Empty m_order and m_inverse mean unsorted, which DataSetRow and ModelRow read as identity.
    if (!m_ds || !m_ds->Active() || m_sortKeys.empty())
        return;
    TRowOrder::TKeys keys;
    for (const auto &key : m_sortKeys)
        if (key.first < m_ds->FieldCount()) // a reload may bring fewer fields
            keys.push_back(key);
    if (keys.empty())
        return;
    const int n = m_ds->RecordCount();
    m_order.resize(std::size_t(n));
    // Starts from data-set order 0..n-1; TRowOrder compares rows through PhysicalRow of each
    // data-set row.
    std::iota(m_order.begin(), m_order.end(), 0);
    const TDataSet *ds = m_ds;
    TRowOrder(*ds, std::move(keys)).Sort(m_order, [ds](int row) { return ds->PhysicalRow(row); });
    m_inverse.resize(std::size_t(n));
    // Example: order [2, 0, 1] gives inverse [1, 2, 0].
    for (int i = 0; i < n; ++i)
        m_inverse[std::size_t(m_order[std::size_t(i)])] = i;
}

bool TDataSetModel::inOrder(int modelRow) const
{
    // Same key filter as sortOrder; checking the two neighbours is enough because the other rows
    // were already sorted, and ties count as in order.
    TRowOrder::TKeys keys;
    for (const auto &key : m_sortKeys)
        if (key.first < m_ds->FieldCount())
            keys.push_back(key);
    const TRowOrder order(*m_ds, std::move(keys));
    const auto physical = [this](int row) { return m_ds->PhysicalRow(DataSetRow(row)); };
    const qint64 here = physical(modelRow);
    if (modelRow > 0 && order.Compare(physical(modelRow - 1), here) > 0)
        return false;
    // The last row has no next neighbour to compare with.
    return modelRow + 1 >= int(m_order.size()) || order.Compare(here, physical(modelRow + 1)) <= 0;
}

void TDataSetModel::SetCurrentRow(int modelRow)
{
    // Both the old and the new current row get a header refresh, because headerData draws the
    // current row's number bold.
    const int old = m_currentRow;
    m_currentRow = modelRow;
    if (old >= 0 && old < rowCount())
        emit headerDataChanged(Qt::Vertical, old, old);
    if (modelRow >= 0 && modelRow < rowCount())
        emit headerDataChanged(Qt::Vertical, modelRow, modelRow);
}

int TDataSetModel::rowCount(const QModelIndex &parent) const
{
    // An inactive or missing data set shows no rows.
    if (parent.isValid() || !m_ds || !m_ds->Active())
        return 0;
    return m_ds->RecordCount();
}

int TDataSetModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_fields.size());
}

QVariant TDataSetModel::data(const QModelIndex &index, int role) const
{
    if (!m_ds || !index.isValid() || !m_ds->Active())
        return QVariant();
    const int row = DataSetRow(index.row());
    if (row < 0 || row >= m_ds->RecordCount())
        return QVariant();
    const int field = m_fields[std::size_t(index.column())];
    switch (role) {
    case Qt::DisplayRole: {
        const TField *f = m_ds->Field(field);
        if (f->DataType() == TFieldType::Boolean && f->DisplayValues().isEmpty()) {
            // a yes/no value without texts of its own reads "是" or nothing
            const QVariant v = m_ds->CellValue(row, field);
            return !v.isNull() && v.toBool() ? u"是"_s : QString();
        }
        return m_ds->CellText(row, field);
    }
    case Qt::CheckStateRole:
        if (!checkable(index))
            return QVariant();
        // Only checkable cells get a check state; the value's bool decides it.
        return m_ds->CellValue(row, field).toBool() ? Qt::Checked : Qt::Unchecked;
    case Qt::EditRole:
    case RawValueRole:
        return m_ds->CellValue(row, field);
    case DataSetRowRole:
        // Lets callers map a model row back to its data-set row.
        return row;
    case Qt::ForegroundRole:
        // The callbacks get the data-set row and field index, not model coordinates.
        return Foreground ? Foreground(row, field) : QVariant();
    case Qt::BackgroundRole:
        return Background ? Background(row, field) : QVariant();
    case Qt::TextAlignmentRole: {
        const TFieldType t = m_ds->Field(field)->DataType();
        // Numbers are right-aligned, everything else left.
        if (t == TFieldType::Float || IsIntType(t))
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    }
    case Qt::ToolTipRole: {
        // long texts are cut off in the cell; the tip shows them whole
        const QString text = m_ds->CellText(row, field);
        return text.size() > 20 ? QVariant(text) : QVariant();
    }
    default:
        return QVariant();
    }
}

QVariant TDataSetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            const TField *f = Field(section);
            if (!f)
                return QVariant();
            // TitleSuffix gets the column, and its text is appended to the field's label.
            return TitleSuffix ? QVariant(f->DisplayLabel() + TitleSuffix(section)) : QVariant(f->DisplayLabel());
        }
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        // Row numbers count model rows from 1, so they follow the sorted order.
        return section + 1;
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::FontRole:
        if (section == m_currentRow) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags TDataSetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A column listed in PlainColumns is never editable, even when Editable is set.
    const bool plain = std::find(PlainColumns.begin(), PlainColumns.end(), index.column()) != PlainColumns.end();
    if (Editable && !plain) {
        const TField *field = Field(index.column());
        if (field && !field->Calculated() && !field->ReadOnly())
            f |= field->DataType() == TFieldType::Boolean ? Qt::ItemIsUserCheckable : Qt::ItemIsEditable;
    }
    return f;
}

bool TDataSetModel::checkable(const QModelIndex &index) const
{
    return flags(index).testFlag(Qt::ItemIsUserCheckable);
}

bool TDataSetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!Editable || !m_ds || !index.isValid())
        return false;
    const bool check = checkable(index);
    // Check-box cells accept only CheckStateRole, other cells only EditRole.
    if (role != (check ? Qt::CheckStateRole : Qt::EditRole))
        return false;
    const int row = DataSetRow(index.row());
    TField *field = Field(index.column());
    if (row < 0 || !field)
        return false;
    // a typed value is a command of the grid's window, or part of the command
    // that closed the cell editor
    bool edited = false;
    RunReaction(qobject_cast<QWidget *>(QObject::parent()), [&] {
        // moving the cursor moves the grid's current cell, which closes the
        // editor of another row; its value is written first and takes the
        // cursor to its own row, so the cursor is moved back once more
        for (int moves = 0; m_ds->RecNo() != row + 1 && moves < 2; ++moves)
            m_ds->SetRecNo(row + 1);
        m_ds->Edit();
        // A check state becomes true only for Qt::Checked.
        field->SetValue(check ? QVariant(value.toInt() == Qt::Checked) : value);
        m_ds->Post();
        // Set only after Post returns, so setData answers true only when the edit was posted.
        edited = true;
        emit valueEdited(index);
    });
    return edited;
}
