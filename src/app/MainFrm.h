#pragma once

#include "changes/ui/ChangeEditFrm.h"
#include "ledger/AssetSet.h"

#include <QMainWindow>
#include <QStringList>
#include <functional>

class QAction;
class QLabel;
class QMenu;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTabBar;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TEquipmentGrid;
class TGridcx;
class TQuerySet;
class TzqEdit;

// Starts the first of the desktop programs that is installed (the text
// editor, the calculator); a message names what to install when none is.
bool StartDesktopProgram(const QString &what, const QStringList &candidates);

// The main window: the equipment ledger narrowed by the navigation trees and
// the keyword, the details of the equipment in focus, and the menus and
// toolbar that open every other function.
class TmaintyFrm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TmaintyFrm(QWidget *parent = nullptr);
    ~TmaintyFrm() override;

    // menus and commands
    QMenu *FileMenu;
    QMenu *EditMenu;
    QMenu *OutputMenu;
    QMenu *ViewMenu;
    QMenu *ToolsMenu;
    QMenu *DocsMenu;
    QMenu *HelpMenu;
    QToolBar *ToolBar1;
    QToolButton *PrintButton1; // "打印", dropping down PrintMenu1
    QMenu *PrintMenu1;
    QAction *PrintDesignAction1 = nullptr; // "打印设计...", made by each build
    QAction *CompanyAction1;
    QAction *OperatorsAction1;
    QAction *ReloginAction1;
    QAction *PasswordAction1;
    QAction *ExitAction1;
    QAction *AddAction1;
    QAction *ImportAction1;
    QAction *OpenAction1;
    QAction *DeleteAction1;
    QAction *RefreshAction1;
    QAction *FindAction1;
    QAction *ExportAction1;
    QAction *CountAction1;
    QAction *MoveListAction1;
    QAction *StateListAction1;
    QAction *DiscardListAction1;
    QAction *RentListAction1;
    QAction *RepairListAction1;
    QAction *AccidentListAction1;
    QAction *NavigatorAction1;
    QAction *ToolBarAction1;
    QAction *FindBarAction1;
    QAction *DetailsAction1;

    // navigation
    QWidget *pnlLeft1;
    QTabBar *TabControl1;
    QStackedWidget *LeftPages1;
    QTreeWidget *TreeView1; // categories
    QTreeWidget *TreeView2; // departments
    QTreeWidget *TreeView3; // pending approvals
    QToolButton *ToolButton3;
    QToolButton *ToolButton4;
    QToolButton *ToolButton5;

    // find bar, ledger and details
    QWidget *Panel2;
    TzqEdit *edtKeyword1;
    QPushButton *btnReset1;
    QPushButton *Button1;
    QPushButton *Button2;
    QPushButton *Button3;
    TEquipmentGrid *Grid;
    QWidget *pnlBottom1;
    QTabBar *TabControl2;
    QStackedWidget *DetailPages1;
    QLabel *pnlNull1;

    void RunEquipmentQuery();
    void ShowEquipmentDetails(bool focused);
    void BuildCodeTree(QTreeWidget *tree, const QString &table);
    void BuildPendingTree();
    // After a login: the operator's access record goes to the equipment set
    // and the ledger is read again.
    void AfterLogin();
    // Closes every window of the logged-in operator, then logs in again.
    void Relogin();
    void UpdateStatus();
    void ShowHelp(const QString &topic = QString());
    // The print menu: "打印设计..." (the print dialog of the ledger's
    // templates), one item per template of the ledger running it at once on
    // the ledger's rows, and the grid's exports to Excel and HTML; "输出(&U)"
    // gets copies of the same items.
    void RebuildPrintMenu();
    // The template group of the ledger.
    static constexpr int LedgerPrintGroup = 1;
    // The detail set of a tab (0 transfers, 1 repairs, 2 status changes,
    // 3 discards), created on first use.
    TQuerySet *DetailSet(int tab);
    TGridcx *DetailGrid(int tab);

protected:
    void showEvent(QShowEvent *event) override;
    // The open editors are closed first, each asking about its edits; one
    // that stays open keeps the main window open.
    void closeEvent(QCloseEvent *event) override;

private:
    // Closes every other visible window (an editor may refuse); true when all closed.
    bool closeOwnedWindows();
    void createMenus();
    void createLeftPanel();
    void createCentre();
    void createDetails();
    void navigationTabChanged(int index);
    void treeNodeSelected(QTreeWidget *tree);
    void detailTabAction();
    void deleteEquipment();
    void printDesign();
    void printDirect(int reportId);
    void detailAdd(int tab);
    void detailOpen(int tab);
    // A change record was saved, deleted, approved or revoked somewhere.
    void changeMade(TChangeKind kind, int assetId);
    QAction *command(const QString &name, const QString &text, std::function<void()> run);
    QAction *later(QMenu *menu, const QString &name, const QString &text);

    struct TDetail;
    QList<TDetail *> m_details;
    QLabel *m_statusLabel;
    int m_focusedId = 0;
    TAssetData m_focused;
    bool m_shown = false;
};
