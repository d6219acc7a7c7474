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

    // The current row; an empty record when there is none.
    TEquikindData GetData() const { return CurrentData(); }
    // Overwrites the cached current row (nothing is written to the table).
    void SetData(const TEquikindData &data);

    // The chosen rows in row order.
    TEquikindDatas Checkeds() const;
    // Chooses, in addition, every row whose name equals one of the texts.
    void CheckByNames(const QStringList &names);

    // Replaces the table by the list in one transaction: rows with an id are
    // updated, rows without get fresh ids above the largest one and are
    // inserted, every other row of the table is deleted. Texts longer than
    // their columns are cut, with a message. Answers false (and leaves the
    // table as it was) when a statement did not affect its one row; a
    // statement error rolls back and is raised again. Only a committed save
    // writes the new ids and cut texts back into the list. The Kinds text of
    // equipment is not touched.
    static bool SaveAll(TEquikindDatas &kinds);

private:
    TEquikindData RowData(int row) const override;
};
