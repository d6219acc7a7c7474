#pragma once

#include "forms/BaseForms.h"

#include <QMap>
#include <QString>
#include <functional>
#include <memory>

class QLabel;
class QPushButton;
class QTableWidget;
class TCoderSet;
class TzqDBGrid;

// The coding rules of equipment codes in one of two modes.
//
// Generating ("自动编号"): one row per segment, in the order of the segment
// names, whose value is chosen among the segment's items. OK assembles the
// code (each chosen item's code and its next running number, segment by
// segment) and hands it to the callback; the dialog closes when the callback
// takes it. "设置" opens the settings and rebuilds the rows after them.
//
// Settings ("编号规则"): the rules in an editable grid; "+" appends a rule,
// "-" marks the current one deleted. Nothing is written before OK, which
// saves every change in one transaction.
class TCoderFrm : public TADlgFrm
{
    Q_OBJECT

public:
    enum Mode { Generating, Settings };
    // Receives the assembled code; true when it was taken.
    using Callback = std::function<bool(const QString &code)>;
    // The grid's layout key.
    static constexpr int RulesLayoutId = 131;

    // Settings checks the right "选项设置" (aborting).
    explicit TCoderFrm(Mode mode, QWidget *parent = nullptr);
    ~TCoderFrm() override;

    Mode FormMode() const { return m_mode; }
    TCoderSet *Coder() const { return m_coder.get(); }

    // Generating
    QTableWidget *ValueListEditor1 = nullptr; // columns "段" and "值"
    QPushButton *btnSetup1 = nullptr;
    void SetCallback(Callback callback);
    // Reads the rules again and lists the segments, each on its first item.
    void BuildRows();
    // The item chosen in a segment's row (empty: no such segment).
    QString Choice(const QString &segment) const;
    bool Choose(const QString &segment, const QString &item);

    // Settings
    QLabel *Label1 = nullptr; // the caption
    QLabel *Label2 = nullptr; // the note
    TzqDBGrid *DBGrid1 = nullptr;
    QPushButton *btnAdd1 = nullptr;
    QPushButton *btnDelete1 = nullptr;
    void btnAdd1Click();
    void btnDelete1Click();

protected:
    bool CloseQuery() override;

private:
    void buildGenerator();
    void buildSettings();
    void btnSetup1Click();
    QMap<QString, QString> choices() const;

    Mode m_mode;
    std::unique_ptr<TCoderSet> m_coder;
    Callback m_callback;
};

// The generator, modal, handing the code to the callback. True when it
// closed with OK.
bool GenerateCode(QWidget *parent, const TCoderFrm::Callback &callback);
// The settings, modal (right "选项设置"). True when they were saved.
bool EditCodeRules(QWidget *parent = nullptr);
