/*
 * Builds the export range dialog, offering All, Selected or Date Range, with from and to pickers
 * indented under the last choice. It opens on the ExportForm that OpenExport makes of range_. On
 * OK it hands the controls' values to AcceptExport, which reports through messages_ and says
 * whether to close or which control to focus. RunExportDialog loads range from the preferences
 * before showing the dialog and stores it back only when OK closes the dialog.
 */
#include "ui/export_dlg.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "model/string_table.h"
#include "ui/date_picker.h"
#include "ui/palm_date.h"
#include "ui/small_dialog_parts.h"
#include "ui/ui_text.h"

namespace tallowmere::ui {
namespace {}  // namespace

CExportDlg::CExportDlg(ExportRange& range, QWidget* parent)
    : QDialog(parent),
      messages_(this),
      range_(range),
      choice_(new QButtonGroup(this)),
      from_(Named(new DatePicker(this), kExportFrom)),
      to_(Named(new DatePicker(this), kExportTo)) {
    setObjectName(QStringLiteral("id_184"));
    setWindowTitle(Text(kStringExportCaption));

    auto* all = Named(new QRadioButton(Text(3522), this), kExportAllRadio);
    auto* selected = Named(new QRadioButton(Text(3523), this), kExportSelectedRadio);
    auto* dates = Named(new QRadioButton(Text(3524), this), kExportRangeRadio);
    // The group ids are the range choices, so checkedId gives form.choice directly and
    // button(form.choice) finds the button to check.
    choice_->addButton(all, kExportAll);
    choice_->addButton(selected, kExportSelected);
    choice_->addButton(dates, kExportDateRange);
    SetUpDatePicker(*from_);
    SetUpDatePicker(*to_);
    auto* fromLabel = new QLabel(Text(3525), this);
    auto* toLabel = new QLabel(Text(3526), this);
    fromLabel->setBuddy(from_);
    toLabel->setBuddy(to_);

    // The pickers under Date Range, indented as its text is.
    auto* pickers = new QGridLayout;
    // The 24-pixel left margin lines the pickers up under the Date Range radio button's text.
    pickers->setContentsMargins(24, 0, 0, 0);
    pickers->setHorizontalSpacing(8);
    pickers->setVerticalSpacing(6);
    pickers->addWidget(fromLabel, 0, 0);
    pickers->addWidget(from_, 0, 1, Qt::AlignLeft);
    pickers->addWidget(toLabel, 1, 0);
    pickers->addWidget(to_, 1, 1, Qt::AlignLeft);
    pickers->setColumnStretch(2, 1);

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(8);
    layout->addWidget(all, 0, Qt::AlignLeft);
    layout->addWidget(selected, 0, Qt::AlignLeft);
    layout->addWidget(dates, 0, Qt::AlignLeft);
    layout->addLayout(pickers);
    layout->addSpacing(8);
    // The button ids 1 and 2 are the codes that accept and reject pass to done.
    layout->addLayout(ButtonRow(*this, {{1, "OK"}, {2, "Cancel"}}));
    KeepTitleWhole(*this);

    const ExportForm form = OpenExport(range_);
    {
        // Showing the dates is no choice of the user's.
        const QSignalBlocker blockFrom(from_);
        const QSignalBlocker blockTo(to_);
        from_->setDate(ToQDate(form.fromDay));
        to_->setDate(ToQDate(form.toDay));
    }
    // A choice with no matching button leaves every radio button unchecked, and focus then falls
    // to All.
    if (QAbstractButton* button = choice_->button(form.choice))
        button->setChecked(true);
    // Selected is disabled when there is nothing selected.
    selected->setEnabled(form.selectedEnabled);
    // The pickers are connected only after their dates are set, so only the user's edits check
    // Date Range.
    connect(from_, &QDateEdit::dateChanged, this, &CExportDlg::OnDateEdited);
    connect(to_, &QDateEdit::dateChanged, this, &CExportDlg::OnDateEdited);
    if (QAbstractButton* checked = choice_->checkedButton())
        checked->setFocus();
    else
        all->setFocus();
}

CExportDlg::~CExportDlg() = default;

void CExportDlg::OnDateEdited() {
    choice_->button(kExportDateRange)->setChecked(true);
}

void CExportDlg::accept() {
    // The last field says whether a selection exists, which is the inverse of noSelection.
    const ExportForm form{choice_->checkedId(), DayToPalmTime(from_->date()),
                          DayToPalmTime(to_->date()), range_.noSelection == false};
    const OkResult result = AcceptExport(form, messages_, range_);
    // If AcceptExport refuses, the dialog stays open and the focus goes to the control it names.
    if (result.close)
        done(1);
    else
        FocusControl(*this, result.focusId);
}

void CExportDlg::reject() {
    done(2);
}

int RunExportDialog(QWidget* parent, bool noSelection, ExportRange& range) {
    // range is overwritten from the preferences before the dialog reads it, so only noSelection
    // comes from the caller.
    range = ExportRangeFromPrefs(noSelection);
    CExportDlg dialog(range, parent);
    const int code = Services().RunDialog(dialog);
    // Only OK, code 1, stores the range back to the preferences.
    if (code == 1)
        StoreExportRange(range);
    return code;
}

}  // namespace tallowmere::ui
