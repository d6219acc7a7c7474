#pragma once

#include "forms/BaseForms.h"
#include "ledger/EqiEventSet.h"

#include <memory>

class QAction;
class QPushButton;
class QStackedWidget;
class TzqDateTimePicker;
class TzqGridcx;
class TzqMemo;

// "事件": the dated notes of one piece of equipment, a list page and an
// editing page. Creating it needs the right to read notes; adding, changing
// and deleting them the right to write them, without which those commands
// are disabled (and refused when they are reached all the same).
class TEqiEventFrm : public TWinFrm
{
    Q_OBJECT

public:
    // Checks the right to read notes first (aborting).
    explicit TEqiEventFrm(QWidget *parent = nullptr);
    ~TEqiEventFrm() override;

    TAssetEventList *List() const { return m_list.get(); }
    int AssetId() const { return m_assetId; }
    bool Editing() const;

    QStackedWidget *Pages1;
    QWidget *ListPage1;
    QWidget *EditPage1;

    // List page
    QPushButton *btnAdd1;
    QPushButton *btnEdit1;
    QPushButton *btnDelete1;
    QPushButton *btnExit1;
    TzqGridcx *Grid1;
    QAction *EditAction1; // the grid's context menu: 修改
    QAction *DeleteAction1; // 删除

    // Editing page
    TzqDateTimePicker *dtpEvnDate1;
    TzqMemo *memDetails1;
    QPushButton *btnOk1;
    QPushButton *btnCancel1;

    // Lists the notes of the equipment and shows the list page.
    void OpenFor(int assetId);

    // The commands.
    void AddAction();
    void EditAction();
    void DeleteAction();
    // Saves the editing page; answers whether it was saved. A note changed
    // elsewhere since it was read is not saved: the user is told and may
    // read it again; one deleted elsewhere, or a note of equipment deleted
    // elsewhere, only the message.
    bool OkAction();
    void CancelAction();

private:
    void buildListPage();
    void buildEditPage();
    void showEditor(const TEqiEventData &data);

    std::unique_ptr<TAssetEventList> m_list;
    int m_assetId = 0;
    int m_editedId = 0;
    int m_editedVer = 0; // the version of the edited note, as it was read
};

// The card's "记事": a new notes window owned by the card on the equipment,
// shown at once (after the right to read notes).
TEqiEventFrm *ShowEqiEvents(QWidget *owner, int assetId);
