#pragma once

#include "Dept.h"

#include <QList>
#include <QString>

class TOperator;

// What one operator may see of the equipment ledger (tables coderight and
// deptrights): equipment whose code starts with Prefix (empty: any code),
// equipment used by the listed departments and their sub-departments (empty:
// every department), and whether the value, the model and the maker show.
// Postfix, BeginInt, EndInt, Digit and Notes are carried but not applied.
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
};
using TCodeRightDatas = QList<TCodeRightData>;

// The record of the logged-in operator (created and freed with the project's
// shared objects; set up at every login).
extern TCodeRightData *CurrentCodeRight;

// What the lists show in place of a value the operator may not see.
QString HiddenValueText();

// A record that restricts nothing: no prefix, no departments, every value
// shown. What "sa" gets, and what a ledger set uses when nobody logged in.
TCodeRightData UnrestrictedCodeRight(const QString &loginId = QString());

// One record per operator except "sa", in login-name order, each filled from
// its stored settings when there are any (otherwise everything false, no
// prefix, no departments).
TCodeRightDatas LoadCodeRights();

// Replaces the stored settings of every operator by the list, in one
// transaction; the deptrights rows are numbered 1, 2, 3 ... anew. On an error
// everything is rolled back, the message is shown and the answer is false.
bool SaveCodeRights(const TCodeRightDatas &rights);

// The login's part: "sa" sees everything; every other operator starts with
// everything hidden and takes his stored record whole when there is one with
// exactly his login name. Creates CurrentCodeRight when it does not exist yet.
void SetupCurrentCodeRight(const TOperator &op);
