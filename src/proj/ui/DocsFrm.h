#pragma once

#include "forms/BaseForms.h"

namespace Ui {
class DocsFrm;
}
class QMenu;

// "文档管理器": the stored documents by title, added, renamed, deleted,
// opened and saved to a file here.
class TDocsFrm : public TAInfoDlgFrm
{
    Q_OBJECT

public:
    explicit TDocsFrm(QWidget *parent = nullptr);
    ~TDocsFrm() override;

    Ui::DocsFrm *ui;

    void btnAdd1Click();
    void btnEdit1Click();
    void btnDelete1Click();
    void btnOpen1Click();
    void btnSaveAs1Click();

private:
    void reload();
    // The key of the selected entry; without one a message and 0.
    int selectedId();
};

// The menu command: right 7 first, then the manager, modal.
void ShowDocuments(QWidget *parent = nullptr);

// Opens a stored document: a private copy of its bytes, opened with the
// desktop's program for its type. A document deleted meanwhile is a message.
void OpenStoredDocument(int id);

// The main window's documents menu: one item per document in key order after
// the menu's last separator, each opening its document.
void RebuildDocumentsMenu(QMenu *menu, QWidget *owner);
