/*
 * Edits one transaction of an account. Each user action first copies the widgets into the logic's
 * form (Pull), then calls a TransactionDialogLogic handler, then applies the TransactionEvent it
 * returns: the combo lists are refilled, the form is written back into the widgets (Push), or the
 * focus moves. OK, Delete and Purge return a DialogStep instead, which either ends the dialog with
 * its code or focuses the control to correct. The logic is built with the dialog itself as a
 * callback target, and reaches the payee, category and class editors, splits and currency
 * conversion through it. Focus finds a control by the object name "id_" followed by its id.
 */
#include "ui/transaction_dlg.h"

#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringList>
#include <QStringListModel>
#include <QVBoxLayout>
#include <utility>

#include "model/string_table.h"
#include "ui/auto_fill_combo.h"
#include "ui/combo_texts.h"
#include "ui/date_picker.h"
#include "ui/icon_list_button.h"
#include "ui/palm_date.h"
#include "ui/small_dialog_parts.h"
#include "ui/splits_dlg.h"
#include "ui/ui_text.h"

namespace tallowmere::ui {
namespace {

// Ids in the string table, all read through Text.
constexpr int kCaption = 3471;  // "Transaction Info"
constexpr int kDateLabel = 3472;
constexpr int kPayeeLabel = 3473;
constexpr int kTypeLabel = 3474;
constexpr int kNumberSign = 3475;
constexpr int kAmountLabel = 3476;
constexpr int kCategoryLabel = 3477;
constexpr int kClassLabel = 3478;
constexpr int kMemoLabel = 3479;
constexpr int kStatusLabel = 3480;
constexpr int kFirstStatus = 3481;  // "Uncleared", "Cleared", "Reconciled", "Void"
constexpr int kDeleteText = 3485;
constexpr int kPurgeText = 3486;
constexpr int kSplitText = 3487;
constexpr int kCancelText = 3372;

// Control ids of the OK and Cancel buttons, given to Named as object names; they are not dialog
// result codes.
constexpr int kIdOk = 1;
constexpr int kIdCancel = 2;
constexpr int kMemoChars = 160;

// The buddy makes the label's shortcut letter move the focus to its field.
QLabel* BuddyLabel(int stringId, QWidget* buddy, QWidget* parent) {
    auto* label = new QLabel(Text(stringId), parent);
    label->setBuddy(buddy);
    return label;
}

// NoInsert keeps typed text out of the list, and the completer is removed because CAutoFillCombo
// does the completing. FillCombos casts the model back to QStringListModel, so these combos must
// keep the model set here.
QComboBox* EditableCombo(int id, QStringListModel* model, QWidget* parent) {
    auto* combo = Named(new QComboBox(parent), id);
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->setCompleter(nullptr);
    combo->setModel(model);
    combo->setMaxVisibleItems(16);
    return combo;
}

// The normal and pressed images come from icon list 0. StrongFocus lets Tab reach the button,
// which is in the tab order built in BuildLayout.
CIconListButton* EditorButton(int id, int normal, int pressed, QWidget* parent) {
    auto* button = Named(new CIconListButton(parent), id);
    button->SetIconList(0);
    button->SetImages(normal, pressed);
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

}  // namespace

// Area 1017: the icon of the category field.
class CTransactionDlg::IconArea final : public QWidget {
  public:
    IconArea(const IconPainter& icons, QWidget* parent) : QWidget(parent), icons_(icons) {
        setFixedSize(26, 22);
    }
    // editTextChanged on the category calls this on every keystroke, so an unchanged index skips
    // the repaint.
    void SetIcon(int index) {
        if (index == index_)
            return;
        index_ = index;
        update();
    }
    int Icon() const { return index_; }

  protected:
    // Draws the current index through the dialog's IconPainter, which is held by reference.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        icons_.DrawIcon(painter, rect(), index_);
    }

  private:
    const IconPainter& icons_;
    int index_ = 0;
};

CTransactionDlg::CTransactionDlg(CAccounts& data, CAccount& target, const CTransaction* stored,
                                 bool recordMode, TransactionViewHost* host,
                                 TransactionEditors editors, QWidget* parent)
    : QDialog(parent),
      data_(data),
      messages_(this),
      editors_(std::move(editors)),
      logic_(data, target, stored, messages_, *this, host) {
    setObjectName(QStringLiteral("id_133"));
    setWindowTitle(Text(kCaption));
    logic_.SetRecordMode(recordMode);
    logic_.Open();

    payeeModel_ = new QStringListModel(this);
    categoryModel_ = new QStringListModel(this);
    classModel_ = new QStringListModel(this);

    date_ = Named(new DatePicker(this), kTransDate);
    SetUpDatePicker(*date_);
    payee_ = EditableCombo(kTransPayee, payeeModel_, this);
    type_ = Named(new QComboBox(this), kTransType);
    checkLabel_ = Named(new QLabel(Text(kNumberSign), this), kTransCheckLabel);
    check_ = Named(new QLineEdit(this), kTransCheckNumber);
    check_->setMaxLength(10);
    amount_ = Named(new QLineEdit(this), kTransAmount);
    amount_->setAlignment(Qt::AlignRight);
    category_ = EditableCombo(kTransCategory, categoryModel_, this);
    class_ = EditableCombo(kTransClass, classModel_, this);
    memo_ = Named(new QLineEdit(this), kTransMemo);
    memo_->setMaxLength(kMemoChars);
    status_ = Named(new QComboBox(this), kTransStatus);
    // Four items, one for each status; the form's status field is an index into them.
    for (int i = 0; i < 4; ++i)
        status_->addItem(Text(kFirstStatus + i));
    icon_ = Named(new IconArea(icons_, this), kTransIcon);
    payeesButton_ = EditorButton(kTransPayeesButton, 0, 1, this);
    categoriesButton_ = EditorButton(kTransCategoriesButton, 0, 1, this);
    classesButton_ = EditorButton(kTransClassesButton, 0, 1, this);
    currencyButton_ = EditorButton(kTransCurrencyButton, 2, 3, this);
    ok_ = Named(new QPushButton(this), kIdOk);
    cancel_ = Named(new QPushButton(Text(kCancelText), this), kIdCancel);
    delete_ = Named(new QPushButton(Text(kDeleteText), this), kTransDelete);
    purge_ = Named(new QPushButton(Text(kPurgeText), this), kTransPurge);
    split_ = Named(new QPushButton(Text(kSplitText), this), kTransSplit);
    // Only OK is the default button, so Return in a line edit presses OK. Return in a combo is
    // handled by eventFilter instead.
    for (QPushButton* button : {ok_, cancel_, delete_, purge_, split_})
        button->setAutoDefault(false);
    ok_->setDefault(true);

    // Completion from the combos' own lists; Tab in the payee field is
    // offered to the payee memory first.
    CAutoFillCombo::Attach(*payee_, 0, 0)->SetKeyHandler(Qt::Key_Tab, [this](int) {
        // The handler's result tells whether the payee memory took the key. False means nothing
        // was applied.
        return OnPayeeTab();
    });
    CAutoFillCombo::Attach(*category_, 0, 0);
    CAutoFillCombo::Attach(*class_, 0, 0);
    // After the auto-fill's filters, so that this one sees Return first.
    for (QComboBox* combo : {payee_, category_, class_})
        combo->installEventFilter(this);

    // The layout is built before the signals are connected and before any values are filled in.
    BuildLayout();

    // activated: the user's choices only, never the filling. Qt also sends
    // it when the payee edit loses the focus on a text that names an entry,
    // which would run the payee memory on leaving the field.
    QObject::disconnect(payee_->lineEdit(), &QLineEdit::editingFinished, payee_, nullptr);
    // Pull runs first so that the handler sees what is on screen now, not the form from the last
    // Push.
    connect(type_, &QComboBox::activated, this, [this] {
        Pull();
        Apply(logic_.OnTypeChanged());
    });
    connect(payee_, &QComboBox::activated, this, [this](int index) {
        Pull();
        Apply(logic_.OnPayeeChosen(index));
    });
    // Push blocks this signal while it fills the fields, so Push sets the icon itself at its end.
    connect(category_, &QComboBox::editTextChanged, this, [this] {
        Pull();
        icon_->SetIcon(logic_.CategoryIcon());
    });
    // Each editor button goes through the same Pull, handler, Apply sequence; the handler is
    // passed as a pointer to a member of TransactionDialogLogic.
    const auto forward = [this](QAbstractButton* button,
                                TransactionEvent (TransactionDialogLogic::*event)()) {
        connect(button, &QAbstractButton::clicked, this, [this, event] {
            Pull();
            Apply((logic_.*event)());
        });
    };
    forward(payeesButton_, &TransactionDialogLogic::OnEditPayees);
    forward(categoriesButton_, &TransactionDialogLogic::OnEditCategories);
    forward(classesButton_, &TransactionDialogLogic::OnEditClasses);
    forward(currencyButton_, &TransactionDialogLogic::OnConvertCurrency);
    forward(split_, &TransactionDialogLogic::OnSplits);
    connect(ok_, &QPushButton::clicked, this, [this] {
        Pull();
        Finish(logic_.Ok());
    });
    // Delete and Purge call the logic with no Pull first, so edits made in the fields since the
    // last Pull are not passed to it.
    connect(delete_, &QPushButton::clicked, this, [this] { Finish(logic_.Delete()); });
    connect(purge_, &QPushButton::clicked, this, [this] { Finish(logic_.Purge()); });
    connect(cancel_, &QPushButton::clicked, this, &CTransactionDlg::reject);

    // The type items must exist before Push sets the type's current index. With an empty type
    // combo, that index would point at no item.
    FillCombos();
    Push();
    // Typing starts at the payee of a new transaction: its date is filled in
    // already (the last one entered, or today), and Tab from the payee fills
    // the rest from the payee memory. Shift+Tab reaches the date.
    if (logic_.IsNew())
        Focus(kTransPayee, true);
    else
        date_->setFocus(Qt::OtherFocusReason);
}

// The child combos are deleted by QWidget's destructor after this body has run. Removing the
// filter first keeps their last events from reaching eventFilter on a dialog that is already half
// destroyed.
CTransactionDlg::~CTransactionDlg() {
    for (QComboBox* combo : {payee_, category_, class_})
        combo->removeEventFilter(this);
}

// Widths are given in characters through CharsWide. In the grid, column 0 holds the labels, column
// 1 the fields and column 2 any editor button. SetFixedSize sizes the dialog to its contents, so
// it shrinks or grows when Push hides or shows the check number or the Delete and Purge buttons.
void CTransactionDlg::BuildLayout() {
    payee_->setMinimumWidth(CharsWide(*payee_, 34));
    category_->setMinimumWidth(CharsWide(*category_, 34));
    class_->setMinimumWidth(CharsWide(*class_, 20));
    memo_->setMinimumWidth(CharsWide(*memo_, 40));
    amount_->setMinimumWidth(CharsWide(*amount_, 16));
    check_->setFixedWidth(CharsWide(*check_, 11));
    type_->setSizeAdjustPolicy(QComboBox::AdjustToContents);

    auto* fields = new QGridLayout;
    fields->setHorizontalSpacing(8);
    fields->setVerticalSpacing(8);
    int row = 0;
    // Adds one row and advances the row counter. A null button leaves column 2 of that row empty.
    const auto line = [&](int label, QWidget* buddy, QLayout* field, QWidget* button) {
        fields->addWidget(BuddyLabel(label, buddy, this), row, 0);
        fields->addLayout(field, row, 1);
        if (button != nullptr)
            fields->addWidget(button, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    };
    // With stretch set, the field keeps its size and the rest of column 1 stays empty; without it,
    // the field fills the column.
    const auto box = [](std::initializer_list<QWidget*> widgets, bool stretch) {
        auto* h = new QHBoxLayout;
        h->setSpacing(6);
        for (QWidget* w : widgets)
            h->addWidget(w);
        if (stretch)
            h->addStretch(1);
        return h;
    };
    line(kDateLabel, date_, box({date_}, true), nullptr);
    line(kPayeeLabel, payee_, box({payee_}, false), payeesButton_);
    {
        QHBoxLayout* typeBox = box({type_}, false);
        typeBox->addSpacing(10);
        typeBox->addWidget(checkLabel_);
        typeBox->addWidget(check_);
        typeBox->addStretch(1);
        line(kTypeLabel, type_, typeBox, nullptr);
    }
    line(kAmountLabel, amount_, box({amount_}, true), currencyButton_);
    {
        // The category's icon stands between its label and the field, so that
        // every field starts at one edge.
        auto* label = new QHBoxLayout;
        label->setSpacing(6);
        label->addWidget(BuddyLabel(kCategoryLabel, category_, this));
        label->addStretch(1);
        label->addWidget(icon_);
        fields->addLayout(label, row, 0);
        fields->addLayout(box({category_}, false), row, 1);
        fields->addWidget(categoriesButton_, row, 2, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    }
    line(kClassLabel, class_, box({class_}, false), classesButton_);
    line(kMemoLabel, memo_, box({memo_}, false), nullptr);
    line(kStatusLabel, status_, box({status_}, true), nullptr);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QVBoxLayout;
    buttons->setSpacing(6);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    buttons->addSpacing(12);
    buttons->addWidget(split_);
    buttons->addStretch(1);
    buttons->addWidget(delete_);
    buttons->addWidget(purge_);

    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(14, 14, 14, 14);
    layout->setSpacing(16);
    layout->addLayout(fields);
    layout->addLayout(buttons);

    // The control table's order.
    QWidget* order[] = {date_,
                        payee_,
                        type_,
                        check_,
                        amount_,
                        category_,
                        class_,
                        memo_,
                        status_,
                        payeesButton_,
                        categoriesButton_,
                        classesButton_,
                        currencyButton_,
                        ok_,
                        cancel_,
                        delete_,
                        purge_,
                        split_};
    // Links each widget to the next one: date to payee, payee to type, and so on up to purge to
    // split. 18 widgets give 17 links.
    for (std::size_t i = 1; i < std::size(order); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// The blockers keep clearing and refilling from sending activated or editTextChanged, which would
// otherwise run Pull and the handlers in the middle of the fill.
void CTransactionDlg::FillCombos() {
    const QSignalBlocker blockType(type_);
    type_->clear();
    for (const TransactionTypeEntry& entry : logic_.TypeEntries())
        type_->addItem(QString::fromStdString(entry.text));
    for (QComboBox* combo : {payee_, category_, class_}) {
        const QSignalBlocker blocker(combo);
        auto* model = static_cast<QStringListModel*>(combo->model());
        // Chooses the logic's list for each combo: payees, categories, or classes for the last
        // one.
        const std::vector<std::string>& entries = combo == payee_      ? logic_.PayeeEntries()
                                                  : combo == category_ ? logic_.CategoryEntries()
                                                                       : logic_.ClassEntries();
        model->setStringList(ToStringList(entries));
    }
}

// The blockers last until the function returns. Without them, the category's editTextChanged would
// run Pull part way through. Pull would then write widgets that are not yet updated back over the
// form being pushed.
void CTransactionDlg::Push() {
    const TransactionForm& f = logic_.Form();
    QWidget* widgets[] = {date_, payee_, type_, check_, amount_, category_, class_, memo_, status_};
    std::vector<std::unique_ptr<QSignalBlocker>> blockers;
    for (QWidget* w : widgets)
        blockers.push_back(std::make_unique<QSignalBlocker>(w));
    date_->setDate(ToQDate(f.day));
    SetComboText(*payee_, f.payee);
    type_->setCurrentIndex(f.typeIndex);
    check_->setText(QString::fromStdString(f.checkNumber));
    amount_->setText(QString::fromStdString(f.amount));
    SetComboText(*category_, f.category);
    SetComboText(*class_, f.classText);
    memo_->setText(QString::fromStdString(f.memo));
    status_->setCurrentIndex(f.status);
    // The check label and field are shown, hidden and enabled together from checkShown. Delete and
    // Purge likewise follow deleteShown together.
    checkLabel_->setVisible(f.checkShown);
    check_->setVisible(f.checkShown);
    check_->setEnabled(f.checkShown);
    category_->setEnabled(f.categoryEnabled);
    class_->setEnabled(f.categoryEnabled);
    delete_->setVisible(f.deleteShown);
    delete_->setEnabled(f.deleteShown);
    purge_->setVisible(f.deleteShown);
    purge_->setEnabled(f.deleteShown);
    ok_->setText(QString::fromStdString(f.okText));
    icon_->SetIcon(logic_.CategoryIcon());
}

// Reads back every editable field into the logic's form. The flags and the OK text only go out,
// through Push, and are never read back.
void CTransactionDlg::Pull() {
    TransactionForm& f = logic_.Form();
    f.day = DayToPalmTime(date_->date());
    f.payee = payee_->currentText().toStdString();
    f.typeIndex = type_->currentIndex();
    f.checkNumber = check_->text().toStdString();
    f.amount = amount_->text().toStdString();
    f.category = category_->currentText().toStdString();
    f.classText = class_->currentText().toStdString();
    f.memo = memo_->text().toStdString();
    f.status = status_->currentIndex();
}

// Example: an event with refill set and focusId equal to kTransPayee reloads the lists, pushes the
// form (a refill always pushes, since new lists can replace a combo's text) and then focuses the
// payee with its text selected.
void CTransactionDlg::Apply(const TransactionEvent& event) {
    if (event.refill)
        FillCombos();
    if (event.changed || event.refill)
        Push();
    if (event.focusId != 0)
        Focus(event.focusId, true);
}

// If no child has that name, nothing happens. For a combo the selection goes into its line edit;
// the type and status combos are not editable and have none, so only the focus moves.
void CTransactionDlg::Focus(int controlId, bool selectAll) {
    QWidget* widget = findChild<QWidget*>(QStringLiteral("id_%1").arg(controlId));
    if (widget == nullptr)
        return;
    widget->setFocus(Qt::OtherFocusReason);
    if (!selectAll)
        return;
    QLineEdit* edit = qobject_cast<QLineEdit*>(widget);
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        edit = combo->lineEdit();
    if (edit != nullptr) {
        edit->selectAll();
        edit->end(true);  // the caret's end of the selection in view
        edit->selectAll();
    }
}

// Returns true only when the logic used the Tab; only then is its event applied.
bool CTransactionDlg::OnPayeeTab() {
    Pull();
    TransactionEvent event;
    if (!logic_.OnPayeeTab(&event))
        return false;
    Apply(event);
    return true;
}

// A closing step ends the dialog with the step's code. Otherwise a nonzero focusId moves the
// focus, with or without selecting the text.
void CTransactionDlg::Finish(const DialogStep& step) {
    if (step.close)
        done(step.code);
    else if (step.focusId != 0)
        Focus(step.focusId, step.selectAll);
}

bool CTransactionDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        // Return and Enter in a combo go straight to the default button: the
        // combo would otherwise take a matching item first, and with it the
        // payee memory.
        const int key = static_cast<const QKeyEvent*>(event)->key();
        // The key is swallowed even when OK is disabled, so Return never reaches the combo.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && qobject_cast<QComboBox*>(watched)) {
            if (ok_->isEnabled())
                ok_->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Cancel, Escape and the window's close all end with code 2.
void CTransactionDlg::reject() {
    done(2);
}

// The editor callbacks come from the caller's TransactionEditors. When a callback was not
// supplied, the result is an empty string.
std::string CTransactionDlg::EditPayees() {
    return editors_.payees ? editors_.payees(this) : std::string();
}

std::string CTransactionDlg::EditCategories() {
    return editors_.categories ? editors_.categories(this) : std::string();
}

std::string CTransactionDlg::EditClasses() {
    return editors_.classes ? editors_.classes(this) : std::string();
}

// io goes in and comes back out. The splits dialog is given the same account data and target
// account as this dialog.
int CTransactionDlg::RunSplits(const CAccount& target, SplitsData& io) {
    return RunSplitsDialog(this, data_, &target, io);
}

// The currencies editor from TransactionEditors is passed on to the conversion dialog.
int CTransactionDlg::RunConvertCurrency(CurrencyId target, bool newTransaction,
                                        ConvertCurrencyData& io) {
    return RunConvertCurrencyDialog(this, data_, target, newTransaction, io, editors_.currencies);
}

// The dialog lives on the stack for the whole run. The result is RunDialog's code, which is
// whatever done received: 2 from reject, or a step's code.
int RunTransactionDialog(QWidget* parent, CAccounts& data, CAccount& target,
                         const CTransaction* stored, bool recordMode, TransactionViewHost* host,
                         TransactionEditors editors) {
    CTransactionDlg dialog(data, target, stored, recordMode, host, std::move(editors), parent);
    return Services().RunDialog(dialog);
}

}  // namespace tallowmere::ui
