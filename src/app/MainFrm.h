#pragma once

#include <QMainWindow>

class QAction;
class QLabel;
class QMenu;

// The main window of the program.
class TmaintyFrm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TmaintyFrm(QWidget *parent = nullptr);
    ~TmaintyFrm() override;

    QMenu *FileMenu;
    QMenu *HelpMenu;
    QAction *CompanyAction1;
    QAction *OperatorsAction1;
    QAction *ReloginAction1;
    QAction *PasswordAction1;
    QAction *ExitAction1;

    // Runs the login again; on success the window follows the new operator.
    void Relogin();
    // Shows the logged-in operator and the database in the status bar.
    void UpdateStatus();
    void ShowHelp(const QString &topic = QString());

protected:
    void showEvent(QShowEvent *event) override;

private:
    QAction *addCommand(QMenu *menu, const QString &name, const QString &text, void (TmaintyFrm::*slot)());
    QAction *addCommand(QMenu *menu, const QString &name, const QString &text, std::function<void()> command);
    QLabel *m_operatorLabel;
    bool m_shown = false;
};
