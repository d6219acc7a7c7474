/*
 * Builds and runs the database connection dialog. The constructor wires the controls and then
 * calls FormCreate, which gives the form its own TConfiger, copies that object's values into the
 * edits and brings the Jet controls and the provider page into line. Button1Click writes the
 * controls back: it checks the port, copies every control into the same TConfiger, saves it and
 * accepts. EditDBConnection lets only sa open the dialog, hides the failure notice, and offers a
 * restart once the dialog is accepted.
 */
#include "DBConfigFrm.h"

#include "Startup.h"
#include "data/Errors.h"
#include "data/Prompter.h"
#include "data/ZqLib.h"
#include "forms/Command.h"
#include "forms/ExecModal.h"
#include "proj/Operator.h"
#include "ui_DBConfigFrm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QStyle>

using namespace Qt::StringLiterals;

TDBConfigFrm::TDBConfigFrm(QWidget *parent)
    : TaFrm(parent, Qt::Dialog | Qt::CustomizeWindowHint)
    , ui(new Ui::DBConfigFrm)
{
    ui->setupUi(this);
    setObjectName(u"DBConfigFrm"_s);
    setWindowTitle(u"数据库连接"_s);
    Position = poMainFormCenter;
    ui->Image1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(48, 48));
    // The activated index goes unchanged to Notebook1 in ComboBox1Select, so the combo's item
    // order must match the notebook's page order.
    connect(ui->ComboBox1, &QComboBox::activated, this, &TDBConfigFrm::ComboBox1Select);
    // clicked is emitted only on user clicks, not by setChecked, which is why FormCreate calls
    // jetDefaultCheckBox1Click itself.
    connect(ui->jetDefaultCheckBox1, &QCheckBox::clicked, this, &TDBConfigFrm::jetDefaultCheckBox1Click);
    ConnectCommand(ui->jetFileButton1, &QToolButton::clicked, this, &TDBConfigFrm::jetFileButton1Click);
    ConnectCommand(ui->Button1, &QPushButton::clicked, this, &TDBConfigFrm::Button1Click);
    // Cancel rejects without touching m_configer, so nothing is saved.
    connect(ui->Button2, &QPushButton::clicked, this, &QDialog::reject);
    // FormCreate fills ui's controls, so it must run after setupUi.
    FormCreate();
}

TDBConfigFrm::~TDBConfigFrm()
{
    delete ui;
}

void TDBConfigFrm::FormCreate()
{
    // The form owns this TConfiger and Configer() hands out a reference to it, valid only while
    // the form lives; the edits start from whatever values it holds when constructed.
    m_configer = std::make_unique<TConfiger>();
    const TConfiger &c = *m_configer;
    ui->mssqlServerEdit1->setText(c.MssqlServer);
    ui->mssqlDbEdit1->setText(c.MssqlDb);
    ui->mssqlUserEdit1->setText(c.MssqlUser);
    ui->mssqlPwEdit1->setText(c.MssqlPw);
    // The port is shown as decimal text and Button1Click parses it back.
    ui->mssqlPortEdit1->setText(QString::number(c.MssqlPort));
    ui->jetfileEdit1->setText(c.JetFile);
    ui->jetUserEdit1->setText(c.JetUser);
    ui->jetPwEdit1->setText(c.JetPw);
    ui->edtDipUrl1->setText(c.DipUrl);
    ui->edtDipUser1->setText(c.DipUser);
    ui->jetDefaultCheckBox1->setChecked(c.DefaultCon);
    // Called by hand because setChecked above emits no clicked signal.
    jetDefaultCheckBox1Click();
    ui->ComboBox1->setCurrentIndex(c.ProviderIdx);
    // setCurrentIndex emits no activated signal, so the page is switched here: a ProviderIdx of 1
    // shows Notebook1 page 1.
    ComboBox1Select(c.ProviderIdx);
}

void TDBConfigFrm::ComboBox1Select(int index)
{
    ui->Notebook1->setCurrentIndex(index);
}

void TDBConfigFrm::jetDefaultCheckBox1Click()
{
    // Checked means the default Jet connection, so the file, its button, the user and the password
    // are disabled; their text is kept and Button1Click still saves it.
    const bool custom = !ui->jetDefaultCheckBox1->isChecked();
    for (QWidget *w : { static_cast<QWidget *>(ui->jetfileEdit1), static_cast<QWidget *>(ui->jetFileButton1),
                        static_cast<QWidget *>(ui->jetUserEdit1), static_cast<QWidget *>(ui->jetPwEdit1) })
        w->setEnabled(custom);
}

void TDBConfigFrm::jetFileButton1Click()
{
    const QString path = GPrompter().OpenFile(u"选择数据库文件"_s, ui->jetfileEdit1->text());
    // An empty answer leaves the edit as it was.
    if (!path.isEmpty())
        ui->jetfileEdit1->setText(path);
}

void TDBConfigFrm::Button1Click()
{
    bool ok = false;
    // The text is trimmed before parsing: " 1433 " gives 1433; "14a3" sets ok to false; "0" parses
    // but fails the range check below.
    const int port = ui->mssqlPortEdit1->text().trimmed().toInt(&ok);
    if (!ok || port <= 0 || port > 65535) {
        // The message quotes the untrimmed text as typed.
        ShowInfo(u"端口必须是 1 到 65535 之间的整数,\"%1\" 不是有效的端口."_s.arg(ui->mssqlPortEdit1->text()));
        ui->mssqlPortEdit1->setFocus();
        ui->mssqlPortEdit1->selectAll();
        // Returns before m_configer is touched, so an invalid port saves no field at all.
        return;
    }
    TConfiger &c = *m_configer;
    c.MssqlServer = ui->mssqlServerEdit1->text().trimmed();
    c.MssqlDb = ui->mssqlDbEdit1->text().trimmed();
    c.MssqlUser = ui->mssqlUserEdit1->text().trimmed();
    // The passwords are copied untrimmed, so leading and trailing spaces stay part of them; the
    // other text fields are trimmed.
    c.MssqlPw = ui->mssqlPwEdit1->text();
    c.MssqlPort = port;
    c.SmartConnect = ui->CheckBox1->isChecked();
    c.JetFile = ui->jetfileEdit1->text().trimmed();
    c.JetUser = ui->jetUserEdit1->text();
    c.JetPw = ui->jetPwEdit1->text();
    c.DefaultCon = ui->jetDefaultCheckBox1->isChecked();
    c.DipUrl = ui->edtDipUrl1->text().trimmed();
    c.DipUser = ui->edtDipUser1->text().trimmed();
    c.ProviderIdx = ui->ComboBox1->currentIndex();
    // Save runs before accept, so an exception out of Save leaves the dialog open and not
    // accepted.
    c.Save();
    accept();
}

void TDBConfigFrm::ShowFailureNotice(bool shown)
{
    // The warning image and the four labels are shown or hidden together.
    for (QWidget *w :
         { static_cast<QWidget *>(ui->Image1), static_cast<QWidget *>(ui->Label1), static_cast<QWidget *>(ui->Label2),
           static_cast<QWidget *>(ui->Label3), static_cast<QWidget *>(ui->Label4) })
        w->setVisible(shown);
}

void TDBConfigFrm::keyPressEvent(QKeyEvent *event)
{
    // Return or Enter on anything but a push button moves the focus to the next control instead of
    // reaching TaFrm's handling; on a button the key passes on.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && !qobject_cast<QPushButton *>(focusWidget())) {
        focusNextChild();
        return;
    }
    TaFrm::keyPressEvent(event);
}

void EditDBConnection(QWidget *owner)
{
    // the settings decide which database every workstation opens
    if (!CurrentOperator || !CurrentOperator->IsSa()) {
        // With no operator or a non-sa operator, the notice is shown and EAbort ends the command.
        ShowInfo(u"只有系统管理员 sa 可以更改数据库连接."_s);
        throw EAbort();
    }
    // The dialog and its TConfiger live only for this call, so the settings last only through
    // Save.
    TDBConfigFrm dialog(owner);
    // The user opened the dialog by choice, so the failure notice stays hidden.
    dialog.ShowFailureNotice(false);
    if (ExecModal(&dialog) != QDialog::Accepted)
        return;
    // The restart happens only on yes; otherwise the saved settings take effect at the next start,
    // as the message says.
    if (GPrompter().YesNo(Prompter::Icon::Information,
                          u"\r\n数据库连接设置已保存,重新启动程序后生效.\r\n是否现在重新启动程序?\t"_s))
        RestartProgram();
}
