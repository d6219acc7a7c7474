#pragma once

#include "forms/BaseForms.h"

class QAction;
class QLabel;
class QListWidget;
class QPushButton;
class QToolBar;
class TRep;

// "打印": the templates of a group; 预览 (or a double click) previews the
// chosen one and closes; with the design right 新建, 删除, 重命名 and 设计
// manage the group's templates.
class TReporterFrm : public TaFrm
{
    Q_OBJECT

public:
    explicit TReporterFrm(QWidget *parent = nullptr);

    QToolBar *ToolBar1;
    QAction *NewAction1;
    QAction *DeleteAction1;
    QAction *RenameAction1;
    QAction *DesignAction1;
    QLabel *Label1;
    QListWidget *ListBox1;
    QPushButton *Button4;

    // Writing reloads the list and selects its first entry.
    void SetGroupId(int groupId);
    int GroupId() const { return m_groupId; }
    void SetReper(TRep *rep) { m_rep = rep; }
    TRep *Reper() const { return m_rep; }
    void SetCanDesign(bool on);
    bool CanDesign() const { return m_canDesign; }
    // True once a template was saved from the designer.
    bool Designed() const { return m_designed; }

    // The key of the selected entry, 0 when none is selected; the version
    // of its row as the list read it.
    int SelectedId() const;
    int SelectedVersion() const;
    void SelectId(int id);

    // Where the dialog goes for the pointer: near it when a window of the
    // size placed at the pointer fits on the screen, else centred; then
    // moved fully onto the screen.
    static QPoint PlaceNear(const QRect &screen, const QSize &window, const QPoint &cursor);

    // The commands (public for tests). 重命名 and 删除 change a template
    // only while it is as the list read it; otherwise the user is told who
    // changed it and may read the list again.
    void PreviewClick();
    void NewClick();
    void RenameClick();
    void DeleteClick();
    void DesignClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void reload(int selectId = 0);
    // The selected id, or the message and 0.
    int chosen();

    int m_groupId = 0;
    TRep *m_rep = nullptr;
    bool m_canDesign = false;
    bool m_designed = false;
};
