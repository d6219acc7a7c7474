#pragma once

#include "data/RecordSet.h"

#include <QList>
#include <QString>
#include <QStringList>

// Base of the short lists that pickers offer with a choice column (statuses,
// kinds): the calculated CheckBox column, the key Id, every row read in key
// order, and the choice. Chosen rows are kept as a text to which every choice
// appends a comma, the id and a comma; a row is chosen when the text holds
// ",id,".
class TChoiceSet : public TQuerySet
{
public:
    TField *CheckBoxFld; // calculated: whether the row is chosen
    TField *IdFld;

    // Reads every row in key order; answers the row count. The rows as read
    // are kept apart for the save (see TChoiceSetOf::ReadRows).
    int Open();

    bool RowChecked() const;
    // True chooses the current row once; false takes its first mark out.
    void SetRowChecked(bool checked);
    // The ids of the chosen rows, in row order.
    QList<int> CheckedIds() const;
    // Chooses exactly the rows whose ids are given; ids without a row are
    // ignored.
    void SetCheckedIds(const QList<int> &ids);
    // Chooses no row.
    void UncheckAll();
    const QString &CheckedText() const { return m_checked; }

    // Visibility of the CheckBox column (shown only for picking); set it
    // before a grid builds its columns.
    bool ShowCheckBox() const;
    void SetShowCheckBox(bool show);

protected:
    // Declares the choice column and the key; the descendant declares its
    // own columns after them.
    TChoiceSet(const QString &table, TDatabase *db);

    bool Chosen(int id) const;
    // Chooses the row with the id, once; the views are not told.
    void Choose(int id);
    // The number of the current row in row order from 0; -1 when there is
    // none.
    int CurrentRow() const;
    // Tells the views that any row may show another choice.
    void RefreshAll();
    // Called when Open has read the rows.
    virtual void RowsRead() { }

    // Saving: a text longer than its column is cut to it and listed as
    // "label: text" among the cut texts.
    static void CutText(QString &text, int width, const QString &label, QStringList &cut);
    // Tells once which texts were cut, before the rows are written.
    static void ShowCutTexts(const QStringList &cut, int width);

private:
    void refreshRow();

    QString m_table;
    QString m_checked;
};

// A choice list whose rows are read as value records.
template<class TData> class TChoiceSetOf : public TChoiceSet
{
public:
    // Every row in row order; the cursor does not move.
    QList<TData> AllRows() const
    {
        QList<TData> out;
        if (!Active())
            return out;
        for (int i = 0; i < RecordCount(); ++i)
            out << RowData(i);
        return out;
    }

    // The rows as the last Open read them (or as the last save stored them):
    // what an editor's save compares its rows with, so that it writes only
    // what the user changed.
    const QList<TData> &ReadRows() const { return m_read; }
    void SetReadRows(const QList<TData> &rows) { m_read = rows; }

protected:
    using TChoiceSet::TChoiceSet;

    void RowsRead() override { m_read = AllRows(); }

    // One row, by its number in row order.
    virtual TData RowData(int row) const = 0;
    // The current row; an empty record when there is none.
    TData CurrentData() const
    {
        const int row = CurrentRow();
        return row < 0 ? TData {} : RowData(row);
    }

private:
    QList<TData> m_read;
};
