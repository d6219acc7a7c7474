/*
 * Shows tips read from a resource file, one at a time. The constructor loads the list into m_tips,
 * builds the layout in code and opens on the day's tip. Prior and Next move m_index through
 * ShowTip, which wraps it around both ends. ShowDailyTips sets the start-up checkbox from
 * GKeyValue and writes it back only when it changed. ShowDailyTipsAtStart runs the dialog only
 * when that setting is on.
 */
#include "DailyTipFrm.h"

#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "proj/KeyValue.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TDailyTipFrm::TDailyTipFrm(QWidget *parent)
    : TaFrm(parent)
    , m_tips(Tips())
{
    setObjectName(u"DailyTipFrm"_s);
    setWindowTitle(u"每日一帖"_s);
    Position = poMainFormCenter;
    resize(460, 240);
    auto *layout = new QVBoxLayout(this);
    auto *heading = new QLabel(u"您知道吗?"_s, this);
    QFont bold = heading->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    heading->setFont(bold);
    layout->addWidget(heading);
    lblTip1 = new QLabel(this);
    lblTip1->setObjectName(u"lblTip1"_s);
    lblTip1->setWordWrap(true);
    lblTip1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    lblTip1->setFrameShape(QFrame::StyledPanel);
    lblTip1->setMargin(8);
    layout->addWidget(lblTip1, 1);
    lblNumber1 = new QLabel(this);
    lblNumber1->setObjectName(u"lblNumber1"_s);
    lblNumber1->setAlignment(Qt::AlignRight);
    layout->addWidget(lblNumber1);

    auto *row = new QHBoxLayout();
    chkShowAtStart1 = new QCheckBox(u"启动时显示"_s, this);
    chkShowAtStart1->setObjectName(u"chkShowAtStart1"_s);
    row->addWidget(chkShowAtStart1);
    row->addStretch(1);
    btnPrior1 = new QPushButton(u"上一条"_s, this);
    btnPrior1->setObjectName(u"btnPrior1"_s);
    btnNext1 = new QPushButton(u"下一条"_s, this);
    btnNext1->setObjectName(u"btnNext1"_s);
    btnClose1 = new QPushButton(u"关闭"_s, this);
    btnClose1->setObjectName(u"btnClose1"_s);
    // As the default button, Close takes the Enter key.
    btnClose1->setDefault(true);
    for (QPushButton *b : { btnPrior1, btnNext1, btnClose1 })
        row->addWidget(b);
    layout->addLayout(row);

    ConnectCommand(btnPrior1, &QPushButton::clicked, this, &TDailyTipFrm::Prior);
    ConnectCommand(btnNext1, &QPushButton::clicked, this, &TDailyTipFrm::Next);
    connect(btnClose1, &QPushButton::clicked, this, &QDialog::accept);
    // With one tip or none, both navigation buttons stay disabled.
    btnPrior1->setEnabled(m_tips.size() > 1);
    btnNext1->setEnabled(m_tips.size() > 1);
    ShowTip(TipOfDay(QDate::currentDate(), m_tips.size()));
}

QStringList TDailyTipFrm::Tips()
{
    QFile f(u":/help/tips.txt"_s);
    // A resource that cannot be opened gives no tips; the labels then stay empty.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList tips;
    // Splitting on '\n' and then trimming also removes the '\r' of CRLF lines. Blank lines and
    // lines starting with '#' are skipped.
    for (const QString &line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        const QString tip = line.trimmed();
        if (!tip.isEmpty() && !tip.startsWith(u'#'))
            tips << tip;
    }
    return tips;
}

int TDailyTipFrm::TipOfDay(const QDate &day, int count)
{
    // The day number modulo the tip count: day 100 with 7 tips gives index 2, and the next day
    // gives 3. A count of 0 returns 0, avoiding a division by zero.
    return count > 0 ? int(day.toJulianDay() % count) : 0;
}

void TDailyTipFrm::ShowTip(int index)
{
    // With no tips both labels are cleared and m_index stays as it was.
    if (m_tips.isEmpty()) {
        lblTip1->setText(QString());
        lblNumber1->setText(QString());
        return;
    }
    // the tips go round: after the last comes the first
    const int count = int(m_tips.size());
    // The double modulo keeps negative indexes in range. With 5 tips, -1 gives ((-1 % 5) + 5) % 5
    // = 4, and 5 gives 0.
    m_index = ((index % count) + count) % count;
    lblTip1->setText(m_tips.at(m_index));
    // Shown 1-based, e.g. the fifth of five as "5/5".
    lblNumber1->setText(u"%1/%2"_s.arg(m_index + 1).arg(count));
}

void ShowDailyTips()
{
    TDailyTipFrm dialog(ZqMainForm());
    const bool atStart = GKeyValue->DailyTipPrompt();
    dialog.chkShowAtStart1->setChecked(atStart);
    ExecModal(&dialog);
    // Stored only when the box was changed.
    if (dialog.chkShowAtStart1->isChecked() != atStart)
        GKeyValue->SetDailyTipPrompt(dialog.chkShowAtStart1->isChecked());
}

void ShowDailyTipsAtStart()
{
    // GKeyValue is null before InitProjUnit, and then nothing is shown.
    if (GKeyValue && GKeyValue->DailyTipPrompt())
        ShowDailyTips();
}
