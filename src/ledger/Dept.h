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
    int RowVer = 0; // the version of the row as read (0 for a new one)

    bool operator==(const TDeptData &) const = default;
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

    // Saves the tree an editor read (read: the rows as it read them, with
    // their versions) as it is now (depts: display order, already
    // renumbered), writing only what changed (see ListChangesOf): a
    // department left out is deleted on the version read, and only then does
    // its equipment lose it as using department and the operators their
    // allowance for it; a changed one (positions and codes included) is
    // updated on the version read; a new one (Id 0) is inserted with a key
    // from TNewKeys; an unchanged one is not written. All in one transaction.
    // A department changed or deleted elsewhere that the save would write or
    // keep, or one added elsewhere, refuses the whole save (EStaleRow, nothing
    // written). Texts longer than their column are cut, with a message. The
    // list receives the new ids, versions and cut texts only when the save
    // went through; any failure rolls everything back and is raised again.
    // Answers true.
    static bool SaveTree(TDeptDatas &depts, const TDeptDatas &read);

private:
    TField *m_linkman;
    TField *m_linkTel;
    TField *m_address;
    TField *m_note;
    TField *m_slfId;
    TField *m_prtId;
    TField *m_rowVer;
};

// The departments every part of the program reads (created by the ledger
// unit, opened at start-up).
extern TDeptSet *GDeptSet;
