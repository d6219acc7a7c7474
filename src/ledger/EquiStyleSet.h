#pragma once

#include <QList>
#include <QString>

// A style of the extension window: its name and its field box.
struct TEquiStyleData
{
    int Id = 0;
    QString Name;
    int BoxId = 0;
    int RowVer = 0; // the version of the row as read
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
    // Renames the style while its row is unchanged since it was read (its
    // version then moves on in the record); otherwise EStaleRow.
    static bool RenameStyle(TEquiStyleData &style);
    // How many extension records were saved with the style.
    static int UseCount(int styleId);
    // The style that records of a deleted style move to: the style with the
    // smallest Id besides the given one, or 0 when there is none.
    static int DefaultStyleId(int exceptId);
    // Deletes the style and its box in one transaction. Records saved with it
    // move to the default style first; when there is none and records use
    // it, nothing is deleted and the answer is false. A style changed or
    // deleted meanwhile elsewhere throws EStaleRow.
    static bool DeleteStyle(const TEquiStyleData &style);
};
