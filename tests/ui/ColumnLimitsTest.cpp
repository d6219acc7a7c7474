#include "ShellTestSupport.h"
#include "changes/ui/DiscardFrms.h"
#include "changes/ui/MoveFrms.h"
#include "changes/ui/RentFrms.h"
#include "ledger/CodeRight.h"
#include "maintenance/ui/AccidentFrms.h"
#include "maintenance/ui/TezhongEditFrm.h"

#include <QComboBox>
#include <QLineEdit>
#include <functional>
#include <memory>

using namespace Qt::StringLiterals;

// The text boxes of the editors take no more than the column their value is
// written to holds, so that a long text is cut while it is typed and never
// fails halfway through a save.
class ColumnLimits : public ShellTest
{
protected:
    void SetUp() override
    {
        ShellTest::SetUp();
        CurrentOperator->LoadOperator(u"sa"_s);
        SetupCurrentCodeRight(*CurrentOperator);
    }
};

TEST_P(ColumnLimits, EveryTextBoxOfTheEditorsTakesNoMoreThanItsColumnHolds)
{
    const struct
    {
        const char *what;
        std::function<QWidget *()> open;
        QList<std::pair<QString, int>> boxes; // object name, the width of its column
    } cases[] = {
        // the place and the operator after a transfer go into the item's narrower columns
        { "transfer",
          [] { return TMoveEditFrm::Create(nullptr); },
          { { u"edtFixplace2"_s, 50 }, { u"edtFunctionary2"_s, 20 } } },
        { "rental",
          [] { return TRentEditFrm::Create(nullptr); },
          { { u"edtLessee1"_s, 50 },
            { u"edtLinkman1"_s, 30 },
            { u"edtLinktel1"_s, 50 },
            { u"edtContractCode1"_s, 30 },
            { u"edtHandman1"_s, 30 },
            { u"edtNotes1"_s, 150 } } },
        { "discard",
          [] { return TDiscardEditFrm::Create(nullptr); },
          { { u"edtDisKind1"_s, 50 }, { u"edtDisReason1"_s, 50 }, { u"edtHandman1"_s, 50 } } },
        { "accident",
          [] { return new TAccidentEditorFrm(nullptr); },
          { { u"cmbAccClass1"_s, 50 }, { u"cmbAccProp1"_s, 50 } } },
        { "special equipment",
          [] { return TTezhongEditFrm::Create(nullptr); },
          { { u"edtChecktype1"_s, 30 },
            { u"edtUseCode1"_s, 50 },
            { u"edtDesigner1"_s, 50 },
            { u"edtInstaller1"_s, 50 },
            { u"edtCareman1"_s, 30 },
            { u"edtRemarks1"_s, 250 } } },
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::unique_ptr<QWidget> form(c.open());
        for (const auto &[name, width] : c.boxes) {
            SCOPED_TRACE(name.toStdString());
            QWidget *control = form->findChild<QWidget *>(name);
            ASSERT_NE(control, nullptr);
            QLineEdit *box = qobject_cast<QLineEdit *>(control);
            if (auto *combo = qobject_cast<QComboBox *>(control))
                box = combo->lineEdit();
            ASSERT_NE(box, nullptr);
            box->setReadOnly(false);
            box->clear();
            box->insert(QString(width + 10, u'长'));
            EXPECT_EQ(box->text().size(), width);
        }
    }
}

ZQ_INSTANTIATE_ENGINES(ColumnLimits);
