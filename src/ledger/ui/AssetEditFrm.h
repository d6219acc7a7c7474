#pragma once

#include "forms/BaseForms.h"
#include "grids/ZqComboBox.h"
#include "grids/ZqEdit.h"
#include "ledger/AssetSet.h"
#include "ledger/Dept.h"
#include "ledger/EquiCata.h"
#include "ledger/EquiStatus.h"
#include "maintenance/TezhongSet.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <variant>

class QKeyEvent;
class QLabel;
class QListWidget;
class QPushButton;
class TAccessoriesFrm;
class TAssetDocFrm;
class TAssetPhotoFrm;
class TzqDateTimePicker;
class TzqMemo;

// An edit box that owns one copied record: a department, a category or a
// piece of equipment. The tag is the record's Id, the text its name (the
// code for equipment). While read-only and holding a record, Backspace
// clears it.
class TzqRecEdit : public TzqEdit
{
    Q_OBJECT

public:
    explicit TzqRecEdit(QWidget *parent = nullptr);

    // The Id of the record held, 0 for none.
    int Tag() const { return m_tag; }
    bool HasRecord() const { return !std::holds_alternative<std::monostate>(m_rec); }
    // The record held, or nullptr when the box holds none of that kind.
    const TDeptData *Dept() const { return std::get_if<TDeptData>(&m_rec); }
    const TEquiCataData *Cata() const { return std::get_if<TEquiCataData>(&m_rec); }
    const TAssetData *Asset() const { return std::get_if<TAssetData>(&m_rec); }

    void SetDept(const TDeptData &dept);
    void SetCata(const TEquiCataData &cata);
    void SetAsset(const TAssetData &asset);
    // Frees the record: no tag, no text.
    void ClearRecord();

    // The "..." actions; each answers whether something was chosen.
    // The department picker starts at the department held.
    bool PickDeptAction();
    // The category picker starts with nothing selected.
    bool PickCataAction();
    // Through AssetPicker; false while none is installed.
    bool PickAssetAction();

    // The equipment picker, installed by the window that provides it.
    static std::function<bool(QWidget *owner, TAssetData &chosen)> AssetPicker;

signals:
    // A record was taken or freed.
    void RecordChanged();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void hold(int tag, const QString &text);

    std::variant<std::monostate, TDeptData, TEquiCataData, TAssetData> m_rec;
    int m_tag = 0;
};

// A combo box whose items each own a copied record: the equipment statuses
// or the repair sources.
class TzqRecComboBox : public TzqComboBox
{
    Q_OBJECT

public:
    explicit TzqRecComboBox(QWidget *parent = nullptr);

    // Every status in table order; the first is selected.
    void LoadStatuses();
    // The selected item's status, or nullptr when nothing is selected.
    const TEquiStateData *SelectedStatus() const;
    // Selects the item with the same Id, or none.
    void SelectStatus(const TEquiStateData &status);

    // The inspection period units in table order; the first is selected.
    void LoadCareUnits();
    // The selected unit, or nullptr when nothing is selected.
    const TCareUnitData *SelectedCareUnit() const;
    // Selects the unit with the Id; keeps the selection when there is none.
    void SelectCareUnit(int id);

    // The six repair sources with the numbers 0 to 5.
    void LoadRepairSources();
    // The selected repair source's number, -1 for none.
    int SelectedSource() const;

private:
    QList<TEquiStateData> m_statuses;
    QList<TCareUnitData> m_units;
};

// "设备登记": the card of one piece of equipment, for a new record or a
// saved one, stepping through the ledger it was opened from.
// Modes: 0 nothing loaded, 1 a saved record shown, 2 editing.
class TAssetEditFrm : public TWinFrm
{
    Q_OBJECT

public:
    explicit TAssetEditFrm(QWidget *parent = nullptr);
    ~TAssetEditFrm() override;

    // Set by the opener so that its ledger follows the card.
    std::function<bool(TAssetData &)> OnSaved;
    std::function<bool(int &)> OnPrior;
    std::function<bool(int &)> OnNext;
    std::function<bool(int)> OnDeleted;

    // "打开": the equipment picker with a callback showing the chosen piece;
    // the command stays disabled while none is installed.
    static std::function<void(QWidget *owner, const std::function<void(const TAssetData &)> &show)> AssetOpener;
    // "特种设备": the inspection settings of the piece shown; the command
    // stays disabled while none is installed.
    static std::function<void(QWidget *owner, const TAssetData &asset)> SpecialEditor;

    // Captions
    QLabel *lblTitle1;
    QLabel *lblNo1;
    QLabel *lblPartNo1;
    QLabel *lblManufactory1;
    QLabel *lblOriginalValue1;
    QLabel *lblAddman1;
    QLabel *lblAddTime1;

    // Data controls
    TzqEdit *edtCode1;
    TzqEdit *edtEqiName1;
    TzqEdit *edtPartNo1;
    TzqEdit *edtManufactory1;
    TzqDateTimePicker *dtpFactoryDate1;
    TzqEdit *edtFactoryCode1;
    TzqEdit *edtMainCode1;
    TzqRecComboBox *cbxStatus1;
    TzqComboBox *cbxChkAcpt1;
    TzqEdit *edtFixPlace1;
    TzqRecEdit *edtUseDept1;
    TzqComboBox *cbxFunctionary1;
    TzqComboBox *cbxAbcKind1;
    TzqRecEdit *edtCata1;
    QListWidget *lstKinds1;
    TzqDateTimePicker *dtpBuyDate1;
    TzqComboBox *cbxFundSource1;
    TzqEdit *edtOriginalValue1;
    TzqDateTimePicker *dtpUseDate1;
    TzqEdit *edtDurableYears1;
    TzqEdit *edtFinanceType1;
    TzqEdit *edtDepreciationYears1;
    TzqMemo *memRemark1;

    // "..." buttons
    QPushButton *btnCode1;
    QPushButton *btnStatus1;
    QPushButton *btnUseDept1;
    QPushButton *btnCata1;
    QPushButton *btnKinds1;

    // Commands
    QPushButton *btnNew1;
    QPushButton *btnOpen1;
    QPushButton *btnDelete1;
    QPushButton *btnPrior1;
    QPushButton *btnNext1;
    QPushButton *btnPrint1;
    QPushButton *btnOk1;
    QPushButton *btnCancel1;
    QPushButton *btnPhoto1;
    QPushButton *btnDoc1;
    QPushButton *btnNote1;
    QPushButton *btnAccessory1;
    QPushButton *btnCustom1;
    QPushButton *btnSpecial1; // 特种设备
    QPushButton *btnExit1;

    // An empty record by the current operator, now; mode 2.
    void NewRecord();
    // Fills the controls; mode 1.
    void ShowRecord(const TAssetData &data);
    void Load(const TAssetData &data) { ShowRecord(data); }
    // Reads the record with the Id and shows it; answers whether found.
    bool LoadRecord(int id);
    // Nothing loaded; mode 0.
    void ShowEmpty();
    // The controls read into a record (the masked values stay the true ones).
    TAssetData Data() const;

    // The commands.
    bool Save();
    void Cancel();
    void Prior() { step(false); }
    void Next() { step(true); }
    bool Delete();
    // Right 159, then the print dialog for the card of the record shown, read
    // again in a set of its own.
    void Print();
    void EditStatusesAction();
    void PickKindsAction();
    // "图片": the card's photos window, reused while it is open; "文档": a
    // new documents window. Both belong to the card.
    TAssetPhotoFrm *PhotosAction();
    TAssetDocFrm *DocumentsAction();
    // "附件": the card's accessories window, reused while it is open.
    void AccessoriesAction();
    // "记事": a new notes window on the record shown.
    void NotesAction();
    TAccessoriesFrm *Accessories() const;

    int Mode() const { return m_mode; }
    int Id() const { return m_id; }
    int LastId() const { return m_lastId; }
    // Whether the operator may not see that value here.
    bool PartNoMasked() const { return m_maskPartNo; }
    bool ManufactoryMasked() const { return m_maskManufactory; }
    bool ValueMasked() const { return m_maskValue; }

private:
    void buildControls();
    void connectCommands();
    void connectChanges();
    void maskGuarded();
    void fill(const TAssetData &data);
    void setMode(int mode);
    void dataChanged();
    void step(bool next);
    bool required(QWidget *box, const QString &value, const QString &message);
    QStringList kindLines() const;

    int m_id = 0;
    int m_rowVer = 0; // the version of the row shown, as it was read
    int m_lastId = 0;
    int m_mode = 0;
    bool m_loading = false;
    bool m_maskPartNo = false;
    bool m_maskManufactory = false;
    bool m_maskValue = false;
    // The true values behind masked boxes.
    QString m_partNo;
    QString m_manufactory;
    QVariant m_originalValue;
    QString m_addman;
    QDateTime m_addTime;
    QPointer<TAssetPhotoFrm> m_photos; // follows the record shown
    // The accessories window follows the record shown.
    QPointer<TAccessoriesFrm> m_accessories;
};

// The card for a new record, after the right to add (aborting), wired to the
// ledger set; shown non-modally.
TAssetEditFrm *NewAsset(QWidget *parent, TAssetSet *set);
// The card on a record of the ledger set, wired to it; shown non-modally.
TAssetEditFrm *OpenAsset(QWidget *parent, TAssetSet *set, const TAssetData &data);
