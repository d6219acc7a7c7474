#pragma once

#include "forms/BaseForms.h"
#include "ledger/AssetSet.h"
#include "maintenance/TezhongSet.h"

#include <functional>

class QComboBox;
class QPushButton;
class TzqComboBox;
class TzqDateTimePicker;
class TzqEdit;
class TzqRecComboBox;

// "特种设备": the inspection settings of one item of special equipment, its
// latest inspection and when the next falls due, and "登记检验" to record a
// new inspection. A save, delete or inspection that finds the settings
// changed at another workstation since they were shown changes nothing; the
// window says so and offers to show them as they are now.
class TTezhongEditFrm : public TaFrm
{
    Q_OBJECT

public:
    // The right to open the settings is checked first (aborting).
    static TTezhongEditFrm *Create(QWidget *parent);

    TzqEdit *txtAssetCode1;
    TzqEdit *txtAssetName1;
    TzqEdit *txtAssetPartno1;
    TzqComboBox *edtChecktype1;
    TzqEdit *edtUseCode1;
    TzqEdit *edtDesigner1;
    TzqEdit *edtInstaller1;
    TzqEdit *edtCheckdays1;
    TzqRecComboBox *edtDaysUnit1;
    TzqComboBox *edtCareman1;
    TzqEdit *edtRemarks1;
    TzqEdit *txtLastChkdate1; // 检定日期
    TzqEdit *txtNextChkdate1; // 有效日期
    QPushButton *btnCheckup1; // 登记检验
    QPushButton *btnOk1;
    QPushButton *btnCancel1;
    QPushButton *btnDelete1;

    // Shows the item's settings, or new ones for it (a period of 1 with the
    // first unit).
    void Show(const TAssetData &asset);
    // The record the boxes make.
    TTezhongData Data() const;
    const TTezhongData &Shown() const { return m_data; }

    // Receives the saved record.
    std::function<void(const TTezhongData &)> OnSaved;

    // The commands.
    bool OkAction();
    bool DeleteAction();
    bool CheckupAction();

private:
    explicit TTezhongEditFrm(QWidget *parent);
    void show(const TTezhongData &d);
    // Shows the settings as stored now (after a refused save).
    void reload();

    TTezhongData m_data;
    bool m_saved = false; // the item has settings stored
};

// Opens the dialog modally for the item; the callback receives the saved
// record. True when it closed with OK (saved or deleted).
bool EditSpecial(QWidget *owner, const TAssetData &asset, const std::function<void(const TTezhongData &)> &saved = {});
