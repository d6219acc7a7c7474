#pragma once

#include <QMainWindow>

// The main window of the program.
class TmaintyFrm : public QMainWindow
{
    Q_OBJECT

public:
    explicit TmaintyFrm(QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    bool m_shown = false;
};
