#pragma once

#include "forms/BaseForms.h"
#include "ledger/DocumentSet.h"

#include <QStringList>
#include <memory>

class QAction;
class QToolBar;
class TzqGridcx;

// "文档": the files stored with one piece of equipment. Opening one writes a
// private copy and hands it to the desktop; closing the window removes the
// copies it made.
class TAssetDocFrm : public TWinFrm
{
    Q_OBJECT

public:
    // The layout key of the grid.
    static constexpr int GridKey = 109;

    explicit TAssetDocFrm(QWidget *parent = nullptr);
    ~TAssetDocFrm() override;

    QToolBar *ToolBar1;
    QAction *AddAction1;
    QAction *OpenAction1;
    QAction *DeleteAction1;
    QAction *CloseAction1;
    TzqGridcx *Grid1;

    // Lists the files of the equipment.
    void ShowEquipment(int eqiId);
    int EqiId() const { return m_eqiId; }
    TAssetDocList *List() const { return m_list.get(); }
    // The copies opened so far (removed when the window closes).
    const QStringList &Copies() const { return m_copies; }

    // The commands.
    void AddDocumentAction();
    void OpenDocumentAction();
    void DeleteDocumentAction();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void updateActions();
    void removeCopies();

    std::unique_ptr<TAssetDocList> m_list;
    int m_eqiId = 0;
    QStringList m_copies;
};
