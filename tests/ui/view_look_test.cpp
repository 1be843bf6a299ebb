// How the main view and the dialogs its commands open look: what is drawn
// where, seen in pictures of the widgets. The same tests run again at twice
// the scale (QT_SCALE_FACTOR=2); set TALLOWMERE_SHOTS to a folder to keep
// the pictures.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QListWidget>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

#include "model/accounts.h"
#include "model/preferences.h"
#include "model/scheduled.h"
#include "model/show_columns.h"
#include "model/transaction_type.h"
#include "ui/accounts_list_ctrl.h"
#include "ui/dialog_driving.h"
#include "ui/logic/cell_text.h"
#include "ui/logic/upcoming_logic.h"
#include "ui/logic/view_layout.h"
#include "ui/register_list_ctrl.h"
#include "ui/upcoming_list_ctrl.h"
#include "ui/upcoming_transactions_dlg.h"
#include "ui/view_fixture.h"

namespace tallowmere::test {
namespace {

using ui::CTallowmereView;

// Checking's balance, 9 digits and negative: the widest a read-out shows.
constexpr Cents kWideBalance = -123456789;

// The picture of a widget in its own logical pixels.
QImage Picture(QWidget& widget) {
    // grab() returns device pixels, so at QT_SCALE_FACTOR=2 the image is twice the widget's size.
    // Scaling it back to widget.size() lets the tests index pixels with the same coordinates as
    // layout rectangles and visualRect. FastTransformation takes the nearest pixel instead of
    // blending, so the colours the tests look for are kept.
    QImage image = widget.grab().toImage();
    return image.scaled(widget.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
}

// Shows a dialog that a command runs, as the user sees it.
bool ShowDialog(QDialog& dialog) {
    dialog.show();
    // Returns false if the window is not exposed within QTest's default wait, so the calling
    // script can give up rather than grab an unpainted dialog.
    if (!QTest::qWaitForWindowExposed(&dialog))
        return false;
    // Lets pending layout and paint events finish before any geometry or picture is read.
    QApplication::processEvents();
    return true;
}

// Runs on the fixture's data files through ViewTest. The helpers below change those files, so they
// must run before MakeView, because the view reads the files when it is built.
class ViewLookTest : public ViewTest {
  protected:
    // Changes the fixture's files before the view reads them.
    void EditFiles(const std::function<void(CAccounts&)>& edit) {
        std::unique_ptr<CAccounts> data;
        // ASSERT_EQ returns from this void function on a failed load, so edit is never handed a
        // null pointer. EditFiles writes nothing back itself; whatever the edit changes, the edit
        // must store.
        ASSERT_EQ(0, CAccounts::LoadInto(data, fixture_.folder, {}));
        edit(*data);
    }

    // Checking ends at kWideBalance, cleared or not.
    void MakeCheckingWide() {
        EditFiles([](CAccounts& data) {
            CAccount& checking = *data.FindAccountByName("Checking");
            const Cents open = checking.Header().GetOpeningBalance();
            // Moving the opening balance by the gap lands balance 0 on kWideBalance. For example,
            // an opening of 50000 and a balance of 250000 give a new opening of 50000 - 123456789
            // - 250000 = -123656789, and the recalculated balance falls on -123456789.
            checking.Header().SetOpeningBalance(open + kWideBalance - checking.GetBalance(0));
            checking.RecalcBalances();
            ASSERT_EQ(0, checking.Save());
        });
    }

    // Scheduled withdrawals from Checking, all due today.
    void ScheduleDue(int count) {
        EditFiles([count](CAccounts& data) {
            const PalmTime today = TodayBound(1);
            for (int i = 0; i < count; ++i) {
                auto item = std::make_unique<CScheduledItem>();
                item->EditTemplate().SetTypeId(WithdrawalTypeId);
                // Each amount is one cent more than the last, so the first item is 12345.67, which
                // the upcoming test expects in row 0 as "-12345.67".
                item->EditTemplate().SetAmount(1234567 + i);
                item->EditTemplate().SetDate(today);
                item->SetPayee("Northwestern Regional Utility Co");
                item->SetAccountId(data.FindAccountByName("Checking")->Header().GetId());
                item->SetNextDue(today);
                item->SetFrequency(kFrequencyMonthly);
                item->SetRepeatCount(kRepeatIndefinitely);
                item->SetEnterMode(0);
                // A failed insert returns only from the lambda, so no later items are added, and
                // the test stops on the fatal failure.
                ASSERT_EQ(0, data.Scheduled().InsertSorted(std::move(item)));
            }
        });
    }
};

TEST_F(ViewLookTest, UpcomingShowsPlainAmountsInColumnsThatFitTheList) {
    // Twenty rows are more than the dialog shows at once, which the scroll bar check below relies
    // on.
    ScheduleDue(20);
    CTallowmereView& view = MakeView();
    bool looked = false;
    // The script is given the dialog that the command opens. looked records that the script ran,
    // because a script that never ran would fail none of the checks inside it.
    services_.dialogScripts.push_back([&looked](QDialog& dialog) {
        auto* upcoming = dynamic_cast<ui::CUpcomingTransactionsDlg*>(&dialog);
        EXPECT_NE(nullptr, upcoming);
        if (upcoming == nullptr || !ShowDialog(dialog))
            return 2;
        Shoot(dialog, "upcoming");
        ui::CUpcomingListCtrl& list = upcoming->List();
        // More rows than fit: the rows scroll, the columns do not.
        EXPECT_TRUE(list.verticalScrollBar()->isVisible());
        EXPECT_FALSE(list.horizontalScrollBar()->isVisible());
        const QHeaderView& header = *list.header();
        // When the header's length equals the viewport width, the columns fill the list exactly,
        // with nothing short and nothing overflowing.
        EXPECT_EQ(list.viewport()->width(), header.length());
        // logicalIndex of the last visual position finds the rightmost column even if sections
        // were moved. That column must be the amount.
        const int amount = header.logicalIndex(header.count() - 1);
        EXPECT_EQ(ui::kUpcomingColumnAmount, list.GetColumnId(amount));
        // The amount column's right edge lies inside the viewport, so the column is not cut off.
        EXPECT_LE(header.sectionViewportPosition(amount) + header.sectionSize(amount),
                  list.viewport()->width());
        // The amounts in full, without a currency symbol.
        const ui::UpcomingLogic& logic = upcoming->Logic();
        EXPECT_EQ(20u, logic.Count());
        for (std::size_t row = 0; row < logic.Count(); ++row) {
            const ui::CellText cell = logic.CellAt(row, ui::kUpcomingColumnAmount);
            EXPECT_TRUE(cell.negative);
            EXPECT_EQ(std::string::npos, cell.text.find('$')) << cell.text;
        }
        EXPECT_EQ("-12345.67", logic.CellAt(0, ui::kUpcomingColumnAmount).text);
        looked = true;
        return 1;
    });
    // This command number is expected to open the upcoming dialog, as the cast in the script
    // checks.
    view.RunCommand(32809);
    // Fails if the command opened no dialog or the script gave up before its checks.
    EXPECT_TRUE(looked);
}

TEST_F(ViewLookTest, BalanceReadoutsShowNineDigitsBesideTheirLabelsAtTheSmallestSize) {
    MakeCheckingWide();
    for (const std::uint32_t type : {0u, 1u}) {
        SCOPED_TRACE(type);
        // Both read-outs get the same balance type before the view is built, because the view
        // reads the preferences when it is made.
        SetPrefBalanceType(0, type);
        SetPrefBalanceType(1, type);
        // As wide as the main window can be made.
        CTallowmereView& view = MakeView(750, 260);
        Shoot(view, type == 0 ? "readouts-balance" : "readouts-cleared");
        const QImage image = Picture(view);
        // The register list's font is used to measure how wide the amount's text should be.
        const QFontMetrics metrics(view.RegisterList()->font());
        const std::pair<const ui::ViewRect*, Cents> readouts[] = {
            {&view.Layout().netWorthReadout, view.Data().GetNetWorth(type)},
            {&view.Layout().accountReadout, view.CurrentAccount()->GetBalance(type)},
        };
        for (const auto& [where, balance] : readouts) {
            // A balance below -100000000 cents has nine digits. kWideBalance, -123456789, is one.
            ASSERT_LT(balance, -100000000) << "nine digits";
            // Dark pixels are the label (and the marker), red ones the amount.
            int darkRight = -1;
            int redLeft = image.width();
            int redRight = -1;
            for (int x = where->x; x < where->Right(); ++x) {
                for (int y = where->y; y < where->Bottom(); ++y) {
                    const QColor c = image.pixelColor(x, y);
                    if (Reddish(c)) {
                        redLeft = std::min(redLeft, x);
                        redRight = std::max(redRight, x);
                    } else if (Dark(c)) {
                        darkRight = std::max(darkRight, x);
                    }
                }
            }
            // The text is built with the current account's currency symbol for both read-outs, so
            // the net-worth amount is measured with that symbol too.
            const QString amount = QString::fromStdString(
                ui::MoneyCellText(view.CurrentAccount()->GetCurrencySymbol(), balance, true).text);
            EXPECT_GE(darkRight, where->x + 20) << "a label is drawn";
            EXPECT_LT(darkRight, redLeft) << "the label keeps clear of the amount";
            // Whole: as wide as its text, inside the read-out.
            EXPECT_GE(redRight - redLeft + 1, metrics.horizontalAdvance(amount) - 3);
            EXPECT_GE(redLeft, where->x);
            EXPECT_LT(redRight, where->Right());
        }
        // Destroys the view so the next pass's MakeView builds a fresh one that reads the changed
        // preferences.
        view_.reset();
    }
}

TEST_F(ViewLookTest, HiddenColumnsLeaveNoEmptyStripBesideTheOthers) {
    CTallowmereView& view = MakeView(1000, 500);
    // Stored widths from before any change; every case and every width is compared against them.
    const CShowColumns before = LoadShowColumnsRegister();
    struct Case {
        const char* name;
        std::vector<int> boxes;  // the Show Columns boxes cleared
        std::uint16_t filler;    // the column that takes the room
    };
    const Case cases[] = {
        {"payee", {1034}, 5},
        {"icon and date", {1039, 1032}, 4},
        {"category and memo", {1035, 1036}, 4},
        {"every text", {1034, 1035, 1040, 1036}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // c is captured by reference. This holds because the RunCommand call below runs the script
        // within this same iteration.
        services_.dialogScripts.push_back([&c](QDialog& dialog) {
            for (const int box : {1030, 1039, 1032, 1033, 1034, 1035, 1040, 1036, 1037, 1038}) {
                auto* check = Find<QCheckBox>(dialog, box);
                // Every box is checked except those listed, so each case starts from the full set
                // instead of the previous case's choice.
                check->setChecked(std::find(c.boxes.begin(), c.boxes.end(), box) == c.boxes.end());
            }
            dialog.accept();
            return dialog.result();
        });
        view.RunCommand(32773);
        // Growing to 1400 and then back to 1000 checks that the filler shrinks again and that no
        // strip is left after either change.
        for (const int width : {1000, 1400, 1000}) {
            view.resize(width, 500);
            QApplication::processEvents();
            ui::CRegisterListCtrl& list = *view.RegisterList();
            const QHeaderView& header = *list.header();
            // Ten columns are shown with every box checked, and one fewer for each box cleared.
            ASSERT_EQ(10 - static_cast<int>(c.boxes.size()), header.count());
            // The check is GE, not EQ: when the others plus the filler's own width exceed the
            // viewport, the header runs past it.
            EXPECT_GE(header.length(), list.viewport()->width()) << width;
            // The room goes to one column; the others keep their widths.
            int others = 0;
            int filler = -1;
            for (int section = 0; section < header.count(); ++section) {
                const std::uint16_t id = list.GetColumnId(section);
                const int stored = before.GetWidth(before.IndexOfId(id));
                if (id == c.filler) {
                    filler = section;
                    continue;
                }
                EXPECT_EQ(stored, header.sectionSize(section)) << id;
                others += stored;
            }
            ASSERT_GE(filler, 0);
            const int own = before.GetWidth(before.IndexOfId(c.filler));
            // The filler takes whatever room the others leave, but never less than its stored
            // width. With a 1380-pixel viewport and others totalling 900, a stored 200 becomes
            // 480; with others of 1300, it stays 200.
            EXPECT_EQ(std::max(own, list.viewport()->width() - others), header.sectionSize(filler))
                << width;
        }
        Shoot(view, c.name);
        // The set keeps its own widths.
        const CShowColumns after = LoadShowColumnsRegister();
        // Stretching the filler on screen must not change any stored width.
        for (int i = 0; i < before.GetCount(); ++i)
            EXPECT_EQ(before.GetWidth(i), after.GetWidth(i)) << i;
    }
}

// Text must stand out from its background at least this much (the web's
// accessibility rules ask 3 of large text).
constexpr double kReadable = 3.0;

double Luminance(const QColor& c) {
    // Relative luminance of an sRGB colour: each channel is linearised, then weighted with green
    // counting most. White gives 1.0 and black gives 0.0.
    const auto linear = [](double v) {
        return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
}

// 1 (none) to 21 (black on white).
double Contrast(const QColor& a, const QColor& b) {
    const double la = Luminance(a);
    const double lb = Luminance(b);
    // The 0.05 keeps the ratio finite for black. White on black gives 1.05 / 0.05 = 21, and any
    // colour against itself gives 1.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Of the red pixels in the rectangle (reds lightened or darkened too), the
// one that stands out most from the background: the text's own colour.
QColor StrongestRed(const QImage& image, const QRect& rect, const QColor& background) {
    // Starting from the background, whose contrast is 1, means a rectangle with no red pixel
    // returns the background, which fails any kReadable check.
    QColor best = background;
    // Clipping to the image keeps pixelColor within its bounds.
    const QRect inside = rect & image.rect();
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            // A pixel counts as red only when its red channel beats both green and blue by at
            // least 20. For example, (200, 150, 150) passes and (180, 170, 120) does not.
            if (c.red() - std::max(c.green(), c.blue()) < 20)
                continue;
            // The strict comparison keeps the first of several equally contrasting pixels.
            if (Contrast(c, background) > Contrast(best, background))
                best = c;
        }
    }
    return best;
}

TEST_F(ViewLookTest, NegativeAmountsStayReadableOnTheSelection) {
    // Wide enough for every column.
    CTallowmereView& view = MakeView(1300, 500);
    ui::CRegisterListCtrl& list = *view.RegisterList();
    ui::COwnerListCtrl& pane = *view.AccountsPane();
    // The active Highlight colour is the selected row's background, against which the red text is
    // measured.
    const QColor highlight = list.palette().color(QPalette::Active, QPalette::Highlight);
    // Checking's first row (the reconciled Bookshop) is a withdrawal.
    list.SetSelection(0, true);
    QApplication::processEvents();
    Shoot(view, "selected");
    int amount = -1;
    for (int section = 0; section < list.header()->count(); ++section) {
        // The section is looked up by column id, because section order need not follow the ids.
        if (list.GetColumnId(section) == 8)
            amount = section;
    }
    ASSERT_GE(amount, 0);
    const auto cell = [&](int row) {
        // The row's vertical span, taken from column 0's index, combined with the amount section's
        // horizontal span gives the amount cell in viewport coordinates.
        const QRect r = list.visualRect(list.model()->index(row, 0));
        return QRect(list.header()->sectionViewportPosition(amount), r.top(),
                     list.header()->sectionSize(amount), r.height());
    };
    // The viewport's own picture is used, so visualRect and section positions index it directly.
    const QImage rows = Picture(*list.viewport());
    const QColor selectedRed = StrongestRed(rows, cell(0), highlight);
    EXPECT_GE(Contrast(selectedRed, highlight), kReadable) << selectedRed.name().toStdString();
    // Still red beside the other rows' plain red.
    EXPECT_GE(selectedRed.red(), selectedRed.green() + 20);
    // On row 1, which is unselected, the strongest red on the odd-row colour must be pure red.
    EXPECT_EQ(QColor(255, 0, 0), StrongestRed(rows, cell(1), list.GetOddRowColor()));

    // The accounts pane's negative balance, on its selected row.
    view.ShowAccount(view.Data().FindAccountByName("Visa"));
    view.SelectAccountInPane(view.CurrentAccount());
    QApplication::processEvents();
    const int visa = pane.GetFirstSelectedItem();
    ASSERT_GE(visa, 0);
    const QImage paneRows = Picture(*pane.viewport());
    const QRect row = pane.visualRect(pane.model()->index(visa, 0));
    // Only the right half of the row is searched, from its centre to its right edge.
    const QColor paneRed = StrongestRed(
        paneRows, QRect(row.center().x(), row.top(), row.width() / 2, row.height()), highlight);
    EXPECT_GE(Contrast(paneRed, highlight), kReadable) << paneRed.name().toStdString();
}

TEST_F(ViewLookTest, ExportTransactionsIsWideEnoughForItsTitle) {
    CTallowmereView& view = MakeView();
    const std::string folder = MakeTempDir("export_look");
    // The prepared file name is queued for the file prompt the command may show, inside a fresh
    // temporary folder.
    services_.fileNames = {QString::fromStdString(folder + "/out.qif")};
    bool looked = false;
    services_.dialogScripts.push_back([&looked](QDialog& dialog) {
        EXPECT_EQ("id_184", dialog.objectName());
        if (!ShowDialog(dialog))
            return 2;
        Shoot(dialog, "export");
        EXPECT_EQ(QStringLiteral("Export Transactions"), dialog.windowTitle());
        // The title in bold, and room for a title bar's icon and buttons.
        QFont bold = dialog.font();
        bold.setBold(true);
        // For example, a bold title 140 pixels wide needs a dialog at least 240 pixels wide.
        EXPECT_GE(dialog.width(), QFontMetrics(bold).horizontalAdvance(dialog.windowTitle()) + 100);
        looked = true;
        return 2;
    });
    view.RunCommand(32787);
    EXPECT_TRUE(looked);
}

TEST_F(ViewLookTest, SelectAccountShowsUpToTwelveAccountsWithoutScrolling) {
    // Ten accounts in all.
    EditFiles([this](CAccounts&) {
        // Seven added to the fixture's own accounts make the ten in all that the list must show.
        for (int i = 1; i <= 7; ++i) {
            CAccount account;
            const std::string name = "Account " + std::to_string(i);
            account.Header().SetName(name.c_str());
            // The file path is set before Save, so each new account gets a file in the fixture
            // folder.
            ASSERT_EQ(0, account.MakeFilePath(fixture_.folder, name));
            ASSERT_EQ(0, account.Save());
        }
    });
    CTallowmereView& view = MakeView();
    const std::string folder = MakeTempDir("import_look");
    const std::string csv = folder + "/Bank.csv";
    // A one-line CSV file for the command to read; the dialog the script expects is the one that
    // asks which account receives it.
    WriteFileBytes(csv, "\"1/1/26\",\"W/D\",\"Corner Shop\",\"\",\"\",\"\",\"\",\"-12.34\"\r\n");
    services_.fileNames = {QString::fromStdString(csv)};
    bool looked = false;
    services_.dialogScripts.push_back([&looked](QDialog& dialog) {
        EXPECT_EQ("id_185", dialog.objectName());
        if (!ShowDialog(dialog))
            return 2;
        Shoot(dialog, "select-account");
        auto* list = Find<QListWidget>(dialog, 1100);
        if (list == nullptr)
            return 2;
        EXPECT_EQ(10, list->count());
        // No scroll bar, and the last item's bottom inside the viewport, mean all ten rows are
        // fully in view.
        EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        EXPECT_LE(list->visualItemRect(list->item(list->count() - 1)).bottom(),
                  list->viewport()->height());
        looked = true;
        return 2;
    });
    view.RunCommand(32785);
    EXPECT_TRUE(looked);
}

TEST_F(ViewLookTest, AndroidSyncKeepsItsButtonsApart) {
    CTallowmereView& view = MakeView();
    bool looked = false;
    services_.dialogScripts.push_back([&looked](QDialog& dialog) {
        EXPECT_EQ("id_197", dialog.objectName());
        if (!ShowDialog(dialog))
            return 2;
        Shoot(dialog, "android-sync");
        const QWidget* ok = Find<QPushButton>(dialog, 1);
        const QWidget* cancel = Find<QPushButton>(dialog, 1213);
        if (ok == nullptr || cancel == nullptr)
            return 2;
        // Both buttons sit on one line.
        EXPECT_EQ(ok->geometry().top(), cancel->geometry().top());
        // QRect::right() is left + width - 1, so subtracting one more counts the blank pixels
        // between the buttons, and there must be at least 6.
        EXPECT_GE(cancel->geometry().left() - ok->geometry().right() - 1, 6);
        looked = true;
        return 2;
    });
    view.RunCommand(32835);
    EXPECT_TRUE(looked);
}

QString PdfText(const QString& path) {
    QProcess tool;
    // -layout keeps the page's columns apart in the text, and "-" sends the text to standard
    // output.
    tool.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    // Returns empty on a non-zero exit, on a run longer than 60 seconds, or when the tool cannot
    // start; the caller's emptiness check covers all of these.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    return QString::fromUtf8(tool.readAllStandardOutput());
}

TEST_F(ViewLookTest, ThePrintedRegisterKeepsItsCellsApart) {
    CTallowmereView& view = MakeView();
    const QString pdf = QString::fromStdString(MakeTempDir("print_look") + "/register.pdf");
    // Turns the printer into a PDF writer at pdf, so the command's printout becomes a file whose
    // text can be read back.
    services_.printDialogScripts.push_back([&pdf](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        return true;
    });
    view.RunCommand(57607);
    const QString text = PdfText(pdf);
    ASSERT_FALSE(text.isEmpty());
    if (const char* folder = std::getenv("TALLOWMERE_SHOTS"))
        QFile::copy(pdf, QString::fromUtf8(folder) + QStringLiteral("/register.pdf"));
    // Each row: status, date, type or number, payee ... each apart.
    const QRegularExpression row(QStringLiteral(R"(^\s*\[.\]\s+(\S+)\s+(\S+)\s+)"),
                                 QRegularExpression::MultilineOption);
    int rows = 0;
    for (auto it = row.globalMatch(text); it.hasNext(); ++rows) {
        const QRegularExpressionMatch m = it.next();
        // The first field must be exactly a dd/dd/dd date, so a date run together with its
        // neighbouring cell fails.
        EXPECT_TRUE(QRegularExpression(QStringLiteral(R"(^\d\d/\d\d/\d\d$)"))
                        .match(m.captured(1))
                        .hasMatch())
            << m.captured(0).toStdString();
    }
    EXPECT_GE(rows, 50);
    // A date followed by one space and the type shows that those cells print apart.
    EXPECT_TRUE(text.contains(QStringLiteral("01/02/24 W/D"))) << text.left(2000).toStdString();
    // Amounts and five-digit balances whole and apart.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral(R"(\$1850\.00\s+\$10136\.26)"))));
    // A dollar sign, digits and "..." would be an amount cut short to fit its cell.
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral(R"(\$-?\d+\.\.\.)"))));
}

}  // namespace
}  // namespace tallowmere::test
