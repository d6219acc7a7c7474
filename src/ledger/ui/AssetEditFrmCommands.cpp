// The commands of the equipment card and the two ways of opening it.

#include "AccessoriesFrm.h"
#include "AssetDocFrm.h"
#include "AssetEditFrm.h"
#include "AssetPhotoFrm.h"
#include "EqiEventFrm.h"
#include "EquiKindFrm.h"
#include "EquiStatusFrm.h"
#include "data/Prompter.h"
#include "forms/StaleSave.h"
#include "grids/ZqDateTimePicker.h"
#include "proj/Operator.h"
#include "proj/ui/ProjRep.h"

#include <QListWidget>
#include <QPushButton>
#include <QTime>

using namespace Qt::StringLiterals;

namespace {

// The template group of the equipment card.
constexpr int CardPrintGroup = 141;

} // namespace

// Both pickers are shared by every card and stay empty std::function objects until assigned; the
// card tests them before calling.
std::function<void(QWidget *, const std::function<void(const TAssetData &)> &)> TAssetEditFrm::AssetOpener;
std::function<void(QWidget *, const TAssetData &)> TAssetEditFrm::SpecialEditor;

void TAssetEditFrm::ShowEmpty()
{
    // m_lastId is left as it was, so Cancel can still go back to the last saved record after the
    // card is emptied.
    m_id = 0;
    fill(TAssetData());
    setMode(0);
    // nothing to add photos or accessories to
    if (m_photos)
        m_photos->ShowRecord(TAssetData());
    if (m_accessories)
        m_accessories->ShowRecord(TAssetData());
}

void TAssetEditFrm::NewRecord()
{
    TAssetData d;
    d.Addman = CurrentOperator ? CurrentOperator->LoginId : QString();
    const QDateTime now = QDateTime::currentDateTime();
    // The time is rebuilt from hour, minute and second, so 10:15:30.487 is stored as 10:15:30.
    d.AddTime = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
    // An Id of 0 marks the record as new. m_lastId still names the record shown before, which
    // Cancel reloads.
    m_id = 0;
    fill(d);
    setMode(2);
    // the item shown before is no longer the card's: nothing to add photos
    // or accessories to until the new one is saved
    if (m_photos)
        m_photos->ShowRecord(TAssetData());
    if (m_accessories)
        m_accessories->ShowRecord(TAssetData());
    edtCode1->setFocus();
}

void TAssetEditFrm::ShowRecord(const TAssetData &data)
{
    m_id = data.Id;
    m_rowVer = data.RowVer;
    // Only positive Ids become the fallback, so showing an unsaved record keeps the previous one.
    if (data.Id > 0)
        m_lastId = data.Id;
    fill(data);
    setMode(1);
    // The open photos and accessories windows switch with every record shown.
    if (m_photos)
        m_photos->ShowRecord(data);
    if (m_accessories)
        m_accessories->ShowRecord(data);
}

bool TAssetEditFrm::LoadRecord(int id)
{
    TAssetData d;
    // On failure nothing on the card changes; the caller decides what follows.
    if (!TAssetSet::LoadData(id, d))
        return false;
    ShowRecord(d);
    return true;
}

bool TAssetEditFrm::required(QWidget *box, const QString &value, const QString &message)
{
    // A value of only spaces counts as empty.
    if (!value.trimmed().isEmpty())
        return true;
    GPrompter().Message(Prompter::Icon::Warning, message);
    box->setFocus();
    return false;
}

bool TAssetEditFrm::Save()
{
    // the model is checked on its true value: a masked box shows stars only
    const QString partNo = m_maskPartNo ? m_partNo : edtPartNo1->text();
    // The code is checked first, then the name, then the model. The first one that fails warns and
    // takes the focus, and the later ones are not checked.
    if (!required(edtCode1, edtCode1->text(), u"\r\n设备编号必须填写.\t"_s)
        || !required(edtEqiName1, edtEqiName1->text(), u"\r\n设备名称必须填写.\t"_s)
        || !required(edtPartNo1, partNo, u"\r\n型号规格必须填写.\t"_s))
        return false;
    TAssetData d = Data();
    // d is captured by reference, so ShowRecord and OnSaved see d as the save left it.
    if (!SaveOrReload([&d] { return TAsset::Save(d); }, [this] { Cancel(); }))
        return false;
    ShowRecord(d);
    if (OnSaved)
        OnSaved(d);
    return true;
}

void TAssetEditFrm::Cancel()
{
    // For a new record the card falls back to the last saved one. For example, after showing 12,
    // pressing New and then Cancel reloads 12; if 12 can no longer be read, the card goes empty.
    const int id = m_id > 0 ? m_id : m_lastId;
    if (id > 0 && LoadRecord(id))
        return;
    ShowEmpty();
}

void TAssetEditFrm::step(bool next)
{
    int id = m_id;
    bool found;
    // The opener's ledger order is used when one is wired, else the table's own seek from the
    // current Id.
    if (next ? bool(OnNext) : bool(OnPrior))
        found = next ? OnNext(id) : OnPrior(id);
    else
        found = TAsset::Seek(id, next ? TAssetSet::SeekNext : TAssetSet::SeekPrior);
    // No neighbour, a non-positive Id or a failed read all leave the card empty. Stepping past
    // either end therefore clears it.
    if (found && id > 0 && LoadRecord(id))
        return;
    ShowEmpty();
}

void TAssetEditFrm::Print()
{
    // Printing needs a saved record that is not being edited.
    if (m_mode != 1 || m_id <= 0)
        return;
    TAsset::CanPrint();
    TAssetSet card;
    // The local set is filtered by this Id alone, apart from the ledger's own set.
    card.Where->Clear();
    card.Where->AstIdFld->SetAsInteger(m_id);
    card.Open();
    TProjRep::PrintDialog(this, { card.DataSet() }, CardPrintGroup);
}

bool TAssetEditFrm::Delete()
{
    const TAssetData d = Data();
    if (!SaveOrReload([&d] { return TAsset::Delete(d); }, [this] { Cancel(); }))
        return false;
    // the neighbour after it, else the one before, else nothing
    int id = d.Id;
    // The next row is tried first. If there is none, or the same Id comes back, the search
    // restarts from the deleted Id towards the prior row. For example, deleting the last of three
    // rows shows row two.
    bool found = OnNext ? OnNext(id) : TAsset::Seek(id, TAssetSet::SeekNext);
    if (!found || id <= 0 || id == d.Id) {
        id = d.Id;
        found = OnPrior ? OnPrior(id) : TAsset::Seek(id, TAssetSet::SeekPrior);
    }
    if (!(found && id > 0 && id != d.Id && LoadRecord(id)))
        ShowEmpty();
    // The ledger drops its row only after the card has moved off it.
    if (OnDeleted)
        OnDeleted(d.Id);
    return true;
}

void TAssetEditFrm::EditStatusesAction()
{
    const TEquiStateData *selected = cbxStatus1->SelectedStatus();
    // A copy is kept because the selection pointer may refer into the list that LoadStatuses
    // refills.
    const TEquiStateData before = selected ? *selected : TEquiStateData();
    if (!EditStatuses(this))
        return;
    // reloading the list is no change of the record
    const bool loading = m_loading;
    // The old flag is restored rather than cleared, so a reload inside an outer load keeps that
    // load's flag.
    m_loading = true;
    cbxStatus1->LoadStatuses();
    cbxStatus1->SelectStatus(before);
    m_loading = loading;
}

void TAssetEditFrm::PickKindsAction()
{
    QStringList names = kindLines();
    if (!PickKinds(this, names))
        return;
    lstKinds1->clear();
    lstKinds1->addItems(names);
    // A changed kind list puts the card into editing.
    setMode(2);
}

TAssetPhotoFrm *TAssetEditFrm::PhotosAction()
{
    if (m_mode != 1 || m_id <= 0)
        return nullptr;
    // The QPointer turns null once the window is destroyed, so a closed photos window is created
    // anew.
    if (!m_photos)
        m_photos = new TAssetPhotoFrm(this);
    m_photos->ShowRecord(Data());
    m_photos->show();
    m_photos->raise();
    return m_photos;
}

TAssetDocFrm *TAssetEditFrm::DocumentsAction()
{
    if (m_mode != 1 || m_id <= 0)
        return nullptr;
    // Each call opens another documents window owned by the card.
    auto *documents = new TAssetDocFrm(this);
    documents->ShowEquipment(m_id);
    documents->show();
    return documents;
}

void TAssetEditFrm::AccessoriesAction()
{
    if (m_mode != 1)
        return;
    if (m_accessories) {
        m_accessories->ShowRecord(Data());
        m_accessories->show();
        m_accessories->raise();
        return;
    }
    // The window that ShowAccessories returns is kept, so later calls reuse it.
    m_accessories = ShowAccessories(this, Data());
}

TAccessoriesFrm *TAssetEditFrm::Accessories() const
{
    return m_accessories.data();
}

void TAssetEditFrm::NotesAction()
{
    if (m_mode == 1)
        ShowEqiEvents(this, m_id);
}

namespace {

TAssetEditFrm *wiredCard(QWidget *parent, TAssetSet *set)
{
    // Without a parent the card belongs to the main form.
    auto *card = new TAssetEditFrm(parent ? parent : ZqMainForm());
    // Without a set, stepping uses TAsset::Seek, and saving or deleting updates no ledger.
    if (set) {
        card->OnSaved = [set](TAssetData &d) { return set->PutRow(d); };
        card->OnPrior = [set](int &id) { return set->PriorId(id); };
        card->OnNext = [set](int &id) { return set->NextId(id); };
        card->OnDeleted = [set](int id) { return set->RemoveRow(id); };
    }
    return card;
}

} // namespace

TAssetEditFrm *NewAsset(QWidget *parent, TAssetSet *set)
{
    // The right is checked before any card is created.
    TAsset::CanAdd();
    TAssetEditFrm *card = wiredCard(parent, set);
    card->show();
    card->NewRecord();
    return card;
}

TAssetEditFrm *OpenAsset(QWidget *parent, TAssetSet *set, const TAssetData &data)
{
    TAssetEditFrm *card = wiredCard(parent, set);
    card->show();
    card->ShowRecord(data);
    return card;
}
