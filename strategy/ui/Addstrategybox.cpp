/*
 * Builds one modal dialog that serves two questions. AskName hides the product and returns the
 * typed name, while AddStrategy shows both fields and installs a check that Confirm runs before
 * the dialog may close. Each call clears the fields it shows before ShowModal, so a dialog object
 * can be used again. The check is the state that tells the modes apart for the Confirm button.
 */
#include "strategy/ui/Addstrategybox.h"

#include "core/Langtext.h"
#include "core/Textids.h"
#include "platform/gui/Dialogs.h"
#include "strategy/Strategymanagertbl.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

TfrmAddStrategy::TfrmAddStrategy(QWidget* owner)
    : Form({.style = qm::gui::FormStyle::Dialog,
            .border = qm::gui::BorderStyle::Single,
            .position = qm::gui::FormPosition::MainFormCenter},
           owner),
      lblProdCode(new QLabel(QString::fromUtf8(GetLangText(txt::ProdCode)), this)),
      txtProdCode(new QLineEdit(this)), lblRef(new QLabel(QStringLiteral("Strategy Name"), this)),
      txtRef(new QLineEdit(this)),
      txtConfirm(new QPushButton(QString::fromUtf8(GetLangText(txt::Confirm)).trimmed(), this)),
      txtCancel(new QPushButton(QString::fromUtf8(GetLangText(txt::Cancel)), this))
{
    setObjectName(QStringLiteral("frmAddStrategy"));
    txtProdCode->setObjectName(QStringLiteral("txtProdCode"));
    txtRef->setObjectName(QStringLiteral("txtRef"));
    txtConfirm->setObjectName(QStringLiteral("txtConfirm"));
    txtCancel->setObjectName(QStringLiteral("txtCancel"));
    txtProdCode->setMaxLength(16);
    auto* grid = new QGridLayout(this);
    grid->addWidget(lblProdCode, 0, 0);
    grid->addWidget(txtProdCode, 0, 1);
    grid->addWidget(lblRef, 1, 0);
    grid->addWidget(txtRef, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(txtConfirm);
    buttons->addWidget(txtCancel);
    grid->addLayout(buttons, 2, 0, 1, 2);
    // Without a check, as in AskName, Confirm closes at once. With one, a false answer leaves the
    // dialog open with its texts intact, so the user can correct them.
    connect(txtConfirm, &QPushButton::clicked, this, [this] {
        if (!confirmCheck_ || confirmCheck_())
            SetModalResult(qm::gui::mrOk);
    });
    SetButtonResult(txtCancel, qm::gui::mrCancel);
    SetDefaultButton(txtConfirm);
    SetCancelButton(txtCancel);
    SetCaption(QString::fromUtf8(GetLangText(txt::StrategyEditor)));
}

void TfrmAddStrategy::SetNameOnly(bool nameOnly)
{
    lblProdCode->setVisible(!nameOnly);
    txtProdCode->setVisible(!nameOnly);
}

QString TfrmAddStrategy::AskName()
{
    SetNameOnly(true);
    txtRef->clear();
    txtRef->setFocus();
    const int result = ShowModal();
    // Shows the product fields again whichever way the dialog was closed.
    SetNameOnly(false);
    // Confirming an empty name gives the same answer as cancelling.
    return result == qm::gui::mrOk ? txtRef->text() : QString();
}

int32_t TfrmAddStrategy::AddStrategy(TStrategyTbl& tbl)
{
    SetNameOnly(false);
    txtProdCode->clear();
    txtRef->clear();
    txtProdCode->setFocus();
    // Stays -1 until the table accepts the strategy and fills in its number.
    int32_t added = -1;
    // Holds references to this call's locals and to the table, so it may live no longer than the
    // modal run; it is reset right after ShowModal for that reason and so that a later AskName
    // closes unchecked.
    confirmCheck_ = [&] {
        // An empty answer means the strategy was added; other text is the reason shown to the
        // user. The product is trimmed first, the name is passed as typed.
        const std::string refusal = tbl.AddStrategy(txtProdCode->text().trimmed().toStdString(),
                                                    txtRef->text().toStdString(), &added);
        if (refusal.empty())
            return true;
        qm::gui::MessageBox(QString::fromStdString(refusal), QStringLiteral("Error"));
        return false;
    };
    const int result = ShowModal();
    confirmCheck_ = nullptr;
    return result == qm::gui::mrOk ? added : -1;
}
