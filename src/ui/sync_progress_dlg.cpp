/*
 * Shows a sync's progress: a running bar, a mode line and a status line, and a Close button that
 * ends the dialog with code 2. SyncProgressPresenter owns at most one such window in dialog_. Open
 * deletes the old window and shows a new, application-modal one over the parent that the callback
 * returns. The Set calls and End do nothing before the first Open, and the window outlives End
 * until the next Open or the presenter's destruction.
 */
#include "ui/sync_progress_dlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <utility>

#include "model/string_table.h"

namespace tallowmere::ui {
namespace {

constexpr int kCaptionId = 57344;  // "Tallowmere Desktop"
constexpr int kCloseId = 248;      // "Close"
// "The sync goes on when this window is closed."
constexpr int kClosingHintId = 3300;
constexpr int kClosedByUser = 2;

template <typename W>
W* Named(W* widget, int id) {
    widget->setObjectName(QStringLiteral("id_%1").arg(id));
    return widget;
}

}  // namespace

CSyncProgressDlg::CSyncProgressDlg(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      bar_(Named(new QProgressBar(this), 1177)),
      status_(Named(new QLabel(this), 1178)),
      mode_(Named(new QLabel(this), 1212)) {
    setObjectName(QStringLiteral("id_198"));
    setWindowTitle(QString::fromStdString(LoadString(kCaptionId)));
    // A range of 0 to 0 is Qt's running bar.
    bar_->setRange(0, 0);
    bar_->setTextVisible(false);
    // Texts from the device (its name) are never read as rich text.
    status_->setTextFormat(Qt::PlainText);
    mode_->setTextFormat(Qt::PlainText);

    auto* hint = new QLabel(QString::fromStdString(LoadString(kClosingHintId)), this);
    hint->setObjectName(QStringLiteral("closing_hint"));
    hint->setTextFormat(Qt::PlainText);
    auto* close = Named(new QPushButton(QString::fromStdString(LoadString(kCloseId)), this), 2);
    // With autoDefault off, the Enter key does not press Close.
    close->setAutoDefault(false);
    connect(close, &QPushButton::clicked, this, &CSyncProgressDlg::reject);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    // The stretch factor 1 gives the hint all the spare width and keeps Close at the right.
    buttons->addWidget(hint, 1);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->setContentsMargins(18, 16, 18, 18);
    layout->setSpacing(10);
    // A fixed-size layout fits its contents, so this floor stops the window from narrowing to a
    // short mode line.
    mode_->setMinimumWidth(360);
    layout->addWidget(mode_);
    layout->addWidget(bar_);
    layout->addWidget(status_);
    layout->addSpacing(6);
    layout->addLayout(buttons);
}

CSyncProgressDlg::~CSyncProgressDlg() = default;

void CSyncProgressDlg::SetStatus(const QString& text) {
    status_->setText(text);
}

void CSyncProgressDlg::SetModeLine(const QString& text) {
    mode_->setText(text);
}

void CSyncProgressDlg::reject() {
    // Both the title bar's close and the Close button come here, so the dialog ends with code 2.
    done(kClosedByUser);
}

SyncProgressPresenter::SyncProgressPresenter(std::function<QWidget*()> parent)
    : parent_(std::move(parent)) {}

SyncProgressPresenter::~SyncProgressPresenter() {
    // The presenter owns the window through a raw pointer. Deleting null does nothing.
    delete dialog_;
}

void SyncProgressPresenter::Open() {
    // The last run's window is deleted before a new one opens, so only one exists at a time.
    delete dialog_;
    dialog_ = new CSyncProgressDlg(parent_ ? parent_() : nullptr);
    // show() returns at once, unlike exec(); application modality still blocks input to other
    // windows while this one is shown.
    dialog_->setWindowModality(Qt::ApplicationModal);
    dialog_->show();
    dialog_->raise();
    dialog_->activateWindow();
}

void SyncProgressPresenter::SetStatus(const std::string& text) {
    if (dialog_)
        dialog_->SetStatus(QString::fromStdString(text));
}

void SyncProgressPresenter::SetCaption(const std::string& text) {
    if (dialog_)
        dialog_->setWindowTitle(QString::fromStdString(text));
}

void SyncProgressPresenter::SetModeLine(const std::string& text) {
    if (dialog_)
        dialog_->SetModeLine(QString::fromStdString(text));
}

void SyncProgressPresenter::End(int code) {
    // done() hides the window but does not delete it, so Dialog() still returns it and IsOpen()
    // then reads false.
    if (dialog_)
        dialog_->done(code);
}

bool SyncProgressPresenter::IsOpen() const {
    return dialog_ && dialog_->isVisible();
}

}  // namespace tallowmere::ui
