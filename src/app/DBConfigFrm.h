#pragma once

#include "forms/BaseForms.h"
#include "proj/Configer.h"

#include <memory>

namespace Ui {
class DBConfigFrm;
}

// The connection dialog: edits the connection settings of cfg.ini. The
// start-up shows it when the database cannot be opened, so that the user
// corrects the provider and its parameters; the administrator also opens it
// to switch databases (the file menu's command, "chengheng --db-config").
class TDBConfigFrm : public TaFrm
{
    Q_OBJECT

public:
    explicit TDBConfigFrm(QWidget *parent = nullptr);
    ~TDBConfigFrm() override;

    TConfiger &Configer() { return *m_configer; }
    Ui::DBConfigFrm *ui;

    void ComboBox1Select(int index);
    void jetDefaultCheckBox1Click();
    void jetFileButton1Click();
    // Copies the controls into the configuration and saves it; a port that is
    // not a number is refused and nothing is saved.
    void Button1Click();
    // The notice that the database could not be opened, shown unless the
    // user opened the dialog by choice.
    void ShowFailureNotice(bool shown);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    std::unique_ptr<TConfiger> m_configer;
};

// The file menu's command "数据库连接...", for the administrator sa only: the
// connection dialog on the current settings; once they are saved, a question
// whether to restart the program on the database they name.
void EditDBConnection(QWidget *owner);
