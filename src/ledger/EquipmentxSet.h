#pragma once

#include "CodeRight.h"
#include "data/RecordSet.h"
#include "fields/FieldRecords.h"

#include <QString>

// The extension record of one piece of equipment (table equipmentsx): the
// style it was saved with and one column per user field of the extension,
// read together with the equipment's own code, name and model.
class TEquipmentxSet : public TQuerySet
{
public:
    // Declares the fixed fields and one field per user field placed in any
    // box of the extension; an unknown type code raises an error.
    explicit TEquipmentxSet(TDatabase *db = nullptr);

    // Opens the row of the equipment (a piece without an extension row still
    // gives one row, with null values); true when exactly one row came back.
    bool OpenExtension(int assetId);
    // Fills the fields of the style's box (the stored style's box when the
    // style has none) with the values of the open row; the key is AssetId.
    void ReadStyle(REditStyle &style) const;
    // Writes the physical fields: an update of the row read (only while it is
    // unchanged since), else an insert (only while the equipment is there and
    // has no extension row yet), in one transaction. The style then holds the
    // row's new version. A row changed, added or gone meanwhile throws
    // EStaleRow and nothing is written.
    static bool SaveExtension(REditStyle &style);

    static inline const QString KeyColumn = QStringLiteral("AssetId");

private:
    static TFieldType fieldClass(int typeCode);

    // the operator's access record as it stood when the set was created
    TCodeRightData m_codeRight;
};
