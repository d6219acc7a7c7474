#pragma once

#include "forms/BaseForms.h"
#include "proj/Configer.h"

#include <memory>

namespace Ui {
class DBConfigFrm;
}

// The connection dialog: edits the connection settings of cfg.ini. The
// start-up shows it when the database cannot be opened, so that the user
// corrects the provider and its parameters.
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

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void FormCreate();
    std::unique_ptr<TConfiger> m_configer;
};
