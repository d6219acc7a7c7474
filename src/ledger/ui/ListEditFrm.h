#pragma once

#include "forms/BaseForms.h"
#include "ledger/ChoiceSet.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>

class QModelIndex;
class QPushButton;
class TzqGridcx;

// Base of the windows over a short list with a choice column (statuses,
// kinds). Editing: the rows in an editable grid with 添加 and 删除; OK
// writes at once what changed since the rows were read. Picking: the rows with their choice column, and 设置
// to open the editing mode over the picker.
class TListEditFrm : public TADlgFrm
{
    Q_OBJECT

public:
    enum TMode { fmEdit, fmPick };

    ~TListEditFrm() override;

    TMode Mode() const { return m_mode; }
    // The editable grid when editing, a TGridcx when picking.
    TzqGridcx *Grid() const { return m_grid; }

    QPushButton *btnAdd1; // editing
    QPushButton *btnDelete1; // editing
    QPushButton *btnSetup1; // picking

    // Picking one row: a click in the choice column chooses only that row.
    bool SingleChoice = false;

    // Appends a row with Id 0, posts it locally and puts the focus on its
    // name.
    void btnAdd1Click();
    // Deletes the current row locally, without asking.
    void btnDelete1Click();
    // Opens the editing mode over the picker and shows what it saved; the
    // choice stays with the rows still there.
    void btnSetup1Click();
    // A click on a cell of the grid; the choice column toggles the row.
    void GridCellClick(const QModelIndex &index);

protected:
    // Opens the set with its first row current; the descendant then makes
    // the grid for the mode and hands it to SetGrid.
    TListEditFrm(QWidget *parent, TMode mode, std::unique_ptr<TChoiceSet> set);

    void SetGrid(TzqGridcx *grid);
    TChoiceSet *Set() const { return m_set.get(); }

    // Editing: the cell being edited is taken, then every row is written.
    // Picking: the choice goes to the caller.
    bool CloseQuery() override;

    // What each list says for itself.
    // The values of a new row besides its Id.
    virtual void FillNewRow() = 0;
    // The column that names a row: a new row's focus; it must not be empty.
    virtual TField *NameField() const = 0;
    // The editing mode over the picker; true when it closed with OK.
    virtual bool EditRows() = 0;
    // Called after the picker read the rows again.
    virtual void RowsReloaded() { }
    // Writes every row (through SaveListRows); true lets the window close.
    virtual bool SaveRows() = 0;
    // OK while picking; true lets the window close.
    virtual bool PickRows() = 0;

    // Saves the rows of the set with the list's class-level save, which
    // compares them with the rows as read and writes what changed: rows
    // without a name are refused with the first one shown; a failure shows
    // its message and keeps the rows as they were typed; a list changed
    // elsewhere meanwhile is reported with the offer to read it again; after
    // a save the cached rows take the ids, versions (and cut texts) the save
    // gave them, and count as read.
    template<class TSet, class Rows>
    bool SaveListRows(TSet *set, bool (*save)(Rows &, const Rows &),
                      void (TSet::*writeBack)(const typename Rows::value_type &))
    {
        if (!namesFilled())
            return false;
        Rows rows = set->AllRows();
        if (!trySave([&] { return save(rows, set->ReadRows()); }))
            return false;
        writeBackRows(int(rows.size()), [&](int i) { (set->*writeBack)(rows[i]); });
        set->SetReadRows(rows);
        return true;
    }

private:
    bool namesFilled();
    bool trySave(const std::function<bool()> &save);
    // Reads the rows again, dropping the edits (after a refused save).
    void reloadRows();
    void writeBackRows(int count, const std::function<void(int row)> &write);

    TMode m_mode;
    std::unique_ptr<TChoiceSet> m_set;
    TzqGridcx *m_grid = nullptr;
};
