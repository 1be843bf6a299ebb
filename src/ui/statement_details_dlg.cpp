/*
 * Shows the Statement Details dialog, where the user enters a closing date and the beginning and
 * ending balances. The constructor builds form_ from the values passed in, lays out the controls
 * and fills them from form_. accept() copies the entered fields into a copy of form_ and lets
 * AcceptStatementDetails decide whether to close or which control to focus.
 * RunStatementDetailsDialog writes Values() back to the caller only when the dialog ends with code
 * 1.
 */
#include "ui/statement_details_dlg.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ui/date_picker.h"
#include "ui/palm_date.h"
#include "ui/small_dialog_parts.h"

namespace tallowmere::ui {
namespace {

// The buddy makes the label's & mnemonic move the focus to its field.
QLabel* Label(const char* text, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setBuddy(buddy);
    return label;
}

}  // namespace

CStatementDetailsDlg::CStatementDetailsDlg(const StatementDetailsValues& values, QWidget* parent)
    : QDialog(parent),
      messages_(this),
      values_(values),
      form_(OpenStatementDetails(values)),
      date_(Named(new DatePicker(this), kStatementClosingDate)),
      beginning_(Named(new QLineEdit(this), kStatementBeginning)),
      ending_(Named(new QLineEdit(this), kStatementEnding)),
      creditHint_(
          Named(new QLabel(QStringLiteral("(Remember that credit cards typically have negative "
                                          "balances. You need to enter those balances as negative "
                                          "numbers.)"),
                           this),
                kStatementCreditHint)) {
    setObjectName(QStringLiteral("id_148"));
    setWindowTitle(QStringLiteral("Statement Details"));

    // This runs before the layout so that the picker's minimum width counts in the fixed size.
    SetUpDatePicker(*date_);
    for (QLineEdit* edit : {beginning_, ending_})
        edit->setMinimumWidth(CharsWide(*edit, 18));
    creditHint_->setWordWrap(true);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(10);
    fields->setVerticalSpacing(8);
    // The 12 px left margin indents the fields under the intro line.
    fields->setContentsMargins(12, 0, 0, 0);
    fields->addWidget(Label("&Closing Date:", date_, this), 0, 0);
    fields->addWidget(date_, 0, 1, Qt::AlignLeft);
    fields->addWidget(Label("&Beginning Balance:", beginning_, this), 1, 0);
    fields->addWidget(beginning_, 1, 1);
    fields->addWidget(Label("&Ending Balance:", ending_, this), 2, 0);
    fields->addWidget(ending_, 2, 1);

    auto* layout = new QVBoxLayout(this);
    // SetFixedSize sizes the dialog to the layout's size hint, and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(
        new QLabel(QStringLiteral("Enter the following from your bank statement:"), this));
    layout->addLayout(fields);
    layout->addWidget(creditHint_);
    layout->addSpacing(4);
    // Continue has id 1, so it runs this class's accept(); Cancel has id 2 and runs its reject().
    layout->addLayout(ButtonRow(*this, {{1, "Continue"}, {2, "Cancel"}}));
    // The hint wraps within the width of the fields above it.
    creditHint_->setFixedWidth(fields->sizeHint().width() + 12);

    // The fields are filled only after every control is named and laid out, because FocusControl
    // looks the control up by its id.
    date_->setDate(ToQDate(form_.closingDate));
    beginning_->setText(QString::fromStdString(form_.beginningBalance));
    ending_->setText(QString::fromStdString(form_.endingBalance));
    creditHint_->setVisible(form_.showCreditHint);
    FocusControl(*this, form_.focusId);
    // Only the ending balance is deselected, after FocusControl may have selected its text.
    if (!form_.selectFocusText)
        ending_->deselect();
}

CStatementDetailsDlg::~CStatementDetailsDlg() = default;

void CStatementDetailsDlg::accept() {
    // Working on a copy leaves form_ as it was opened, so each retry after a refused OK starts
    // from the same base.
    StatementDetailsForm form = form_;
    PickClosingDay(form, DayToPalmTime(date_->date()));
    form.beginningBalance = beginning_->text().toStdString();
    form.endingBalance = ending_->text().toStdString();
    // When the form is refused, the focus moves to the control whose id the result names, and the
    // dialog stays open.
    const OkResult ok = AcceptStatementDetails(form, messages_, values_);
    if (ok.close)
        done(1);
    else
        FocusControl(*this, ok.focusId);
}

void CStatementDetailsDlg::reject() {
    // Code 2 matches the Cancel id. RunStatementDetailsDialog then leaves the caller's values
    // untouched.
    done(2);
}

int RunStatementDetailsDialog(QWidget* parent, StatementDetailsValues& values) {
    CStatementDetailsDlg dialog(values, parent);
    const int code = Services().RunDialog(dialog);
    // Only code 1 copies the edited values back to the caller.
    if (code == 1)
        values = dialog.Values();
    return code;
}

}  // namespace tallowmere::ui
