#pragma once

#include "DataSet.h"

#include <functional>
#include <memory>

// An in-memory table whose columns are declared in code: the base of the
// filter objects and of the statistics tables.
class TZqClientDataSet
{
public:
    TZqClientDataSet();
    virtual ~TZqClientDataSet();
    TZqClientDataSet(const TZqClientDataSet &) = delete;
    TZqClientDataSet &operator=(const TZqClientDataSet &) = delete;

    TDataSet *DataSet() const { return m_dataSet.get(); }

    // Progress of a long fill: the number of source rows and the current one.
    // The base never raises it; fills that take long do, once per source row.
    std::function<void(int count, int position)> OnProgress;
    void DoProgress(int count, int position) const
    {
        if (OnProgress)
            OnProgress(count, position);
    }

    // A field with the class's default size and no display width.
    TField *AddField(TFieldType type, const QString &name, bool visible, const QString &label = QString());
    // A field with a size: above 20 it becomes the smaller of the size and
    // 140; 20 or less keeps the class's default.
    TField *AddFieldDef(TFieldType type, const QString &name, int size, bool visible, const QString &label = QString());
    void ClearFields() { m_dataSet->ClearFields(); }
    // Builds the empty table from the declared fields and opens it.
    void CreateDataSet() { m_dataSet->CreateDataSet(); }
    // Sum of a float field over all rows; the cursor is left where it was.
    double SumOf(TField *field) const;

protected:
    std::unique_ptr<TDataSet> m_dataSet;
};
