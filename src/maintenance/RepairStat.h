#pragma once

#include "data/ClientDataSet.h"
#include "ledger/CodeRight.h"

#include <QList>
#include <QString>
#include <memory>

class TRepairWhere;

// The repair statistics: per key (an item of equipment or a department) the
// number of orders (A), the sum of their costs (B) and both as text (X,
// "12.50(2)") in each month, quarter, weekday and year of the repair date and
// in total. Each cost is rounded to cents before it is added. Rows come in the
// order in which their keys are first met. The descriptive columns come first;
// what they hold is up to the kind of statistics.
class TRepairStat : public TZqClientDataSet
{
    std::unique_ptr<TRepairWhere> m_where;

public:
    ~TRepairStat() override;

    TRepairWhere *const Where;

    // The logged-in operator's limits apply unless the owner sets others.
    void SetCodeRight(const TCodeRightData &right) { m_codeRight = right; }

    // Rebuilds the table from all repair orders the filter's kind and the
    // operator's limits let through; reports progress once per order.
    void Calculate();

    // The years that have columns, as the last run found them.
    const QList<int> &Years() const { return m_years; }

    // The bucket names in column order, without the years: "Jan" ... "Dec",
    // "Spring" ... "Winter", "Monday" ... "Sunday", "Total".
    static QStringList BucketNames();

protected:
    TRepairStat();
    // Declares the key and the descriptive columns.
    virtual void DeclareLeading() = 0;
    // The key of an order: the equipment or its department (0 for none).
    virtual bool ByDepartment() const = 0;
    // Reads what the descriptive columns show, before the rows are written.
    virtual void OpenLookup() = 0;
    // Appends the descriptive columns of the key's row (the columns after
    // the key) while the table is being loaded.
    virtual void AppendDescription(int key) = 0;
    virtual void CloseLookup() = 0;

    TCodeRightData m_codeRight;

private:
    QList<int> m_years;
};

// The repair statistics per item of equipment, described as the ledger shows
// it to the operator.
class TRepairAssetStat : public TRepairStat
{
public:
    TRepairAssetStat();
    ~TRepairAssetStat() override;

protected:
    void DeclareLeading() override;
    bool ByDepartment() const override { return false; }
    void OpenLookup() override;
    void AppendDescription(int key) override;
    void CloseLookup() override;

private:
    struct TLookup;
    std::unique_ptr<TLookup> m_lookup;
};

// The repair statistics per department the equipment is in now; orders of
// equipment without a department are counted under key 0 ("未知0").
class TRepairDeptStat : public TRepairStat
{
public:
    TRepairDeptStat();
    ~TRepairDeptStat() override;

protected:
    void DeclareLeading() override;
    bool ByDepartment() const override { return true; }
    void OpenLookup() override;
    void AppendDescription(int key) override;
    void CloseLookup() override;

private:
    struct TLookup;
    std::unique_ptr<TLookup> m_lookup;
};
