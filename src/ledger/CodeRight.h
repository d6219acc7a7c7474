#pragma once

#include "Dept.h"

#include <QList>
#include <QString>

class TConditionBuilder;
class TDatabase;
class TOperator;

// What one operator may see of the equipment ledger (tables coderight and
// deptrights): equipment whose code starts with Prefix (empty: any code),
// equipment used by the listed departments and their sub-departments (empty
// list: every department), and whether the value, the model and the maker
// show. A listed department that has since been removed stays on the list
// with Id 0 and no code: it limits without allowing anything, so removing
// departments never lifts an operator's limit. Postfix, BeginInt, EndInt,
// Digit and Notes are carried but not applied.
struct TCodeRightData
{
    QString LoginId;
    bool IsFree = false; // the editor's choice "不限制"
    QString Prefix;
    QString Postfix;
    int BeginInt = 0;
    int EndInt = 0;
    int Digit = 0;
    TDeptDatas Depts; // Id, Code and Name of each allowed department
    bool ValueVisible = false;
    bool PartnoVisible = false;
    bool FactoryVisible = false;
    bool DayEdit = false;
    bool ChangeHint = false;
    QString Notes;
    int RowVer = -1; // the version of the stored settings as read; -1: there were none

    // Whether the settings and the departments (by key) are the same.
    bool SameSettings(const TCodeRightData &other) const;

    // Whether the operator sees only the equipment of listed departments.
    bool DeptLimited() const { return !Depts.isEmpty(); }
    // The department limit as a condition fragment (" and (...)") over the
    // column of the equipment's department code, its values bound through c:
    // the listed departments that still exist with their sub-departments,
    // nothing at all when none exists any more, empty when not limited.
    QString DeptCondition(TConditionBuilder &c, const QString &deptCodeColumn) const;
    // Both row limits added to c: the code prefix over e.Code (an item
    // without a code passes it, as in the equipment ledger) and the
    // department limit over the given column.
    void AddRowLimits(TConditionBuilder &c, const QString &deptCodeColumn) const;
    // The same masks without the limits on rows (prefix and departments):
    // for reading one record by its key, so that stepping through the keys
    // never lands on a gap.
    TCodeRightData MasksOnly() const
    {
        TCodeRightData right = *this;
        right.Prefix.clear();
        right.Depts.clear();
        return right;
    }
};
using TCodeRightDatas = QList<TCodeRightData>;

// The record of the logged-in operator (created and freed with the project's
// shared objects; set up at every login).
extern TCodeRightData *CurrentCodeRight;

// What the lists show in place of a value the operator may not see.
QString HiddenValueText();

// The name the access-control window shows for a listed department that has
// been removed.
QString RemovedDeptText();

// A record that restricts nothing: no prefix, no departments, every value
// shown. What "sa" gets, and what a ledger set uses when nobody logged in.
TCodeRightData UnrestrictedCodeRight(const QString &loginId = QString());

// One record per operator except "sa", in login-name order, each filled from
// its stored settings when there are any (otherwise everything false, no
// prefix, no departments). The departments that no longer exist are one
// entry with Id 0 at the end of the list.
TCodeRightDatas LoadCodeRights();

// Part of a save that removes every department but those listed in keepList
// (ids separated by commas, see KeepList), before they go: the allowances for
// the removed departments go with them, so a new department that takes a
// freed id never inherits one, except that an operator who had no other
// department keeps one allowance for none and so stays limited.
void ForgetRemovedDepts(TDatabase *db, const QString &keepList);

// Stores the settings of every operator of the list whose settings differ
// from those in loaded (the same operators as read; without it every one is
// written), in one transaction: each only while its stored settings are
// still those read (RowVer), so that a change another workstation saved
// meanwhile is never overwritten: then nothing is written and EStaleRow
// says who changed them. The department rows of a written operator take
// new keys. Settings of operators that no longer exist are removed. On
// another error everything is rolled back, the message is shown and the
// answer is false. The records written then hold their new versions.
bool SaveCodeRights(TCodeRightDatas &rights, const TCodeRightDatas &loaded = {});

// The login's part: "sa" sees everything; every other operator starts with
// everything hidden and takes his stored record whole when there is one with
// exactly his login name. Creates CurrentCodeRight when it does not exist yet.
void SetupCurrentCodeRight(const TOperator &op);
