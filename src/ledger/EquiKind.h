#pragma once

#include "ChoiceSet.h"

#include <QList>
#include <QString>
#include <QStringList>

// One equipment mark ("设备标识"). Equipment carries marks by name.
struct TEquikindData
{
    int Id = 0; // 0: not saved yet
    QString KindName;
    QString KindNote;
    int RowVer = 0; // the version of the row as read (0 for a new one)

    bool operator==(const TEquikindData &) const = default;
};
using TEquikindDatas = QList<TEquikindData>;

// The marks of table equikinds, with a choice of rows for the picker.
class TEquikindSet : public TChoiceSetOf<TEquikindData>
{
public:
    // Widths of the text columns in the table.
    static constexpr int KindNameWidth = 50;
    static constexpr int KindNoteWidth = 50;

    explicit TEquikindSet(TDatabase *db = nullptr);

    TField *KindNameFld;
    TField *KindNoteFld;
    TField *RowVerFld;

    // The current row; an empty record when there is none.
    TEquikindData GetData() const { return CurrentData(); }
    // Overwrites the cached current row (nothing is written to the table).
    void SetData(const TEquikindData &data);

    // The chosen rows in row order.
    TEquikindDatas Checkeds() const;
    // Chooses, in addition, every row whose name equals one of the texts.
    void CheckByNames(const QStringList &names);

    // Saves the list an editor read (read: the rows as it read them, with
    // their versions) as it is now, writing only what changed, in one
    // transaction (see ListChangesOf): a mark left out is deleted on the
    // version read, a changed one updated on the version read, a new one
    // (Id 0) inserted with a key from TNewKeys; an unchanged one is not
    // written, nor is a mark added elsewhere. A mark changed or deleted
    // elsewhere that the save would write refuses the whole save (EStaleRow,
    // nothing written). Texts longer than their columns are cut, with a
    // message. Answers false (and leaves the table as it was) when a
    // statement did not affect its one row; a statement error rolls back and
    // is raised again. Only a committed save writes the new ids, versions and
    // cut texts back into the list. The Kinds text of equipment is not
    // touched.
    static bool SaveAll(TEquikindDatas &kinds, const TEquikindDatas &read);

private:
    TEquikindData RowData(int row) const override;
};
