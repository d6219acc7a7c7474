/*
 * Reads the department table into a query set and gives its rows as TDeptData, as code/name pairs
 * or as tree nodes. CodeNamesOf and CodeNodesOf take the fields as arguments, so any tree-shaped
 * set can use them. SaveTree compares the edited list with the one read and, in one transaction,
 * deletes, updates and inserts only what changed. It checks each row's version and takes keys from
 * TNewKeys. Deleting a department also clears it from equipment and from operators' allowances.
 */
#include "Dept.h"

#include "CodeRight.h"
#include "TreeCodes.h"
#include "data/ControlsGuard.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RowVersion.h"

using namespace Qt::StringLiterals;

TDeptSet *GDeptSet = nullptr;

namespace {

const QString SaveFailed = u"保存失败, 没有返回成功值."_s;

// The values of a department's columns, the key apart.
TDBParameters deptParams(const TDeptData &d)
{
    // Id and RowVer are left out: the update binds Id as its key and the insert adds it
    // separately.
    return { Param(u"Code"_s, d.Code),       Param(u"Name"_s, d.Name),       Param(u"Linkman"_s, d.Linkman),
             Param(u"LinkTel"_s, d.LinkTel), Param(u"Address"_s, d.Address), Param(u"Note"_s, d.Note),
             Param(u"SlfId"_s, d.SlfId),     Param(u"PrtId"_s, d.PrtId) };
}

} // namespace

TDeptSet::TDeptSet(TDatabase *db)
    : TQuerySet(db)
{
    IdFld = DeclareField(TFieldType::Integer, u"Id"_s, -1, false);
    CodeFld = DeclareField(TFieldType::WideString, u"Code"_s, 50, true, u"编码"_s);
    NameFld = DeclareField(TFieldType::WideString, u"Name"_s, 50, true, u"名称"_s);
    m_linkman = DeclareField(TFieldType::WideString, u"Linkman"_s, 50, true, u"联系人"_s);
    m_linkTel = DeclareField(TFieldType::WideString, u"LinkTel"_s, 50, true, u"联系电话"_s);
    m_address = DeclareField(TFieldType::WideString, u"Address"_s, 50, true, u"地址"_s);
    m_note = DeclareField(TFieldType::Memo, u"Note"_s, -1, true, u"备注"_s);
    m_slfId = DeclareField(TFieldType::Integer, u"SlfId"_s, -1, false);
    m_prtId = DeclareField(TFieldType::Integer, u"PrtId"_s, -1, false);
    // The version column the RowVersion helpers check on update and delete.
    m_rowVer = DeclareField(TFieldType::Integer, RowVersion::Column, -1, false);
}

int TDeptSet::Open()
{
    // Ordering by SlfId gives the position order that CodeNodesOf and the tree depend on.
    return OpenSql(u"select * from department order by SlfId"_s);
}

TDeptData TDeptSet::AsData() const
{
    TDeptData d;
    d.Id = IdFld->AsInteger();
    d.Code = CodeFld->AsString();
    d.Name = NameFld->AsString();
    d.Linkman = m_linkman->AsString();
    d.LinkTel = m_linkTel->AsString();
    d.Address = m_address->AsString();
    d.Note = m_note->AsString();
    d.SlfId = m_slfId->AsInteger();
    d.PrtId = m_prtId->AsInteger();
    d.RowVer = m_rowVer->AsInteger();
    return d;
}

void CodeNamesOf(const TQuerySet &set, const TField *code, const TField *name, RStats &stats)
{
    stats.clear();
    TDataSet *ds = set.DataSet();
    if (!ds->Active())
        return;
    // Moves the cursor row by row with the controls kept quiet, and puts it back where it was when
    // the guard goes out of scope.
    TControlsGuard quiet(*ds, TControlsGuard::RestoreCursor);
    for (ds->First(); !ds->Eof(); ds->Next())
        stats << RStat { code->AsString(), name->AsString() };
}

void TDeptSet::CodeNames(RStats &stats) const
{
    CodeNamesOf(*this, CodeFld, NameFld, stats);
}

TCodeNodes CodeNodesOf(const TQuerySet &set, const TField *id, const TField *code, const TField *name,
                       const TField *slfId, const TField *prtId)
{
    TCodeNodes nodes;
    const TDataSet *ds = set.DataSet();
    if (!ds->Active())
        return nodes;
    // Cells are read by row index, so the cursor never moves.
    const int n = ds->RecordCount();
    QList<std::pair<int, int>> positions;
    positions.reserve(n);
    for (int r = 0; r < n; ++r)
        positions.append({ ds->CellValue(r, slfId->Index()).toInt(), ds->CellValue(r, prtId->Index()).toInt() });
    // parents holds one row index per input row; value(r, -1) makes a missing entry a top-level
    // node.
    const QList<int> parents = TreeParentsOf(positions);
    nodes.reserve(n);
    for (int r = 0; r < n; ++r)
        nodes.append({ ds->CellValue(r, id->Index()).toInt(), ds->CellText(r, code->Index()),
                       ds->CellText(r, name->Index()), parents.value(r, -1) });
    return nodes;
}

TCodeNodes TDeptSet::CodeNodes() const
{
    return CodeNodesOf(*this, IdFld, CodeFld, NameFld, m_slfId, m_prtId);
}

bool TDeptSet::SaveTree(TDeptDatas &depts, const TDeptDatas &read)
{
    TDatabase *db = GDatabase;
    if (!db)
        throw EDatabaseError(u"数据库没有连接"_s);

    // Work on a copy: new ids and versions reach the caller only with a save
    // that went through, so a repeated attempt after a failure inserts the
    // new departments again.
    TDeptDatas list = depts;
    // Collects a note for every text cut to fit, shown once by ShowCuts before anything is
    // written.
    QStringList cuts;
    for (TDeptData &d : list) {
        CheckCodeWidth(d.Code, d.Name);
        FitText(d.Name, TreeTextWidth, u"部门名称"_s, cuts);
        FitText(d.Linkman, TreeTextWidth, u"联系人"_s, cuts);
        FitText(d.LinkTel, TreeTextWidth, u"联系电话"_s, cuts);
        FitText(d.Address, TreeTextWidth, u"地址"_s, cuts);
    }
    // Rows are matched by Id; a new department has Id 0, so it can only be Added.
    const TListChanges<TDeptData> changes = ListChangesOf(list, read, [](const TDeptData &d) { return d.Id; });
    ShowCuts(cuts);

    TTransaction transaction(db);
    // held from before the first change to the commit: a second workstation
    // saving the tree at the same moment waits, then finds what this one
    // changed and is refused
    TNewKeys keys(db, u"department"_s);
    // Checks the rows read against the table and gives the Added departments their keys before any
    // row is written, so a refusal writes nothing.
    CheckTreeAndTakeKeys(db, u"department"_s, keys, read, list, changes.Added);

    for (const TDeptData &d : changes.Removed) {
        WriteListRow(d.Name, [&] { return RowVersion::Delete(db, u"department"_s, u"Id"_s, d.Id, d.RowVer); });
        // Equipment loses the department only after its delete went through on the version read,
        // and gets a new version stamp.
        db->ExecSql(u"update equipments set UseDeptId=null, %1 where UseDeptId=:Id"_s.arg(RowVersion::StampSql(*db)),
                    TDBParameters { Param(u"Id"_s, d.Id) } + RowVersion::StampParams());
    }
    // an operator's allowance for a removed department goes with it, but
    // never his limit (the table holds no department but the kept ones now)
    if (!changes.Removed.isEmpty())
        ForgetRemovedDepts(db, KeepList(changes.Kept));

    for (const qsizetype i : changes.Changed) {
        TDeptData &d = list[i];
        // The copy takes the new version, which reaches depts only after the commit.
        d.RowVer = WriteListRow(d.Name, [&] {
            return RowVersion::Update(db, u"department"_s,
                                      u"Code=:Code, Name=:Name, Linkman=:Linkman, LinkTel=:LinkTel, Address=:Address, "
                                      u"[Note]=:Note, SlfId=:SlfId, PrtId=:PrtId"_s,
                                      deptParams(d), u"Id"_s, d.Id, d.RowVer);
        });
    }
    for (const qsizetype i : changes.Added) {
        TDeptData &d = list[i];
        d.RowVer = 0;
        // Anything but exactly one inserted row throws, which rolls the whole save back.
        if (db->ExecSql(u"insert into department(Code,Name,Linkman,LinkTel,Address,[Note],SlfId,PrtId,Id)"
                        u"values(:Code,:Name,:Linkman,:LinkTel,:Address,:Note,:SlfId,:PrtId,:Id)"_s,
                        deptParams(d) + TDBParameters { Param(u"Id"_s, d.Id) })
            != 1)
            throw EZqError(SaveFailed);
    }
    // The keys are committed before the transaction, inside the same block, so a failure releases
    // both.
    keys.Commit();
    transaction.Commit();
    // Runs only after the commit, so a failed save leaves the caller's list untouched and a retry
    // inserts the new departments again.
    depts = list;
    return true;
}
