/*
 * Modal equipment picker over a TAssetSet it owns. The set is opened in the constructor, shown in
 * a TGridcx, and narrowed by the grid's quick filter as the search text changes. CloseQuery
 * refuses to close on an empty set and otherwise lets OnPicked, when set, decide with the current
 * row. PickAsset and ChooseAsset build the form on the stack, run it modally, and hand back the
 * chosen record.
 */
#include "AssetPickFrm.h"

#include "data/DataSet.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "grids/Gridcx.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TAssetPickFrm::TAssetPickFrm(QWidget *parent)
    : TADlgFrm(parent)
    , m_set(std::make_unique<TAssetSet>())
{
    setObjectName(u"AssetPickFrm"_s);
    setWindowTitle(u"请选择设备"_s);
    resize(760, 480);

    auto *layout = new QVBoxLayout(ClientArea);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *searchRow = new QHBoxLayout();
    auto *label = new QLabel(u"关键字搜索"_s, ClientArea);
    edtSearch1 = new QLineEdit(ClientArea);
    edtSearch1->setObjectName(u"edtSearch1"_s);
    label->setBuddy(edtSearch1);
    searchRow->addWidget(label);
    searchRow->addWidget(edtSearch1, 1);
    layout->addLayout(searchRow);

    // The set is opened before the grid is built because the grid binds to its DataSet.
    m_set->Open();
    auto *gridArea = new QWidget(ClientArea);
    layout->addWidget(gridArea, 1);
    Grid1 = new TGridcx(gridArea, GridKey, m_set->DataSet());
    Grid1->setObjectName(u"Grid1"_s);

    // the focused row stands out in inverted colours
    QPalette p = Grid1->View->palette();
    // Highlight takes the text colour and highlighted text takes the base colour, inverting the
    // focused row.
    p.setColor(QPalette::Highlight, p.color(QPalette::Text));
    p.setColor(QPalette::HighlightedText, p.color(QPalette::Base));
    Grid1->View->setPalette(p);

    ConnectCommand(Grid1, &TGridcx::dblClicked, this, [this] {
        // A double click accepts only while OK is enabled, which PickAsset ties to having a
        // callback.
        if (OkBtn1->isEnabled())
            accept();
    });
    ConnectReaction(edtSearch1, &QLineEdit::textChanged, this, &TAssetPickFrm::edtSearch1Change);
    edtSearch1->clear();
    edtSearch1->setFocus();
}

TAssetPickFrm::~TAssetPickFrm()
{
    // the grid must let go of the set before the set goes
    delete Grid1;
    Grid1 = nullptr;
}

bool TAssetPickFrm::SelectId(int id)
{
    TDataSet *ds = m_set->DataSet();
    // A negative id or an empty set returns false without calling Locate.
    if (id < 0 || ds->IsEmpty())
        return false;
    return ds->Locate(u"Id"_s, id);
}

TAssetData TAssetPickFrm::Current() const
{
    return m_set->AsData();
}

void TAssetPickFrm::edtSearch1Change(const QString &text)
{
    Grid1->QuickFilter(text);
}

bool TAssetPickFrm::CloseQuery()
{
    // An empty set keeps the window open, so there is never a row to hand back from an empty list.
    if (m_set->DataSet()->IsEmpty())
        return false;
    if (OnPicked)
        return OnPicked(Current());
    return true;
}

bool PickAsset(int id, const TAssetPickFrm::TPickedCallback &callback, QWidget *owner)
{
    TAssetPickFrm form(owner ? owner : ZqMainForm());
    form.OnPicked = callback;
    // With an empty callback, OK stays disabled and only a cancel can close the window.
    form.OkBtn1->setEnabled(bool(callback));
    form.SelectId(id);
    return ExecModal(&form) == QDialog::Accepted;
}

bool PickAsset(QWidget *parent, TAssetData &data)
{
    TAssetData chosen;
    // An Id of zero or below starts the picker with no row sought. data changes only when the
    // window closed with OK.
    const bool ok = PickAsset(
        data.Id > 0 ? data.Id : -1,
        [&chosen](const TAssetData &d) {
            chosen = d;
            return true;
        },
        parent);
    if (ok)
        data = chosen;
    return ok;
}

bool ChooseAsset(TAssetData &data, QWidget *owner)
{
    TAssetPickFrm form(owner ? owner : ZqMainForm());
    if (ExecModal(&form) != QDialog::Accepted)
        return false;
    // The current row is read after the modal run, while the form and its set still exist.
    data = form.Current();
    return true;
}
