#pragma once

#include "data/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>
#include <vector>

class TDataSet;
class TField;

// A table model over a data set: one column per bound field, one row per row
// in the data set's view. A grid may lay its own order over the rows (sorting
// by a header click) without touching the data set; that order is the user's
// and holds over every reload, filter, insert and delete of the data set until
// the grid changes it. Every lookup is constant time, so a million cached rows
// cost nothing until they are shown.
class TDataSetModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // The raw value of a cell (a variant of the field's type).
    static constexpr int RawValueRole = Qt::UserRole;
    // The row of the data set's view a model row shows.
    static constexpr int DataSetRowRole = Qt::UserRole + 1;

    explicit TDataSetModel(QObject *parent = nullptr);

    void SetDataSet(TDataSet *ds);
    TDataSet *DataSet() const { return m_ds; }

    // Binds the columns to fields (by index), in field order.
    void SetFields(const std::vector<int> &fieldIndexes);
    int FieldIndex(int column) const { return m_fields[std::size_t(column)]; }
    TField *Field(int column) const;
    int ColumnOfField(int fieldIndex) const;

    // Row mapping: the data set's view row of a model row and back.
    int DataSetRow(int modelRow) const;
    int ModelRow(int dataSetRow) const;
    // Orders the rows by columns ("header" sorting); an empty list returns to
    // the data set's own order. New columns (SetFields) end the order.
    void SortRows(const std::vector<std::pair<int, bool>> &columnsDescending);
    bool RowsSorted() const { return !m_sortKeys.empty(); }

    // The model row whose number is shown in bold (the current row).
    void SetCurrentRow(int modelRow);

    // Colours a grid lays over cells (invalid: none): given the data set's
    // view row and the field.
    std::function<QVariant(int dataSetRow, int fieldIndex)> Foreground;
    std::function<QVariant(int dataSetRow, int fieldIndex)> Background;
    // Text added to a column title (sort marks).
    std::function<QString(int column)> TitleSuffix;
    void TitlesChanged() { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); }
    // Whether cells may be edited (the editing grid), and the columns that
    // stay plain text that the keyboard skips. Yes/no values are edited with
    // a check box (a click or the space bar), not typed.
    bool Editable = false;
    std::vector<int> PlainColumns;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

signals:
    // A cell's value was changed through the grid.
    void valueEdited(const QModelIndex &index);

private:
    // Whether a cell is a yes/no value edited with a check box: a boolean
    // field the editing grid may change.
    bool checkable(const QModelIndex &index) const;
    void reset();
    void rowChanged(int dataSetRow);
    // Lays the header order over the rows now in the data set's view.
    void sortOrder();
    // Whether a model row still stands between its neighbours in the order.
    bool inOrder(int modelRow) const;

    QPointer<TDataSet> m_ds;
    std::vector<int> m_fields;
    std::vector<std::pair<int, bool>> m_sortKeys; // header order: field index, descending
    std::vector<int> m_order; // model row -> data set row (empty: identity)
    std::vector<int> m_inverse; // data set row -> model row
    int m_currentRow = -1;
};
