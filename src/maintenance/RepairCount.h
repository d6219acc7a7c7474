#pragma once

#include "data/RecordSet.h"
#include "ledger/CodeRight.h"

class TRepairWhere;

// The repair orders of all six kinds as the repair statistics count them:
// the repair date, the cost, the equipment and its department now, and the
// kind. Only the filter's kind applies; orders without a repair date and
// orders of equipment outside the operator's limits are left out.
class TRepairCount : public TQuerySet
{
    TCodeRightData m_codeRight;

public:
    explicit TRepairCount(TDatabase *db = nullptr);

    TField *RepairDateFld;
    TField *RepairCostFld;
    TField *AssetIdFld;
    TField *UseDeptIdFld;
    TField *SourceKindFld;

    // The logged-in operator's limits apply unless the owner sets others.
    void SetCodeRight(const TCodeRightData &right) { m_codeRight = right; }

    // Reads the orders; answers the record count.
    int Open(TRepairWhere *where);
};
