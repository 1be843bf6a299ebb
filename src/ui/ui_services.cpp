/*
 * Shows every dialog, menu, message box and print window the program needs through Qt, and counts
 * how many calls that wait for the user are running at once. Callers reach it through Services(),
 * which returns a counting wrapper. The wrapper forwards each call to the services installed with
 * SetServices, or to the Qt ones when none are installed. The file-scope depth counter and end
 * observer are shared by the wrapper and by CCountedWait. When the outermost counted wait returns
 * and the depth is back to zero, the observer set with SetModalEndObserver runs.
 */
#include "ui/ui_services.h"

#include <QApplication>
#include <QColorDialog>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <algorithm>
#include <optional>

#include "model/string_table.h"
#include "ui/desktop_opener.h"

namespace tallowmere::ui {
namespace {

// String table entry that ShowMessage loads as the caption of each message box.
constexpr int kStringCaption = 57344;

// Drops Qt's one warning about a page set-up for a printer that is not the
// system's, while it lives; every other message goes on as before.
class QuietPageSetupWarning {
  public:
    // Saves the replaced handler twice: in the member, so the destructor can reinstall it, and in
    // the static slot, because Filter is a plain function pointer and can only reach it through
    // static storage.
    QuietPageSetupWarning() : previous_(qInstallMessageHandler(&Filter)) { Previous() = previous_; }
    ~QuietPageSetupWarning() { qInstallMessageHandler(previous_); }
    QuietPageSetupWarning(const QuietPageSetupWarning&) = delete;
    QuietPageSetupWarning& operator=(const QuietPageSetupWarning&) = delete;

  private:
    static QtMessageHandler& Previous() {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    // Drops only a warning with exactly this text. Every other message goes to the handler saved
    // in Previous(). When that slot is null, the message goes nowhere.
    static void Filter(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        if (type == QtWarningMsg &&
            text == QLatin1String("QPageSetupDialog: Cannot be used on non-native printers"))
            return;
        if (QtMessageHandler previous = Previous())
            previous(type, context, text);
    }

    QtMessageHandler previous_;
};

// Maps the logic's answer to the Qt button that stands for it. A value outside the enum falls
// through to Ok.
QMessageBox::StandardButton ToButton(Answer answer) {
    switch (answer) {
        case Answer::kOk:
            return QMessageBox::Ok;
        case Answer::kCancel:
            return QMessageBox::Cancel;
        case Answer::kYes:
            return QMessageBox::Yes;
        case Answer::kNo:
            return QMessageBox::No;
    }
    return QMessageBox::Ok;
}

// Maps the logic's button set to Qt's flags, for example kYesNoCancel to Yes, No and Cancel
// together. An unknown set shows OK alone.
QMessageBox::StandardButtons ToButtons(Buttons buttons) {
    switch (buttons) {
        case Buttons::kOk:
            return QMessageBox::Ok;
        case Buttons::kOkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case Buttons::kYesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case Buttons::kYesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Maps the logic's icon to Qt's icon, with kError shown as Critical. An unknown value shows no
// icon.
QMessageBox::Icon ToIcon(Icon icon) {
    switch (icon) {
        case Icon::kNone:
            return QMessageBox::NoIcon;
        case Icon::kInformation:
            return QMessageBox::Information;
        case Icon::kWarning:
            return QMessageBox::Warning;
        case Icon::kError:
            return QMessageBox::Critical;
        case Icon::kQuestion:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

// Closing the box with Esc or its close button gives Cancel, else No, else
// OK, as the answers' callers expect.
Answer EscapeAnswer(Buttons buttons) {
    switch (buttons) {
        case Buttons::kOkCancel:
        case Buttons::kYesNoCancel:
            return Answer::kCancel;
        case Buttons::kYesNo:
            return Answer::kNo;
        case Buttons::kOk:
            break;
    }
    return Answer::kOk;
}

class QtServices final : public UiServices {
  public:
    // Builds a modal box captioned from the string table, over parent, runs it, and maps the
    // pressed button back to an Answer.
    Answer ShowMessage(QWidget* parent, const MessageRequest& request) override {
        QMessageBox box(ToIcon(request.icon), QString::fromStdString(LoadString(kStringCaption)),
                        QString::fromStdString(request.text), ToButtons(request.buttons), parent);
        // Texts carry names from files and banks: never rich text.
        box.setTextFormat(Qt::PlainText);
        // The default is the button Enter presses. The escape button is the one EscapeAnswer
        // picks, so Esc and clicking that button give the same answer.
        box.setDefaultButton(ToButton(request.defaultAnswer));
        box.setEscapeButton(ToButton(EscapeAnswer(request.buttons)));
        switch (box.exec()) {
            case QMessageBox::Ok:
                return Answer::kOk;
            case QMessageBox::Cancel:
                return Answer::kCancel;
            case QMessageBox::Yes:
                return Answer::kYes;
            case QMessageBox::No:
                return Answer::kNo;
            // Any other result maps to the answer Esc would give. For example, a kYesNo box that
            // returns anything unexpected yields kNo.
            default:
                return EscapeAnswer(request.buttons);
        }
    }

    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return QFileDialog::getOpenFileName(parent, caption, folder, filter);
    }

    QString SaveFileName(QWidget* parent, const QString& caption, const QString& path,
                         const QString& filter) override {
        return QFileDialog::getSaveFileName(parent, caption, path, filter);
    }

    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override {
        // Qt returns an invalid colour when the dialog is cancelled, so that case becomes nullopt
        // rather than a colour.
        const QColor color = QColorDialog::getColor(initial, parent);
        if (!color.isValid())
            return std::nullopt;
        return color;
    }

    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override {
        // The ok flag, not the returned font, tells a cancel apart from a choice. On cancel,
        // getFont still returns a font.
        bool ok = false;
        const QFont font = QFontDialog::getFont(&ok, initial, parent);
        if (!ok)
            return std::nullopt;
        return font;
    }

    // Blocks until the menu closes. Returns the chosen action, or null when the menu is dismissed.
    QAction* Popup(QMenu& menu, const QPoint& globalPos) override { return menu.exec(globalPos); }

    int RunDialog(QDialog& dialog) override { return dialog.exec(); }

    bool RunPrintDialog(QWidget* parent, QPrinter& printer, int maxPage) override {
        QPrintDialog dialog(&printer, parent);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        // Clamps the range so the dialog always offers at least page 1. For example, maxPage 0
        // gives the range 1 to 1.
        dialog.setMinMax(1, std::max(maxPage, 1));
        return dialog.exec() == QDialog::Accepted;
    }

    void RunPrintPreview(QWidget* parent, QPrinter& printer,
                         const std::function<void(QPrinter&)>& paint) override {
        QPrintPreviewDialog dialog(&printer, parent);
        // The lambda holds paint by reference. This is valid only because exec below blocks within
        // this call. The connection uses the dialog as its context, so it ends when the dialog
        // does.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(*target); });
        dialog.exec();
    }

    bool RunPageSetup(QWidget* parent, QPrinter& printer) override {
        // Held in an optional so the dialog can be constructed inside the scope of the quiet
        // guard, yet outlive it.
        std::optional<QPageSetupDialog> dialog;
        {
            // Qt warns that its page set-up is not for a PDF printer; here it
            // sets a PDF file's paper and margins all the same.
            const QuietPageSetupWarning quiet;
            dialog.emplace(&printer, parent);
        }
        // By this point the guard has reinstalled the previous handler, so messages raised while
        // the dialog runs are no longer filtered.
        return dialog->exec() == QDialog::Accepted;
    }

    bool OpenUrl(const QUrl& url) override { return QDesktopServices::openUrl(url); }
    // Delegates to OpenWithDesktop, which may call done after this returns.
    void OpenUrlThen(const QUrl& url, std::function<void(bool opened)> done) override {
        OpenWithDesktop(url, std::move(done));
    }

    void Beep() override { QApplication::beep(); }
};

// Built on first use and kept for the life of the program. Installed falls back to it whenever no
// services are set.
QtServices& QtDefault() {
    static QtServices services;
    return services;
}

// Set by SetServices and not owned. Installed reads it on every call, so a change takes effect
// with the next call.
UiServices* g_services = nullptr;
// Number of counted waits running now, nested ones included. Counted and CCountedWait raise and
// lower it.
int g_modalDepth = 0;
std::function<void()> g_modalEnd;

// Picks the implementation each forwarded call goes to: the installed services if any, otherwise
// the Qt default.
UiServices& Installed() {
    return g_services != nullptr ? *g_services : QtDefault();
}

// Runs a call that waits for the user, counted while it runs.
template <typename F>
auto Counted(F&& run) {
    // Scoped counter. Its destructor lowers the depth even when run throws. The observer fires
    // only when the outermost wait ends, so a dialog opened from inside another dialog does not
    // trigger it.
    struct Depth {
        Depth() { ++g_modalDepth; }
        ~Depth() {
            if (--g_modalDepth == 0 && g_modalEnd) {
                // A copy: the observer may replace itself.
                const std::function<void()> observer = g_modalEnd;
                observer();
            }
        }
    } depth;
    // Returns whatever the wrapped call returns, so each forwarding method keeps its own result
    // type.
    return run();
}

// Counts the calls that wait for the user around the installed services.
class CountingServices final : public UiServices {
  public:
    // Every waiting call is counted here, around whichever implementation is installed. Scripted
    // test services are therefore counted just as the Qt ones are.
    Answer ShowMessage(QWidget* parent, const MessageRequest& request) override {
        return Counted([&] { return Installed().ShowMessage(parent, request); });
    }
    QString OpenFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        return Counted([&] { return Installed().OpenFileName(parent, caption, folder, filter); });
    }
    QString SaveFileName(QWidget* parent, const QString& caption, const QString& path,
                         const QString& filter) override {
        return Counted([&] { return Installed().SaveFileName(parent, caption, path, filter); });
    }
    std::optional<QColor> ChooseColor(QWidget* parent, const QColor& initial) override {
        return Counted([&] { return Installed().ChooseColor(parent, initial); });
    }
    std::optional<QFont> ChooseFont(QWidget* parent, const QFont& initial) override {
        return Counted([&] { return Installed().ChooseFont(parent, initial); });
    }
    QAction* Popup(QMenu& menu, const QPoint& globalPos) override {
        return Counted([&] { return Installed().Popup(menu, globalPos); });
    }
    int RunDialog(QDialog& dialog) override {
        return Counted([&] { return Installed().RunDialog(dialog); });
    }
    bool RunPrintDialog(QWidget* parent, QPrinter& printer, int maxPage) override {
        return Counted([&] { return Installed().RunPrintDialog(parent, printer, maxPage); });
    }
    void RunPrintPreview(QWidget* parent, QPrinter& printer,
                         const std::function<void(QPrinter&)>& paint) override {
        Counted([&] {
            Installed().RunPrintPreview(parent, printer, paint);
            return 0;
        });
    }
    bool RunPageSetup(QWidget* parent, QPrinter& printer) override {
        return Counted([&] { return Installed().RunPageSetup(parent, printer); });
    }
    // Opening a URL and beeping are forwarded without counting, so they never raise the modal
    // depth or wake the end observer.
    bool OpenUrl(const QUrl& url) override { return Installed().OpenUrl(url); }
    void OpenUrlThen(const QUrl& url, std::function<void(bool opened)> done) override {
        Installed().OpenUrlThen(url, std::move(done));
    }
    void Beep() override { Installed().Beep(); }
};

}  // namespace

// Callers always receive this wrapper, never the installed services directly. That is what lets
// the count cover every caller.
UiServices& Services() {
    static CountingServices counting;
    return counting;
}

int ModalDepth() {
    return g_modalDepth;
}

void SetModalEndObserver(std::function<void()> observer) {
    g_modalEnd = std::move(observer);
}

// Same bookkeeping as the scoped counter in Counted, for a wait that does not pass through these
// services.
CCountedWait::CCountedWait() {
    ++g_modalDepth;
}

CCountedWait::~CCountedWait() {
    if (--g_modalDepth == 0 && g_modalEnd) {
        // Copied before the call for the same reason as in Counted: the observer may call
        // SetModalEndObserver while it runs.
        const std::function<void()> observer = g_modalEnd;
        observer();
    }
}

// Only the pointer is stored; the caller keeps ownership. Passing nullptr makes Installed fall
// back to the Qt default.
void SetServices(UiServices* services) {
    g_services = services;
}

// Routed through Services() so the logic's message boxes are counted like any other wait for the
// user.
Answer ServiceMessages::Show(const MessageRequest& request) {
    return Services().ShowMessage(parent_, request);
}

}  // namespace tallowmere::ui
