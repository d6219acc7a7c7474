#pragma once

#include "data/RecordSet.h"
#include "ledger/CodeRight.h"
#include "proj/Operator.h"
#include "support/TestDb.h"

#include <QDateTime>
#include <QList>
#include <QStringList>

// Four departments (01 with its sub-department 0101, 02 with 0201) and three
// items, one in each of 01, 0101 and 0201, with a model and a maker; "sa" is
// logged in and sees everything.
class MaintenanceTest : public DbTest
{
protected:
    void SetUp() override;
    void TearDown() override
    {
        CurrentOperator = m_savedOperator;
        CurrentCodeRight = m_savedRight;
        DbTest::TearDown();
    }

    void LogIn(const QString &loginId, const QString &name, const QList<int> &rights = {})
    {
        op = TOperator();
        op.LoginId = loginId;
        op.Name = name;
        op.Rights = RightsText(rights);
        CurrentOperator = &op;
    }

    // A limited operator's view: no prefix, no departments, hidden values.
    static TCodeRightData Limited()
    {
        TCodeRightData r;
        r.LoginId = QStringLiteral("wang");
        return r;
    }
    static TDeptData Dept(int id, const QString &code)
    {
        TDeptData d;
        d.Id = id;
        d.Code = code;
        return d;
    }

    // Every row of the table, as text, in key order.
    QString Dump(const QString &table, const QString &key = QStringLiteral("Id"));

    static QDateTime At(int y, int m, int d, int h = 0, int min = 0)
    {
        return QDateTime(QDate(y, m, d), QTime(h, min));
    }

    TOperator op;

private:
    TOperator *m_savedOperator = nullptr;
    TCodeRightData *m_savedRight = nullptr;
};
