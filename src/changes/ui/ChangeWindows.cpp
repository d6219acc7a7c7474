#include "ChangeWindows.h"

#include "DiscardFrms.h"
#include "MoveFrms.h"
#include "RentFrms.h"
#include "StateFrms.h"
#include "data/ZqLib.h"

#include <QPointer>
#include <map>

using namespace Qt::StringLiterals;

namespace {

QPointer<TChangeListFrm> &listOf(TChangeKind kind)
{
    // one entry per kind, however many kinds there are
    static std::map<TChangeKind, QPointer<TChangeListFrm>> lists;
    return lists[kind];
}

TChangeListFrm *makeList(TChangeKind kind)
{
    switch (kind) {
    case TChangeKind::Repair: // the repair list opens on its own
        return nullptr;
    case TChangeKind::Move:
        return new TMoveListFrm(ZqMainForm());
    case TChangeKind::State:
        return new TStateListFrm(ZqMainForm());
    case TChangeKind::Discard:
        return new TDiscardListFrm(ZqMainForm());
    case TChangeKind::Rent:
        return new TRentListFrm(ZqMainForm());
    }
    return nullptr;
}

} // namespace

TChangeListFrm *OpenChangeList(TChangeKind kind)
{
    return listOf(kind).data();
}

TChangeListFrm *ShowChangeList(TChangeKind kind)
{
    // the rentals' right is asked every time, also of a list already open
    // (it may have been taken away since)
    if (kind == TChangeKind::Rent)
        TRent::CanOpenList();
    QPointer<TChangeListFrm> &list = listOf(kind);
    if (!list)
        list = makeList(kind);
    if (!list)
        return nullptr;
    list->show();
    list->raise();
    list->activateWindow();
    return list;
}

TChangeEditFrm *MakeChangeEditor(TChangeKind kind)
{
    switch (kind) {
    case TChangeKind::Repair: // the repair editor opens on its own
        return nullptr;
    case TChangeKind::Move:
        return TMoveEditFrm::Create(ZqMainForm());
    case TChangeKind::State:
        return TStateEditFrm::Create(ZqMainForm());
    case TChangeKind::Discard:
        return TDiscardEditFrm::Create(ZqMainForm());
    case TChangeKind::Rent:
        return TRentEditFrm::Create(ZqMainForm());
    }
    return nullptr;
}

TChangeEditFrm *OpenChange(TChangeKind kind, int id)
{
    TChangeEditFrm *editor = MakeChangeEditor(kind);
    if (!editor)
        return nullptr;
    if (!editor->LoadRequest(id)) {
        delete editor;
        ShowInfo(u"该记录已不存在."_s);
        return nullptr;
    }
    editor->show();
    return editor;
}

TChangeEditFrm *NewChange(TChangeKind kind, const TAssetData &asset)
{
    TChangeEditFrm *editor = MakeChangeEditor(kind);
    if (!editor)
        return nullptr;
    editor->show();
    editor->NewRequest(asset);
    // a window opened only for this request goes when none was started
    if (editor->Mode() == TChangeEditFrm::mdBlank) {
        delete editor;
        return nullptr;
    }
    return editor;
}
