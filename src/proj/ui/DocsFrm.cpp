/*
 * Manages the stored documents from a modal list. Each button acts on one TDoc, found by the key
 * of the selected title, and the free functions open the manager, open one document and rebuild a
 * menu of the documents. The list is filled from a fresh TDocSet that also carries each row's
 * version, so a delete acts on the row as the list saw it. Edits go through TDocEditorFrm, which
 * stores on OK; this window only refreshes the whole list or the one entry afterwards.
 */
#include "DocsFrm.h"

#include "BuiltMenu.h"
#include "DocEditorFrm.h"
#include "data/Prompter.h"
#include "data/SafeFiles.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "grids/FileOpener.h"
#include "proj/Doc.h"
#include "proj/Operator.h"
#include "ui_DocsFrm.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>

using namespace Qt::StringLiterals;

namespace {

// Shown whenever LoadById fails for a key that is still in the list, by edit, save-as and open
// alike.
const QString Gone = u"这个文档已不存在,它可能已被其他工作站删除."_s;

} // namespace

TDocsFrm::TDocsFrm(QWidget *parent)
    : TAInfoDlgFrm(parent)
    , ui(new Ui::DocsFrm)
{
    ui->setupUi(ClientArea);
    setObjectName(u"DocsFrm"_s);
    setWindowTitle(u"文档管理器"_s);
    // reload reads a new TDocSet on each call rather than keeping one in the window.
    reload();
    ConnectCommand(ui->btnAdd1, &QPushButton::clicked, this, &TDocsFrm::btnAdd1Click);
    ConnectCommand(ui->btnEdit1, &QPushButton::clicked, this, &TDocsFrm::btnEdit1Click);
    ConnectCommand(ui->btnDelete1, &QPushButton::clicked, this, &TDocsFrm::btnDelete1Click);
    ConnectCommand(ui->btnOpen1, &QPushButton::clicked, this, &TDocsFrm::btnOpen1Click);
    ConnectCommand(ui->btnSaveAs1, &QPushButton::clicked, this, &TDocsFrm::btnSaveAs1Click);
}

TDocsFrm::~TDocsFrm()
{
    delete ui;
}

void TDocsFrm::reload()
{
    TDocSet set;
    FillTitleList(ui->ListBox1, set.DataSet(), set.TitleField, set.IdField, set.RowVerField);
}

int TDocsFrm::selectedId()
{
    const int id = SelectedTitleId(ui->ListBox1);
    // 0 stands for no selection. Callers test for it and return, the message having already been
    // shown here.
    if (id == 0)
        ShowInfo(u"请先从列表中选中一项."_s);
    return id;
}

void TDocsFrm::btnAdd1Click()
{
    const QString path = GPrompter().OpenFile(u"添加文档"_s, QString(), u"所有文件 (*)"_s);
    if (path.isEmpty())
        return;
    TDoc doc;
    doc.LoadFile(path);
    // The title defaults to the file's name cut to TDoc::TitleLength: if that limit were 30, a
    // 40-character name would keep its first 30 characters. The editor may still change it.
    doc.Title = QFileInfo(path).fileName().left(TDoc::TitleLength);
    TDocEditorFrm editor(&doc, this);
    // A new document gets its key only when stored, so the whole list is read again rather than
    // one entry added.
    if (ExecModal(&editor) == QDialog::Accepted)
        reload();
}

void TDocsFrm::btnEdit1Click()
{
    const int id = selectedId();
    if (id == 0)
        return;
    TDoc doc;
    if (!doc.LoadById(id)) {
        ShowInfo(Gone);
        return;
    }
    TDocEditorFrm editor(&doc, this);
    if (ExecModal(&editor) == QDialog::Accepted)
        ui->ListBox1->selectedItems().front()->setText(doc.Title);
}

void TDocsFrm::btnDelete1Click()
{
    const int id = selectedId();
    if (id == 0)
        return;
    QListWidgetItem *item = ui->ListBox1->selectedItems().front();
    if (!ConfirmDelete(item->text()))
        return;
    // deleted as the list read it: one changed elsewhere meanwhile is kept,
    // one deleted elsewhere is gone as asked
    TDoc doc;
    doc.Id = id;
    // Only the key and the version the list showed are set, with no LoadById, so the delete is
    // judged against what the user saw.
    doc.RowVer = SelectedTitleVersion(ui->ListBox1);
    if (SaveOrReload(
            [&doc] {
                doc.Delete();
                return true;
            },
            [this] { reload(); }))
        delete item;
}

void TDocsFrm::btnOpen1Click()
{
    if (const int id = selectedId())
        OpenStoredDocument(id);
}

void TDocsFrm::btnSaveAs1Click()
{
    const int id = selectedId();
    if (id == 0)
        return;
    TDoc doc;
    if (!doc.LoadById(id)) {
        ShowInfo(Gone);
        return;
    }
    // The suggested name is the document's Source passed through SafeFiles::SafeFileName. An empty
    // path means the user cancelled.
    const QString path = GPrompter().SaveFile(u"另存为"_s, SafeFiles::SafeFileName(doc.Source), u"所有文件 (*)"_s);
    if (!path.isEmpty())
        doc.SaveAs(path);
}

void ShowDocuments(QWidget *parent)
{
    // The right is checked before the form is built. Without a parent, the window is parented to
    // the main form.
    CurrentOperator->CheckRight(Rights::DocMenu);
    TDocsFrm form(parent ? parent : ZqMainForm());
    ExecModal(&form);
}

void OpenStoredDocument(int id)
{
    TDoc doc;
    if (!doc.LoadById(id)) {
        ShowInfo(Gone);
        return;
    }
    // OpenDocument gets whatever WriteCopy answers. A failed LoadById ends before any copy is
    // written.
    OpenDocument(doc.WriteCopy());
}

void RebuildDocumentsMenu(QMenu *menu, QWidget *owner)
{
    // Old built items are removed first, so a rebuild after documents change does not duplicate
    // entries.
    ClearBuiltItems(menu);
    TDocSet set;
    TDataSet *ds = set.DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const int id = ds->CellValue(i, set.IdField->Index()).toInt();
        QAction *a = AddBuiltItem(menu, ds->CellValue(i, set.TitleField->Index()).toString(), id,
                                  ds->CellValue(i, set.NoteField->Index()).toString());
        // The id is captured by value, so each action opens its own document after the loop ends.
        // owner is the connection's context object.
        ConnectCommand(a, &QAction::triggered, owner, [id] { OpenStoredDocument(id); });
    }
}
