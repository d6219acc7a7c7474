#pragma once

#include "data/ClientDataSet.h"
#include "data/CustomWhere.h"
#include "ledger/CodeRight.h"

#include <memory>

// The date range of the accident analysis; the end date takes in its whole
// day, an empty date sets no bound.
class TAccidentCountWhere : public TCustomWhere
{
public:
    TAccidentCountWhere();

    TField *AccDate1Fld;
    TField *AccDate2Fld;

    // The conditions on the accidents' date, each starting with " and ",
    // after the values still pending in bound controls were taken.
    TConditionBuilder Conditions();
};

// The accident analysis: the accidents of the range by the department where
// they happened, by level and by nature, each group with its number of
// accidents, its loss and its share of both in percent, and a total row.
// Accidents of equipment outside the operator's limits are not counted.
class TAccidentCountSet : public TZqClientDataSet
{
    std::unique_ptr<TAccidentCountWhere> m_where;
    TCodeRightData m_codeRight;

public:
    TAccidentCountSet();
    ~TAccidentCountSet() override;

    TAccidentCountWhere *const Where;

    TField *CatalogFld;
    TField *ObjectFld;
    TField *TqtyFld;
    TField *TqrateFld;
    TField *TfundFld;
    TField *TfrateFld;

    // The logged-in operator's limits apply unless the owner sets others.
    void SetCodeRight(const TCodeRightData &right) { m_codeRight = right; }

    // Recomputes the table from the database; the cursor ends on the first row.
    void Open();
};
