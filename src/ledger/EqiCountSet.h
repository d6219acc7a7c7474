#pragma once

#include "data/ClientDataSet.h"

#include <QString>

class TAssetSet;

// The group table of the equipment statistics: the number of pieces of
// equipment, the total of their values and of their durable years per value
// of one ledger column, over the ledger's rows in view. Groups come in the
// order in which their value first occurs; an empty value is a group too.
class TEqiCountSet : public TZqClientDataSet
{
public:
    TEqiCountSet();

    TField *ItmFld = nullptr;
    TField *CntFld = nullptr;
    TField *FndFld = nullptr;
    TField *DurableYearsFld = nullptr;

    // The ledger counted; the operator's value right comes with it.
    void SetSourceSet(TAssetSet *set);
    // A data set with the ledger's fields; HIDEVALUES says the operator may
    // not see the values: the value totals then read HiddenValueText().
    void SetSource(TDataSet *dataSet, bool hideValues);

    // Groups the source's rows in view by FIELDNAME in one pass; nothing
    // happens when the source has no such field.
    void CountBy(const QString &fieldName);

private:
    void declareFields(bool hideValues);

    TDataSet *m_source = nullptr;
    bool m_hideValues = false;
    bool m_declaredHidden = false;
};
