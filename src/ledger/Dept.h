#pragma once

#include "data/RecordSet.h"

#include <QList>
#include <QString>

// One department (table department). Code and the two position numbers follow
// from the place in the tree; Id never changes.
struct TDeptData
{
    int Id = 0;
    QString Code;
    QString Name;
    QString Linkman;
    QString LinkTel;
    QString Address;
    QString Note;
    int SlfId = 0;
    int PrtId = 0;
};
using TDeptDatas = QList<TDeptData>;

// Code and name of a department or category: the row headings of statistics.
struct RStat
{
    QString Code;
    QString Name;
};
using RStats = QList<RStat>;

// The code and name of every row of a tree's set, in row order; the cursor
// is left where it was.
void CodeNamesOf(const TQuerySet &set, const TField *code, const TField *name, RStats &stats);

// One row of a tree's set as a navigation tree shows it: the row's id, code
// and name, and the row of its parent (-1 at top level).
struct TCodeNode
{
    int Id = 0;
    QString Code;
    QString Name;
    int Parent = -1;
};
using TCodeNodes = QList<TCodeNode>;

// The rows of a tree's set, read in position order, put together as a tree
// (see TreeParentsOf); the cursor does not move.
TCodeNodes CodeNodesOf(const TQuerySet &set, const TField *id, const TField *code, const TField *name,
                       const TField *slfId, const TField *prtId);

// The departments in tree order.
class TDeptSet : public TQuerySet
{
public:
    explicit TDeptSet(TDatabase *db = nullptr);

    TField *IdFld;
    TField *CodeFld;
    TField *NameFld;

    // "select * from department order by SlfId"; answers the record count.
    int Open();
    // The current row.
    TDeptData AsData() const;
    // Code and name of every row in row order; the current row is kept.
    void CodeNames(RStats &stats) const;
    // Every row with its parent, for the navigation tree.
    TCodeNodes CodeNodes() const;

    // Replaces the whole table by the list, which is in display order and
    // already renumbered: departments missing from it are deleted (their
    // equipment keeps no using department), the others are written as they
    // are, new ones (Id 0) get ids above the largest, counting up. All in one
    // transaction. Texts longer than their column are cut, with a message.
    // The list receives the new ids (and cut texts) only when the save went
    // through; on failure everything is rolled back and the error raised
    // again ("保存失败, 没有返回成功值." when a statement changed no row).
    // Answers true.
    static bool SaveTree(TDeptDatas &depts);

private:
    TField *m_linkman;
    TField *m_linkTel;
    TField *m_address;
    TField *m_note;
    TField *m_slfId;
    TField *m_prtId;
};

// The departments every part of the program reads (created by the ledger
// unit, opened at start-up).
extern TDeptSet *GDeptSet;
