#include "ControlsGuard.h"

TControlsGuard::TControlsGuard(TDataSet &ds, TCursor cursor)
    : m_ds(ds)
    , m_mark(cursor == RestoreCursor ? ds.GetBookmark() : -1)
{
    m_ds.DisableControls();
}

TControlsGuard::~TControlsGuard()
{
    try {
        if (m_mark >= 0 && m_ds.BookmarkValid(m_mark))
            m_ds.GotoBookmark(m_mark);
    } catch (...) {
        // the row cannot be reached any more; the cursor stays where it is
    }
    m_ds.EnableControls();
}
