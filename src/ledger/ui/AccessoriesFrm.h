#pragma once

#include "forms/BaseForms.h"
#include "ledger/AccessoriesSet.h"
#include "ledger/AssetSet.h"

#include <memory>

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;
class TGridcx;
class TzqComboBox;
class TzqEdit;

// "附件": the accessories of the piece of equipment the card shows. A list
// page with the accessories and an editing page for one of them; the window
// belongs to the card and follows it from record to record.
class TAccessoriesFrm : public TWinFrm
{
    Q_OBJECT

public:
    explicit TAccessoriesFrm(QWidget *parent = nullptr);
    ~TAccessoriesFrm() override;

    TAssetAcsList *List() const { return m_list.get(); }
    // The equipment whose accessories are listed (0: none).
    int AssetId() const { return m_assetId; }
    // Whether the editing page is shown.
    bool Editing() const;

    QStackedWidget *Pages1;
    QWidget *ListPage1;
    QWidget *EditPage1;

    // List page
    QPushButton *btnAdd1;
    QPushButton *btnEdit1;
    QPushButton *btnDelete1;
    QPushButton *btnExit1;
    TGridcx *Grid1;
    QAction *DeleteAction1; // the grid's context menu

    // Editing page
    TzqComboBox *cbxProductName1;
    TzqComboBox *cbxPartNo1;
    TzqComboBox *cbxMadein1;
    TzqComboBox *cbxUnit1;
    TzqComboBox *cbxClassA1;
    QLabel *lblS1;
    QLabel *lblS2;
    QLabel *lblS3;
    QLabel *lblF1;
    QLabel *lblF2;
    QLabel *lblF3;
    TzqEdit *edtS1;
    TzqEdit *edtS2;
    TzqEdit *edtS3;
    TzqEdit *edtF1;
    TzqEdit *edtF2;
    TzqEdit *edtF3;
    TzqEdit *edtRemark1;
    QPushButton *btnOk1;
    QPushButton *btnCancel1;
    QPushButton *btnLabel1;

    // Lists the accessories of the equipment and shows the list page.
    void ShowRecord(const TAssetData &asset);

    // The commands.
    void AddAction();
    void EditAction();
    void DeleteAction();
    // Saves the editing page; answers whether it was saved. An accessory
    // changed elsewhere since it was read is not saved: the user is told and
    // may read it again; one deleted elsewhere, or an accessory of equipment
    // deleted elsewhere, only the message.
    bool OkAction();
    void CancelAction();
    void LabelAction();

private:
    void buildListPage();
    void buildEditPage();
    void showEditor(const TAccessoryData &data);
    // The page read into a record; false, after a message, when a number box
    // holds no number.
    bool readEditor(TAccessoryData &data);

    std::unique_ptr<TAssetAcsList> m_list;
    int m_assetId = 0;
    int m_editedId = 0;
    int m_editedVer = 0; // the version of the edited row, as it was read
};

// The card's "附件": a new accessories window owned by the card on the
// equipment, shown at once.
TAccessoriesFrm *ShowAccessories(QWidget *owner, const TAssetData &asset);
