#pragma once

#include "data/RecordSet.h"
#include "fields/FieldRecords.h"

#include <QList>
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
    // Writes the physical fields: an update of the row, else an insert.
    static bool SaveExtension(const REditStyle &style);

    static inline const QString KeyColumn = QStringLiteral("AssetId");

private:
    static TFieldType fieldClass(int typeCode);
};

// A style of the extension window: its name and its field box.
struct TEquiStyleData
{
    int Id = 0;
    QString Name;
    int BoxId = 0;
};
using TEquiStyleDatas = QList<TEquiStyleData>;

// The styles (table equistyles).
class TEquiStyleSet
{
public:
    // Every style, by Id.
    static TEquiStyleDatas LoadStyles();
    // A new style with a box of its own that holds the system fields of the
    // extension, so that a record can be saved with it at once; the record
    // then carries both ids.
    static bool AddStyle(TEquiStyleData &style);
    // True when exactly one row was renamed.
    static bool RenameStyle(const TEquiStyleData &style);
    // How many extension records were saved with the style.
    static int UseCount(int styleId);
    // The style that records of a deleted style move to: the style with the
    // smallest Id besides the given one, or 0 when there is none.
    static int DefaultStyleId(int exceptId);
    // Deletes the style and its box in one transaction. Records saved with it
    // move to the default style first; when there is none and records use
    // it, nothing is deleted and the answer is false.
    static bool DeleteStyle(const TEquiStyleData &style);
};
