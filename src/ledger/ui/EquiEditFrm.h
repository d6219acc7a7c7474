#pragma once

#include "fields/FieldRecords.h"
#include "forms/BaseForms.h"
#include "ledger/EquiStyleSet.h"
#include "ledger/EquipmentxSet.h"

#include <QList>
#include <memory>

class QComboBox;
class QPushButton;
class QScrollArea;

// "扩展": the user-defined fields of one piece of equipment, laid out by a
// chosen style. The editors are built at run time at the positions stored in
// the style's box; an operator with the right to customise creates, renames,
// deletes and designs the styles.
class TEquiEditFrm : public TWinFrm
{
    Q_OBJECT

public:
    // Needs the right to change equipment (a refusal aborts).
    explicit TEquiEditFrm(QWidget *parent = nullptr);
    ~TEquiEditFrm() override;

    QComboBox *cbxStyle1;
    QPushButton *btnNew1;
    QPushButton *btnDelete1;
    QPushButton *btnRename1;
    QPushButton *btnDesign1;
    QScrollArea *ScrollBox1;
    QPushButton *btnSave1;
    QPushButton *btnCancel1;

    // Opens the record of the equipment and selects the style it was saved
    // with; without one the window shows no editors.
    void ShowExtension(int assetId);

    // The styles in the order of the drop-down.
    const TEquiStyleDatas &Styles() const { return m_styles; }
    // The editor and the caption built for a field (by its definition id), or
    // nullptr.
    QWidget *EditorOf(int fieldId) const;
    QWidget *CaptionOf(int fieldId) const;

private:
    void fillStyles();
    void chooseStyle();
    void selectStyle(int index);
    void buildEditors();
    void putValues();
    void readValues();
    void save();
    void newStyle();
    void renameStyle();
    void deleteStyle();
    void design();
    const TEquiStyleData *selectedStyle() const;

    std::unique_ptr<TEquipmentxSet> m_set;
    int m_assetId = 0;
    TEquiStyleDatas m_styles;
    REditStyle m_style;
    QWidget *m_surface;
    // per entry of the style's fields: its editor and caption (or nullptr)
    QList<QWidget *> m_editors;
    QList<QWidget *> m_captions;
    bool m_filling = false;
};

// Opens the extension window of a piece of equipment, not modal.
TEquiEditFrm *ShowEquiExtension(QWidget *owner, int assetId);
