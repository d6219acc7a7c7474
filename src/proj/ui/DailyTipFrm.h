#pragma once

#include "forms/BaseForms.h"

#include <QStringList>

class QCheckBox;
class QDate;
class QLabel;

// "每日一帖": one tip about the program at a time, with the previous and
// the next one a click away, and whether the tips appear at every start.
class TDailyTipFrm : public TaFrm
{
    Q_OBJECT

public:
    explicit TDailyTipFrm(QWidget *parent = nullptr);

    QLabel *lblTip1;
    QLabel *lblNumber1;
    QPushButton *btnPrior1;
    QPushButton *btnNext1;
    QCheckBox *chkShowAtStart1;
    QPushButton *btnClose1;

    // The tips shipped with the program, in order.
    static QStringList Tips();
    // The tip of a day: the tips take turns, one a day.
    static int TipOfDay(const QDate &day, int count);

    int TipIndex() const { return m_index; }
    void ShowTip(int index);
    void Next() { ShowTip(m_index + 1); }
    void Prior() { ShowTip(m_index - 1); }

private:
    QStringList m_tips;
    int m_index = 0;
};

// The help menu's command: the tip of the day; the start-up box is stored
// when the window closes.
void ShowDailyTips();
// After the login at start: the tips when the start-up box is set.
void ShowDailyTipsAtStart();
