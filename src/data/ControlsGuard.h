#pragma once

#include "DataSet.h"

// Keeps the views of a data set quiet while code walks or changes its rows:
// the controls are disabled while the guard lives and enabled again when it
// goes out of scope, also when an exception passes. With RestoreCursor the
// cursor is also put back on the row it was on, when that row is still in
// view.
//
//     TControlsGuard quiet(*ds, TControlsGuard::RestoreCursor);
//     for (ds->First(); !ds->Eof(); ds->Next()) ...
class TControlsGuard
{
public:
    enum TCursor { LeaveCursor, RestoreCursor };

    explicit TControlsGuard(TDataSet &ds, TCursor cursor = LeaveCursor);
    ~TControlsGuard();
    TControlsGuard(const TControlsGuard &) = delete;
    TControlsGuard &operator=(const TControlsGuard &) = delete;

private:
    TDataSet &m_ds;
    TDataSet::TBookmark m_mark = -1;
};
