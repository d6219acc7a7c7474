#pragma once

#include "forms/BaseForms.h"

#include <QStringList>
#include <functional>

namespace Ui {
class ToolsFrm;
}
class QMenu;
class TLink;

// "工具菜单设置": the links of the tools menu, created, changed and deleted
// here.
class TToolsFrm : public TAInfoDlgFrm
{
    Q_OBJECT

public:
    explicit TToolsFrm(QWidget *parent = nullptr);
    ~TToolsFrm() override;

    Ui::ToolsFrm *ui;

    void btnNew1Click();
    void btnProp1Click();
    void btnDelete1Click();

private:
    void reload();
    // The key of the selected entry; without one a message and 0.
    int selectedId();
};

// The menu command: right 10007 first, then the dialog, modal.
void ShowToolLinks(QWidget *parent = nullptr);

// Runs a link: a web address in the desktop's browser, a document with the
// desktop's program for its type, a program started directly with its
// parameters as arguments (never through a shell). What cannot be run is a
// message.
void RunLink(const TLink &link);
// Loads the link with this key and runs it; a link deleted meanwhile is a
// message.
void RunStoredLink(int id);

// The main window's tools menu: one item per link in key order after the
// menu's last separator, each running its link.
void RebuildToolsMenu(QMenu *menu, QWidget *owner);

// Starts programs for RunLink; tests redirect it (answering whether the
// program started). Empty: QProcess::startDetached.
using ProgramStarter = std::function<bool(const QString &program, const QStringList &arguments)>;
ProgramStarter SetProgramStarter(ProgramStarter starter);
