/*
 * Builds the dialog that edits one scheduled transaction, with repeat settings on top, the
 * transaction's fields below, and Split, OK and Cancel at the bottom. The dialog applies no rules
 * of its own: logic_ opens a ScheduledItemForm and decides every change. Each action follows the
 * same path: Pull copies the controls into form_, a logic_ call updates it, and Push (or part of
 * it) writes it back. Push blocks signals so that the write does not fire the handlers again.
 * Focus finds the control a DialogStep names by the object name "id_" plus its id.
 */
#include "ui/edit_scheduled_item_dlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <cstdint>

#include "model/scheduled.h"
#include "model/string_table.h"
#include "ui/auto_fill_combo.h"
#include "ui/date_picker.h"
#include "ui/icon_list_button.h"
#include "ui/palm_date.h"
#include "ui/small_dialog_parts.h"
#include "ui/splits_dlg.h"
#include "ui/ui_text.h"

namespace tallowmere::ui {
namespace {

// These are string-table ids for the dialog's captions and labels.
constexpr int kCaption = 3760;
constexpr int kLabelNextDate = 3761;
constexpr int kLabelFrequency = 3762;
constexpr int kLabelRepeat = 3763;
constexpr int kTextIndefinitely = 3764;
constexpr int kTextTimes = 3765;
constexpr int kLabelEnter = 3766;
constexpr int kTextManually = 3767;
constexpr int kTextRemind = 3768;
constexpr int kTextDaysEntry = 3769;
constexpr int kLabelDays = 3770;
constexpr int kLabelAccount = 3771;
constexpr int kLabelPayee = 3772;
constexpr int kLabelType = 3773;
constexpr int kLabelAmount = 3774;
constexpr int kLabelCategory = 3775;
constexpr int kLabelClass = 3776;
constexpr int kLabelMemo = 3777;
constexpr int kTextSplit = 3778;
constexpr int kTextOk = 3779;
constexpr int kTextCancel = 3780;
// This is the first of kFrequencyCount consecutive frequency names; name f is kStringFrequencies +
// f.
constexpr int kStringFrequencies = 380;
// These are the most characters the payee and memo fields accept.
constexpr int kPayeeWidth = 32;
constexpr int kMemoWidth = 160;
constexpr std::int64_t kSecondsPerDay = 86400;

QString FromUtf8(const std::string& text) {
    return QString::fromStdString(text);
}

// The buddy lets the label's mnemonic move focus to its control.
QLabel* Label(int stringId, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(Text(stringId), parent);
    label->setBuddy(buddy);
    return label;
}

// Buttons are not auto-default, so focusing one does not make it take Enter from OK, the dialog's
// one default button.
QPushButton* Button(int id, int stringId, QWidget* parent) {
    auto* button = Named(new QPushButton(Text(stringId), parent), id);
    button->setAutoDefault(false);
    button->setMinimumWidth(CharsWide(*button, 10));
    return button;
}

CIconListButton* MakeListButton(int id, QWidget* parent) {
    auto* button = Named(new CIconListButton(parent), id);
    button->SetIconList(0);
    button->SetImages(0, 1);
    // StrongFocus lets Tab reach the list buttons as well as a click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// An editable combo whose typed text never becomes an item; completion is
// the program's own.
QComboBox* EditableCombo(int id, QWidget* parent) {
    auto* combo = Named(new QComboBox(parent), id);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    CAutoFillCombo::Attach(*combo, 0, 0);
    return combo;
}

// Signals are blocked, so clearing and refilling does not reach the dialog's handlers. The edit
// text is saved and restored around clear(), so only the choices change and not what the user
// typed.
void Refill(QComboBox& combo, const std::vector<std::string>& entries) {
    const QSignalBlocker block(&combo);
    const QString text = combo.currentText();
    combo.clear();
    for (const std::string& entry : entries)
        combo.addItem(FromUtf8(entry));
    if (combo.isEditable())
        combo.setEditText(text);
}

// The picked day at the time of day the item had, kept within the dates
// the files hold.
PalmTime DayAtTimeOf(const QDate& day, PalmTime timeOf) {
    // Example: a timeOf of 90061 keeps 90061 % 86400 = 3661 seconds, so the picked day gets the
    // time 01:01:01.
    const std::int64_t start = DayToPalmTime(day);
    const std::int64_t t = start + static_cast<std::int64_t>(timeOf) % kSecondsPerDay;
    // A result past kNoDueDate is pulled back to kNoDueDate - 1.
    return t > static_cast<std::int64_t>(kNoDueDate) ? kNoDueDate - 1 : static_cast<PalmTime>(t);
}

}  // namespace

bool WidgetScheduledItemDialogs::RunSplits(const CAccount* target, SplitsData& io) {
    // Result 1 is the splits dialog's OK; only then does the caller take io as changed.
    return RunSplitsDialog(parent_, data_, target, io) == 1;
}

std::optional<std::string> WidgetScheduledItemDialogs::RunListEditor(ListEditorKind kind,
                                                                     const std::string& current) {
    // With no list editors supplied, a list button changes nothing.
    if (!listEditors_)
        return std::nullopt;
    return listEditors_(parent_, kind, current);
}

// Every control is created in the initializer list and owned by the dialog through its Qt parent.
CEditScheduledItemDlg::CEditScheduledItemDlg(CAccounts& data, const CAccount* current,
                                             CScheduledItem* item, ScheduledItemSubDialogs& dialogs,
                                             bool listEditors, QWidget* parent)
    : QDialog(parent),
      messages_(this),
      logic_(data, current, item, messages_, dialogs),
      date_(Named(new DatePicker(this), kScheduledNextDate)),
      frequency_(Named(new QComboBox(this), kScheduledFrequency)),
      repeatLabel_(Named(new QLabel(Text(kLabelRepeat), this), kScheduledRepeatLabel)),
      repeat_(Named(new QComboBox(this), kScheduledRepeat)),
      count_(Named(new QLineEdit(this), kScheduledRepeatCount)),
      enter_(Named(new QComboBox(this), kScheduledEnter)),
      days_(Named(new QLineEdit(this), kScheduledDays)),
      daysLabel_(Named(new QLabel(Text(kLabelDays), this), kScheduledDaysLabel)),
      account_(Named(new QComboBox(this), kScheduledAccount)),
      payee_(EditableCombo(kScheduledPayee, this)),
      type_(Named(new QComboBox(this), kScheduledType)),
      amount_(Named(new QLineEdit(this), kScheduledAmount)),
      category_(EditableCombo(kScheduledCategory, this)),
      class_(EditableCombo(kScheduledClass, this)),
      memo_(Named(new QLineEdit(this), kScheduledMemo)) {
    setObjectName(QStringLiteral("id_1589"));
    setWindowTitle(Text(kCaption));
    // form_ must exist before the combos are filled, because the account and type names come from
    // it.
    form_ = logic_.Open();

    SetUpDatePicker(*date_);
    // There is one entry per frequency in order, so a combo index is the same number as
    // form.frequencyIndex.
    for (int f = 0; f < kFrequencyCount; ++f)
        frequency_->addItem(Text(kStringFrequencies + f));
    repeat_->addItem(Text(kTextIndefinitely));
    repeat_->addItem(Text(kTextTimes));
    enter_->addItem(Text(kTextManually));
    enter_->addItem(Text(kTextRemind));
    enter_->addItem(Text(kTextDaysEntry));
    // The accounts and types are added in form order, so accountIndex and typeIndex can be used
    // directly as combo indexes.
    for (const std::string& name : form_.accountNames)
        account_->addItem(FromUtf8(name));
    for (const std::string& name : form_.typeNames)
        type_->addItem(FromUtf8(name));
    // A limit of three digits caps the repeat count and the days at 999.
    count_->setMaxLength(3);
    days_->setMaxLength(3);
    for (QLineEdit* edit : {count_, days_})
        edit->setFixedWidth(CharsWide(*edit, 6));
    payee_->lineEdit()->setMaxLength(kPayeeWidth);
    memo_->setMaxLength(kMemoWidth);
    amount_->setMinimumWidth(CharsWide(*amount_, 14));
    for (QComboBox* combo : {frequency_, repeat_, enter_})
        combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    // These four combos share a 30-character minimum width, so the transaction column lines up.
    for (QComboBox* combo : {account_, payee_, category_, class_})
        combo->setMinimumWidth(CharsWide(*combo, 30));

    auto* payeeList = MakeListButton(kScheduledPayeeList, this);
    auto* categoryList = MakeListButton(kScheduledCategoryList, this);
    auto* classList = MakeListButton(kScheduledClassList, this);
    // Without list editors the buttons stay visible but disabled, because RunListEditor would
    // return nothing.
    for (CIconListButton* button : {payeeList, categoryList, classList})
        button->setEnabled(listEditors);
    auto* split = Button(kScheduledSplit, kTextSplit, this);
    // Ids 1 and 2 match the dialog's own result codes: Cancel ends the dialog with 2.
    auto* ok = Button(1, kTextOk, this);
    auto* cancel = Button(2, kTextCancel, this);
    // OK is the one default button, so Enter in any field runs accept.
    ok->setDefault(true);
    ok->setAutoDefault(true);

    // The repeat details.
    auto* repeatBox = new QGroupBox(this);
    auto* repeatGrid = new QGridLayout(repeatBox);
    repeatGrid->setHorizontalSpacing(10);
    repeatGrid->setVerticalSpacing(8);
    repeatGrid->addWidget(Label(kLabelNextDate, date_, this), 0, 0);
    // The date spans columns 1 to 3 and is left-aligned, so it does not stretch with the grid.
    repeatGrid->addWidget(date_, 0, 1, 1, 3, Qt::AlignLeft);
    repeatGrid->addWidget(Label(kLabelFrequency, frequency_, this), 1, 0);
    repeatGrid->addWidget(frequency_, 1, 1, 1, 3, Qt::AlignLeft);
    repeatLabel_->setBuddy(repeat_);
    repeatGrid->addWidget(repeatLabel_, 2, 0);
    repeatGrid->addWidget(repeat_, 2, 1);
    // The repeat count sits to the right of the repeat choice on the same row, where CountShown
    // decides whether it appears.
    repeatGrid->addWidget(count_, 2, 2, Qt::AlignLeft);
    repeatGrid->addWidget(Label(kLabelEnter, enter_, this), 3, 0);
    repeatGrid->addWidget(enter_, 3, 1);
    auto* daysRow = new QHBoxLayout;
    daysRow->setSpacing(6);
    daysRow->addWidget(days_);
    daysRow->addWidget(daysLabel_);
    repeatGrid->addLayout(daysRow, 3, 2, Qt::AlignLeft);
    // Column 3 takes the spare width, so the controls keep their own sizes and sit to the left.
    repeatGrid->setColumnStretch(3, 1);
    // Hidden controls keep their room, so nothing jumps as they come and go.
    for (QWidget* w : {static_cast<QWidget*>(repeatLabel_), static_cast<QWidget*>(repeat_),
                       static_cast<QWidget*>(count_), static_cast<QWidget*>(days_),
                       static_cast<QWidget*>(daysLabel_)}) {
        QSizePolicy policy = w->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        w->setSizePolicy(policy);
    }

    // The transaction.
    auto* transactionBox = new QGroupBox(this);
    auto* grid = new QGridLayout(transactionBox);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(8);
    grid->addWidget(Label(kLabelAccount, account_, this), 0, 0);
    grid->addWidget(account_, 0, 1);
    grid->addWidget(Label(kLabelPayee, payee_, this), 1, 0);
    grid->addWidget(payee_, 1, 1);
    grid->addWidget(payeeList, 1, 2);
    grid->addWidget(Label(kLabelType, type_, this), 2, 0);
    auto* typeRow = new QHBoxLayout;
    typeRow->setSpacing(10);
    typeRow->addWidget(type_, 1);
    typeRow->addWidget(Label(kLabelAmount, amount_, this));
    typeRow->addWidget(amount_);
    grid->addLayout(typeRow, 2, 1);
    grid->addWidget(Label(kLabelCategory, category_, this), 3, 0);
    grid->addWidget(category_, 3, 1);
    grid->addWidget(categoryList, 3, 2);
    grid->addWidget(Label(kLabelClass, class_, this), 4, 0);
    grid->addWidget(class_, 4, 1);
    grid->addWidget(classList, 4, 2);
    grid->addWidget(Label(kLabelMemo, memo_, this), 5, 0);
    grid->addWidget(memo_, 5, 1);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(split);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    // SetFixedSize sizes the dialog to its layout and stops the user resizing it; because hidden
    // controls keep their room, the size never changes.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addWidget(repeatBox);
    layout->addWidget(transactionBox);
    layout->addLayout(buttons);

    // User choices: the rules run again on each.
    for (QComboBox* combo : {frequency_, repeat_, enter_}) {
        // activated fires only on a user's choice, never on setCurrentIndex in Push. Only
        // visibility is written back, so no other field is rewritten.
        connect(combo, &QComboBox::activated, this, [this] {
            form_ = Pull();
            PushVisibility(form_);
        });
    }
    // An account change may change the category choices, and AccountChosen refreshes only those.
    connect(account_, &QComboBox::activated, this, &CEditScheduledItemDlg::AccountChosen);
    connect(split, &QPushButton::clicked, this, &CEditScheduledItemDlg::Split);
    connect(payeeList, &QAbstractButton::clicked, this,
            [this] { ListButton(ListEditorKind::kPayees); });
    connect(categoryList, &QAbstractButton::clicked, this,
            [this] { ListButton(ListEditorKind::kCategories); });
    connect(classList, &QAbstractButton::clicked, this,
            [this] { ListButton(ListEditorKind::kClasses); });
    connect(ok, &QPushButton::clicked, this, &CEditScheduledItemDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CEditScheduledItemDlg::reject);

    // Push runs after the connections are made; its signal blockers keep the first fill from
    // running the handlers.
    Push(form_);
    // The next date is the first field the user meets.
    date_->setFocus();
}

CEditScheduledItemDlg::~CEditScheduledItemDlg() = default;

void CEditScheduledItemDlg::PushEntries(const ScheduledItemForm& form) {
    Refill(*payee_, form.payeeEntries);
    Refill(*category_, form.categoryEntries);
    Refill(*class_, form.classEntries);
}

void CEditScheduledItemDlg::PushVisibility(const ScheduledItemForm& form) {
    repeatLabel_->setVisible(form.RepeatShown());
    repeat_->setVisible(form.RepeatShown());
    count_->setVisible(form.CountShown());
    days_->setVisible(form.DaysShown());
    daysLabel_->setVisible(form.DaysShown());
    // Category and class are enabled or disabled together, by the one CategoryEditable rule.
    category_->setEnabled(form.CategoryEditable());
    class_->setEnabled(form.CategoryEditable());
}

void CEditScheduledItemDlg::Push(const ScheduledItemForm& form) {
    // Only the five combos are blocked; the date and line edits have no connected signals here.
    const QSignalBlocker blocks[] = {QSignalBlocker(frequency_), QSignalBlocker(repeat_),
                                     QSignalBlocker(enter_), QSignalBlocker(account_),
                                     QSignalBlocker(type_)};
    date_->setDate(ToQDate(form.nextDate));
    frequency_->setCurrentIndex(form.frequencyIndex);
    repeat_->setCurrentIndex(form.repeatIndex);
    count_->setText(FromUtf8(form.repeatCountText));
    enter_->setCurrentIndex(form.enterIndex);
    days_->setText(FromUtf8(form.daysText));
    account_->setCurrentIndex(form.accountIndex);
    type_->setCurrentIndex(form.typeIndex);
    amount_->setText(FromUtf8(form.amountText));
    memo_->setText(FromUtf8(form.memo));
    // Entries are pushed before the edit texts, because Refill restores the old text. Setting the
    // form's text after it makes the form win.
    PushEntries(form);
    payee_->setEditText(FromUtf8(form.payee));
    category_->setEditText(FromUtf8(form.category));
    class_->setEditText(FromUtf8(form.classText));
    PushVisibility(form);
}

// Pull starts from form_, so fields with no control, such as the entry lists and names, carry over
// unchanged.
ScheduledItemForm CEditScheduledItemDlg::Pull() const {
    ScheduledItemForm form = form_;
    // The date is rebuilt only when the day differs, so an unchanged day keeps the item's full
    // time; the picker shows only the day.
    if (date_->date() != ToQDate(form_.nextDate))
        form.nextDate = DayAtTimeOf(date_->date(), form_.nextDate);
    form.frequencyIndex = frequency_->currentIndex();
    form.repeatIndex = repeat_->currentIndex();
    form.repeatCountText = count_->text().toStdString();
    form.enterIndex = enter_->currentIndex();
    form.daysText = days_->text().toStdString();
    form.accountIndex = account_->currentIndex();
    // For an editable combo, currentText is what the edit field holds, whether typed or picked.
    form.payee = payee_->currentText().toStdString();
    form.typeIndex = type_->currentIndex();
    form.amountText = amount_->text().toStdString();
    form.category = category_->currentText().toStdString();
    form.classText = class_->currentText().toStdString();
    form.memo = memo_->text().toStdString();
    return form;
}

void CEditScheduledItemDlg::Focus(const DialogStep& step) {
    // An id with no matching control, or 0, leaves focus where it was.
    auto* control = findChild<QWidget*>(QStringLiteral("id_%1").arg(step.focusId));
    if (control == nullptr)
        return;
    control->setFocus(Qt::OtherFocusReason);
    if (!step.selectAll)
        return;
    // A line edit selects its own text; an editable combo selects the text of its edit field.
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->selectAll();
    else if (auto* combo = qobject_cast<QComboBox*>(control); combo && combo->lineEdit())
        combo->lineEdit()->selectAll();
}

void CEditScheduledItemDlg::AccountChosen() {
    form_ = Pull();
    logic_.OnAccountChosen(form_);
    // Only the category choices are refilled from form_; every other control keeps what the user
    // entered.
    Refill(*category_, form_.categoryEntries);
}

void CEditScheduledItemDlg::Split() {
    form_ = Pull();
    // The splits may change the category, amount and entries, so the whole form is pushed back.
    logic_.OnSplit(form_);
    Push(form_);
}

void CEditScheduledItemDlg::ListButton(ListEditorKind kind) {
    form_ = Pull();
    // The list editor's choice is written into form_ by the logic and shown by the full Push.
    logic_.OnListButton(form_, kind);
    Push(form_);
    // The payee or category stands selected in full, to be kept or typed over.
    if (kind != ListEditorKind::kClasses)
        Focus(DialogStep::Stay(
            kind == ListEditorKind::kPayees ? kScheduledPayee : kScheduledCategory, true));
}

// Save decides the outcome: the dialog either closes with step.code or stays open with focus on
// the field the step names.
void CEditScheduledItemDlg::accept() {
    form_ = Pull();
    const DialogStep step = logic_.Save(form_);
    if (step.close)
        done(step.code);
    else
        Focus(step);
}

// Cancel, Escape and closing the window all end the dialog with 2, the Cancel button's id.
void CEditScheduledItemDlg::reject() {
    done(2);
}

}  // namespace tallowmere::ui
