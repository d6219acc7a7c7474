/*
 * Lists operators by login name from one TOperatorSet held for the window's life. It edits them
 * through a single TOperatorEditorFrm, created once and reused for both add and edit. Each list
 * item keeps its login name in Qt::UserRole, and every command uses it to Locate the operator's
 * row in the set before acting. Edits and deletes go through SaveOrReload, with the set reopened
 * when a row proves stale, and an operator deleted elsewhere leaves the list. The Properties and
 * Delete buttons follow the selection through updateButtons.
 */
#include "OperatorsFrm.h"

#include "OperatorEditorFrm.h"
#include "data/Errors.h"
#include "data/RowVersion.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "forms/StaleSave.h"
#include "proj/Operator.h"
#include "ui_OperatorsFrm.h"

#include <QStyle>

using namespace Qt::StringLiterals;

TOperatorsFrm::TOperatorsFrm(QWidget *parent)
    : TAInfoDlgFrm(parent)
    , ui(new Ui::OperatorsFrm)
{
    ui->setupUi(ClientArea);
    setObjectName(u"OperatorsFrm"_s);
    setWindowTitle(u"操作员及权限"_s);
    // The editor is parented to this window, so it is deleted with the window; its rights list is
    // filled only once, here.
    m_editor = new TOperatorEditorFrm(this);
    for (const TRightItem &r : RightItems())
        m_editor->AddRightItem(r.Name, r.Number);
    m_set = std::make_unique<TOperatorSet>();
    TDataSet *ds = m_set->DataSet();
    for (int i = 0; i < ds->RecordCount(); ++i)
        addItem(ds->CellValue(i, m_set->UserIdField->Index()).toString());
    connect(ui->ListView1, &QListWidget::itemSelectionChanged, this, &TOperatorsFrm::updateButtons);
    ConnectCommand(ui->ListView1, &QListWidget::itemDoubleClicked, this, &TOperatorsFrm::btnProp1Click);
    ConnectCommand(ui->btnProp1, &QPushButton::clicked, this, &TOperatorsFrm::btnProp1Click);
    ConnectCommand(ui->Button2, &QPushButton::clicked, this, &TOperatorsFrm::Button2Click);
    ConnectCommand(ui->btnDelete1, &QPushButton::clicked, this, &TOperatorsFrm::btnDelete1Click);
}

TOperatorsFrm::~TOperatorsFrm()
{
    delete ui;
}

void TOperatorsFrm::addItem(const QString &loginId)
{
    auto *item = new QListWidgetItem(style()->standardIcon(QStyle::SP_DirHomeIcon), loginId, ui->ListView1);
    // The key is kept in the data role apart from the shown text, and commands read it from there.
    item->setData(Qt::UserRole, loginId);
}

void TOperatorsFrm::updateButtons()
{
    const bool selected = !ui->ListView1->selectedItems().isEmpty();
    ui->btnProp1->setEnabled(selected);
    ui->btnDelete1->setEnabled(selected);
}

void TOperatorsFrm::btnProp1Click()
{
    const QList<QListWidgetItem *> items = ui->ListView1->selectedItems();
    if (items.isEmpty())
        return;
    QListWidgetItem *item = items.front();
    // Copied by value into fill, so it stays valid after the set is reopened.
    const QString loginId = item->data(Qt::UserRole).toString();
    // the editor shows the operator as the set read him
    const auto fill = [this, loginId] {
        // Locate moves the set's current row, and the field reads below depend on it. It answers
        // false when the operator is not in the set.
        if (!m_set->DataSet()->Locate(u"LoginId"_s, loginId))
            return false;
        m_editor->Clear();
        m_editor->SetUserId(loginId);
        m_editor->SetEmpName(m_set->NameField->AsString());
        m_editor->SetEmpTel(m_set->ContactField->AsString());
        m_editor->SetEmpNote(m_set->NoteField->AsString());
        m_editor->SetRights(m_set->RightsField->AsString());
        return true;
    };
    if (!fill())
        return;
    // The loop reopens the editor after a refused or failed save, so the user can retry with his
    // entries, or with the fresh values fill put there.
    while (ExecModal(m_editor) == QDialog::Accepted) {
        bool gone = false;
        try {
            // changed elsewhere meanwhile: the words, and on request the
            // operator as he is now, to be changed again
            const bool saved = SaveOrReload(
                [&] {
                    try {
                        m_set->UpdateOperator(m_editor->UserId(), m_editor->Passwd(), m_editor->Rights(),
                                              m_editor->EmpNote(), m_editor->EmpTel(), m_editor->EmpName());
                    } catch (const EStaleRow &e) {
                        // gone is recorded before the exception is passed on, because the code
                        // after the try needs it however the exception leaves.
                        gone = e.Gone();
                        throw;
                    }
                    return true;
                },
                [&] {
                    // The set is read again before fill, so Locate finds the operator's current
                    // row.
                    m_set->Open();
                    fill();
                });
            if (saved) {
                // the logged-in operator sees his new rights at once
                if (CurrentOperator && CurrentOperator->LoginId == loginId)
                    CurrentOperator->LoadOperator(loginId);
                return;
            }
        } catch (const EAbort &) {
            // EAbort is passed on untouched instead of being shown as a message by the handler
            // below.
            throw;
        } catch (const EZqError &e) {
            ShowInfo(e.Message());
        }
        // A deleted operator ends the loop even when no message was shown, and his item is removed
        // instead of the editor reopening.
        if (gone) {
            // deleted elsewhere: he leaves the list
            m_set->Open();
            delete item;
            updateButtons();
            return;
        }
    }
}

void TOperatorsFrm::Button2Click()
{
    // Clear re-enables the login name that an earlier edit disabled.
    m_editor->Clear();
    while (ExecModal(m_editor) == QDialog::Accepted) {
        // The name is trimmed once and used for both the add and the list entry, so the two match.
        const QString loginId = m_editor->UserId().trimmed();
        try {
            m_set->AddOperator(loginId, m_editor->Passwd(), m_editor->Rights(), m_editor->EmpNote(), m_editor->EmpTel(),
                               m_editor->EmpName());
        } catch (const EZqError &e) {
            ShowInfo(e.Message());
            // A failed add reopens the editor with the entries still filled in.
            continue;
        }
        addItem(loginId);
        return;
    }
}

void TOperatorsFrm::btnDelete1Click()
{
    const QList<QListWidgetItem *> items = ui->ListView1->selectedItems();
    if (items.isEmpty())
        return;
    QListWidgetItem *item = items.front();
    const QString loginId = item->data(Qt::UserRole).toString();
    // Locate both checks that the operator is still in the set and makes his row the current one.
    // If he is absent, the command does nothing.
    if (!m_set->DataSet()->Locate(u"LoginId"_s, loginId) || !ConfirmDelete(loginId))
        return;
    // one changed elsewhere since the window read him is kept; one deleted
    // elsewhere is gone as asked
    const bool done = SaveOrReload(
        [&] {
            m_set->DeleteOperator(loginId);
            return true;
        },
        [this] { m_set->Open(); });
    if (!done)
        return;
    delete item;
    updateButtons();
}

void ShowOperators()
{
    // The right is checked before the window is built.
    CurrentOperator->CheckRight(Rights::Operators);
    TOperatorsFrm form(ZqMainForm());
    ExecModal(&form);
}
