/*
 * Keeps each operator's ledger access settings in the coderight and deptrights tables.
 * LoadCodeRights builds one record per operator, then lays the stored settings and department
 * allowances over it, matching login names exactly. SaveCodeRights writes back only the records
 * that differ from those read, in one transaction, checking each row's version. AddRowLimits and
 * DeptCondition turn a record into bound SQL fragments for ledger queries. SetupCurrentCodeRight
 * fills the shared CurrentCodeRight at login.
 */
#include "CodeRight.h"

#include "data/Column.h"
#include "data/CustomWhere.h"
#include "data/Errors.h"
#include "data/NewKeys.h"
#include "data/RecordSet.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "proj/Operator.h"

#include <QHash>
#include <QSet>
#include <QStringList>

using namespace Qt::StringLiterals;

// Created by the first SetupCurrentCodeRight; each later login assigns into the same object, so
// every holder of the pointer sees the new settings.
TCodeRightData *CurrentCodeRight = nullptr;

namespace {

// A NULL cell counts as false, so a setting that was never stored hides or forbids rather than
// allows.
bool boolAt(const TDataSet *ds, int row, int column)
{
    const QVariant v = ds->CellValue(row, column);
    if (v.isNull())
        return false;
    return TColumn::Coerce(TFieldType::Boolean, v).toBool();
}

// A NULL cell gives an empty string, which for Prefix means no limit on the code.
QString textAt(const TDataSet *ds, int row, int column)
{
    const QVariant v = ds->CellValue(row, column);
    return v.isNull() ? QString() : v.toString();
}

} // namespace

// Each limit appends its own " and ..." fragment, so either one may be absent, and the values are
// bound through c rather than written into the text; the equipment table must carry the alias e.
void TCodeRightData::AddRowLimits(TConditionBuilder &c, const QString &deptCodeColumn) const
{
    // Example: Prefix "A1" binds the escaped "A1" followed by "%", so codes A1, A10 and A1-3 pass,
    // B1 fails, and a row with a NULL code passes.
    if (!Prefix.isEmpty())
        c.Raw(u" and (e.Code is null or e.Code like "_s + c.Bind(QString(EscapeLike(Prefix) + u'%')) + LikeEscape
              + u')');
    const QString depts = DeptCondition(c, deptCodeColumn);
    if (!depts.isEmpty())
        c.Raw(depts);
}

// Example: departments with codes "01", "" and "02" give " and (col like '01%' or col like
// '02%')", with both values bound; a list that holds only the removed-department entry gives " and
// 1=0", which matches no row.
QString TCodeRightData::DeptCondition(TConditionBuilder &c, const QString &deptCodeColumn) const
{
    if (!DeptLimited())
        return QString();
    QStringList tests;
    for (const TDeptData &d : Depts)
        if (!d.Code.isEmpty()) // a removed department allows nothing
            tests << QString(deptCodeColumn + u" like "_s + c.Bind(QString(EscapeLike(d.Code) + u'%')) + LikeEscape);
    // Every listed department was removed, yet the operator stays limited, so the condition
    // excludes everything rather than lifting the limit.
    if (tests.isEmpty())
        return u" and 1=0"_s;
    return u" and ("_s + tests.join(u" or "_s) + u')';
}

QString HiddenValueText()
{
    return u"无权限"_s;
}

QString RemovedDeptText()
{
    return u"(已删除的部门)"_s;
}

TCodeRightData UnrestrictedCodeRight(const QString &loginId)
{
    TCodeRightData r;
    r.LoginId = loginId;
    r.IsFree = true;
    r.ValueVisible = true;
    r.PartnoVisible = true;
    r.FactoryVisible = true;
    r.DayEdit = true;
    r.ChangeHint = false;
    return r;
}

// The three queries reuse one TRecordSet, and ds points at whichever result is open at the time.
TCodeRightDatas LoadCodeRights()
{
    TCodeRightDatas out;
    TRecordSet set;
    const TDataSet *ds = set.DataSet();

    set.OpenSql(u"select LoginId from [operator] where LoginId<>'sa' order by LoginId"_s);
    // Maps each login to the index of its first record; a duplicate login still gets its own
    // record, but only the first one receives settings.
    QHash<QString, qsizetype> byLogin;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        TCodeRightData r;
        r.LoginId = textAt(ds, i, 0);
        if (!byLogin.contains(r.LoginId))
            byLogin.insert(r.LoginId, out.size());
        out << r;
    }

    set.OpenSql(u"select LoginId, [IsFree], [Prefix], ValueVisible, PartnoVisible, FactoryVisible, DayEdit, "
                u"ChangeHint, RowVer from coderight"_s);
    for (int i = 0; i < ds->RecordCount(); ++i) {
        // login names are compared exactly: "Clerk" is not "clerk"
        const auto at = byLogin.constFind(textAt(ds, i, 0));
        if (at == byLogin.constEnd())
            continue;
        TCodeRightData &r = out[*at];
        r.IsFree = boolAt(ds, i, 1);
        r.Prefix = textAt(ds, i, 2);
        r.ValueVisible = boolAt(ds, i, 3);
        r.PartnoVisible = boolAt(ds, i, 4);
        r.FactoryVisible = boolAt(ds, i, 5);
        r.DayEdit = boolAt(ds, i, 6);
        r.ChangeHint = boolAt(ds, i, 7);
        // Only a record that matched here leaves the initial -1 behind, and SaveCodeRights then
        // updates against this version instead of inserting.
        r.RowVer = ds->CellValue(i, 8).toInt();
    }

    // An allowance whose department is gone still marks the operator as
    // limited: it becomes one entry that allows nothing.
    set.OpenSql(u"select r.OperatorId, d.Id, d.Code, d.Name from deptrights r left join department d "
                u"on r.DeptId=d.Id order by r.Id"_s);
    // A set, so an operator with several removed departments still gets exactly one Id 0 entry.
    QSet<qsizetype> withRemoved;
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const auto at = byLogin.constFind(textAt(ds, i, 0));
        if (at == byLogin.constEnd())
            continue;
        // The left join yields a NULL department id when the allowance points at a department row
        // that no longer exists.
        if (ds->CellValue(i, 1).isNull()) {
            withRemoved.insert(*at);
            continue;
        }
        TDeptData d;
        d.Id = ds->CellValue(i, 1).toInt();
        d.Code = textAt(ds, i, 2);
        d.Name = textAt(ds, i, 3);
        out[*at].Depts << d;
    }
    // Appended after the loop, so the removed entry always comes last in the operator's list.
    for (qsizetype at : std::as_const(withRemoved)) {
        TDeptData removed;
        removed.Id = 0;
        removed.Name = RemovedDeptText();
        out[at].Depts << removed;
    }
    return out;
}

// Departments are compared by Id in list order, so a reordered list counts as changed; names,
// codes and RowVer play no part.
bool TCodeRightData::SameSettings(const TCodeRightData &o) const
{
    const auto keys = [](const TDeptDatas &depts) {
        QList<int> ids;
        for (const TDeptData &d : depts)
            ids << d.Id;
        return ids;
    };
    return LoginId == o.LoginId && IsFree == o.IsFree && Prefix == o.Prefix && ValueVisible == o.ValueVisible
        && PartnoVisible == o.PartnoVisible && FactoryVisible == o.FactoryVisible && DayEdit == o.DayEdit
        && ChangeHint == o.ChangeHint && keys(Depts) == keys(o.Depts);
}

// before points into loaded, keyed by login; a login missing from loaded gives nullptr, and that
// record is always written.
bool SaveCodeRights(TCodeRightDatas &rights, const TCodeRightDatas &loaded)
{
    TDatabase *db = GDatabase;
    QHash<QString, const TCodeRightData *> before;
    for (const TCodeRightData &r : loaded)
        before.insert(r.LoginId, &r);
    try {
        TTransaction transaction(db);
        TNewKeys keys(db, u"deptrights"_s);
        // versions runs parallel to rights; -2 marks a record that was skipped or not yet written.
        QList<int> versions; // the new version of each record, -2: not written
        for (const TCodeRightData &r : rights) {
            versions << -2;
            const TCodeRightData *was = before.value(r.LoginId);
            if (was && was->SameSettings(r))
                continue;
            const TDBParameters values { Param(u"IsFree"_s, r.IsFree),
                                         Param(u"Prefix"_s, r.Prefix),
                                         Param(u"ValueVisible"_s, r.ValueVisible),
                                         Param(u"PartnoVisible"_s, r.PartnoVisible),
                                         Param(u"FactoryVisible"_s, r.FactoryVisible),
                                         Param(u"DayEdit"_s, r.DayEdit),
                                         Param(u"ChangeHint"_s, r.ChangeHint) };
            // RowVer 0 or more means a stored row existed when read, so the update is refused if
            // that row has changed since; the new version comes back.
            if (r.RowVer >= 0) {
                versions.back() = RowVersion::Update(
                    db, u"coderight"_s,
                    u"[IsFree]=:IsFree, [Prefix]=:Prefix, ValueVisible=:ValueVisible, "
                    u"PartnoVisible=:PartnoVisible, FactoryVisible=:FactoryVisible, DayEdit=:DayEdit, "
                    u"ChangeHint=:ChangeHint"_s,
                    values, u"LoginId"_s, r.LoginId, r.RowVer);
            } else {
                // read without settings: settings saved meanwhile elsewhere are not replaced
                if (RowVersion::Current(db, u"coderight"_s, u"LoginId"_s, r.LoginId) >= 0)
                    throw EStaleRow(RowVersion::StaleText(db, u"coderight"_s, u"LoginId"_s, r.LoginId), false);
                RowVersion::CheckWidths(u"coderight"_s, values);
                db->ExecSql(u"insert into coderight( LoginId, [IsFree], [Prefix], ValueVisible, PartnoVisible, "
                            u"FactoryVisible, DayEdit, ChangeHint ) values (:LoginId,:IsFree,:Prefix,:ValueVisible,"
                            u":PartnoVisible,:FactoryVisible,:DayEdit,:ChangeHint)"_s,
                            TDBParameters { Param(u"LoginId"_s, r.LoginId) } + values);
                // A freshly inserted row starts at version 0.
                versions.back() = 0;
            }
            // The department rows of a written operator are replaced wholesale with fresh keys;
            // the Id 0 entry is stored with a NULL DeptId, which LoadCodeRights reads back as a
            // removed department.
            db->ExecSql(u"delete from deptrights where OperatorId=:OperatorId"_s,
                        { Param(u"OperatorId"_s, r.LoginId) });
            for (const TDeptData &d : r.Depts)
                db->ExecSql(u"insert into deptrights(Id, OperatorId, DeptId)values(:Id,:OperatorId,:DeptId)"_s,
                            { Param(u"Id"_s, keys.Next()), Param(u"OperatorId"_s, r.LoginId),
                              Param(u"DeptId"_s, d.Id > 0 ? QVariant(d.Id) : QVariant()) });
        }
        // the settings of operators deleted meanwhile
        db->ExecSql(u"delete from deptrights where not exists (select 1 from [operator] o where "
                    u"o.LoginId=deptrights.OperatorId)"_s);
        // 'sa' is never an operator in these lists, so its row is spared explicitly.
        db->ExecSql(u"delete from coderight where LoginId<>'sa' and not exists (select 1 from [operator] o where "
                    u"o.LoginId=coderight.LoginId)"_s);
        keys.Commit();
        transaction.Commit();
        // Versions reach rights only after the commit, so after a failure the records keep the
        // versions they were read with and a retry is checked against them.
        for (qsizetype i = 0; i < rights.size(); ++i)
            if (versions.at(i) >= 0)
                rights[i].RowVer = versions.at(i);
        return true;
    } catch (const EStaleRow &) {
        throw;
    } catch (const EAbort &) {
        throw;
    } catch (const EZqError &e) {
        // the guard has rolled back on the way out of the block
        ShowInfo(u"保存时出错,系统返回如下提示:\r\n\r\n"_s + e.Message());
        return false;
    }
}

// keepList is placed into the SQL text and not bound. The first statement turns every allowance of
// an operator who keeps no department into a NULL one. Because "NULL not in (...)" is never true,
// the delete then spares those rows. Example, keep "1,2,3": an operator with 3 and 7 loses 7; an
// operator with only 7 keeps one row with a NULL DeptId.
void ForgetRemovedDepts(TDatabase *db, const QString &keepList)
{
    db->ExecSql(u"update deptrights set DeptId=null where DeptId not in (%1) and not exists (select 1 from "
                u"deptrights k where k.OperatorId=deptrights.OperatorId and k.DeptId in (%1))"_s.arg(keepList));
    db->ExecSql(u"delete from deptrights where DeptId not in (%1)"_s.arg(keepList));
}

// 'sa' starts with everything allowed and everyone else with everything hidden. A stored record
// replaces the defaults whole. LoadCodeRights lists no 'sa' login, so that login always keeps its
// defaults.
void SetupCurrentCodeRight(const TOperator &op)
{
    const bool sa = op.IsSa();
    TCodeRightData r;
    r.LoginId = op.LoginId;
    r.IsFree = sa;
    r.ValueVisible = sa;
    r.PartnoVisible = sa;
    r.FactoryVisible = sa;
    r.DayEdit = sa;
    r.ChangeHint = false;
    const TCodeRightDatas stored = LoadCodeRights();
    for (const TCodeRightData &s : stored)
        if (s.LoginId == op.LoginId) {
            r = s;
            break;
        }
    if (!CurrentCodeRight)
        CurrentCodeRight = new TCodeRightData();
    *CurrentCodeRight = r;
}
