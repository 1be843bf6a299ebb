// The date fields as the view's commands open them: one Tab leaves a date
// and Shift+Tab comes back to it, so that what is typed after the Tabs lands
// in the field the user sees; inside a date the arrows and the separator move
// from part to part.
#include <gtest/gtest.h>

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <functional>
#include <vector>

#include "model/accounts.h"
#include "ui/dialog_driving.h"
#include "ui/logic/view_pages.h"
#include "ui/palm_date.h"
#include "ui/view_fixture.h"

namespace tallowmere::ui {
namespace {

using test::Activate;
using test::Click;
using test::Find;
using test::FocusOn;

QWidget* Focused() {
    return QApplication::focusWidget();
}

// One Tab from the field reaches another control of the same window, and
// Shift+Tab from there comes back; the date stays as it was.
void ExpectOneTabLeaves(QDateEdit* date, const char* what) {
    SCOPED_TRACE(what);
    ASSERT_NE(nullptr, date);
    FocusOn(date);
    // FocusOn may fail fatally; that only returns from FocusOn, so this check stops the helper
    // too.
    if (::testing::Test::HasFatalFailure())
        return;
    // Kept to check that Tab and Shift+Tab do not change the date.
    const QDate before = date->date();
    QTest::keyClick(Focused(), Qt::Key_Tab);
    ASSERT_NE(nullptr, Focused());
    EXPECT_NE(date, Focused()) << "Tab stayed in the date";
    // Focus must stay in the dialog or view that holds the date.
    EXPECT_EQ(date->window(), Focused()->window());
    QTest::keyClick(Focused(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(date, Focused()) << "Shift+Tab did not come back";
    EXPECT_EQ(before, date->date());
}

class DateFieldsTest : public test::ViewTest {
  protected:
    // Clicks the middle of the tab, as a user would, so the view's own handling of the click runs.
    static void ClickTab(CTallowmereView& view, int page) {
        QTabBar* tabs = view.Tabs();
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(page).center());
    }
};

TEST_F(DateFieldsTest, TwoTabsFromTheDateOfATransferReachTheAmount) {
    CTallowmereView& view = MakeView();
    // Savings' row count before, to check exactly one transaction is added.
    const std::size_t savingsRows = view.Data().FindAccountByName("Savings")->CountTransactions(0);
    QDate shown;
    services_.dialogScripts.push_back([&shown](QDialog& d) {
        EXPECT_EQ("id_140", d.objectName());
        EXPECT_TRUE(Activate(d));
        auto* date = Find<QDateEdit>(d, 1001);
        FocusOn(date);
        // The date the dialog shows, which the booked transfer must carry.
        shown = date->date();
        QTest::keyClick(Focused(), Qt::Key_Tab);
        QTest::keyClick(Focused(), Qt::Key_Tab);
        QTest::keyClicks(Focused(), QStringLiteral("12.34"));
        // Two Tabs from the date must reach the amount field, 1006.
        EXPECT_EQ(QStringLiteral("12.34"), Find<QLineEdit>(d, 1006)->text());
        // Button id 1 confirms the dialog.
        Click(Find<QPushButton>(d, 1));
        return d.result();
    });
    view.RunCommand(view_id::kTransfer);
    ASSERT_EQ(std::vector<QString>{QStringLiteral("id_140")}, services_.dialogs);
    EXPECT_TRUE(services_.messages.empty());

    std::unique_ptr<CAccounts> again;
    // Reloaded from disk, so the check covers what was saved and not just what the view holds.
    ASSERT_EQ(0, CAccounts::LoadInto(again, fixture_.folder, {}));
    const CAccount* savings = again->FindAccountByName("Savings");
    ASSERT_EQ(savingsRows + 1, savings->CountTransactions(0));
    const CAccount* checking = again->FindAccountByName("Checking");
    const CTransaction* booked = nullptr;
    for (const auto& t : checking->Transactions()) {
        // A transfer shows in Checking with Savings' id as category; 12.34 typed is stored as
        // 1234.
        if (t->GetCategoryId() == savings->Header().GetId() && t->GetAmount() == 1234)
            booked = t.get();
    }
    ASSERT_NE(nullptr, booked) << "no transfer of 12.34 in Checking";
    EXPECT_EQ(shown, ToQDate(booked->GetDate()));
}

TEST_F(DateFieldsTest, OneTabLeavesEveryDateField) {
    CTallowmereView& view = MakeView();
    // Each dialog as its command opens it; the script checks its dates and
    // cancels.
    auto checkDates = [](const char* name, std::vector<int> ids) {
        // Returns 2, as the other scripts here do to cancel, so nothing is booked.
        return [name, ids](QDialog& d) {
            EXPECT_EQ(name, d.objectName());
            EXPECT_TRUE(Activate(d));
            for (const int id : ids)
                ExpectOneTabLeaves(Find<QDateEdit>(d, id), name);
            return 2;
        };
    };
    struct Case {
        const char* what;
        std::function<void()> open;
        std::vector<QString> dialogs;
    };
    // Each case opens a dialog by command or tab click and names the dialogs it should raise in
    // order.
    const std::vector<Case> cases = {
        {"transaction",
         [&] {
             services_.dialogScripts.push_back(checkDates("id_133", {1001}));
             view.RunCommand(32789);
         },
         {"id_133"}},
        {"transfer",
         [&] {
             services_.dialogScripts.push_back(checkDates("id_140", {1001}));
             view.RunCommand(view_id::kTransfer);
         },
         {"id_140"}},
        {"purge",
         [&] {
             services_.dialogScripts.push_back(checkDates("id_143", {1001}));
             view.RunCommand(32793);
         },
         {"id_143"}},
        {"export",
         [&] {
             // The file is chosen first; the dialog's Cancel writes nothing.
             services_.fileNames.push_back(
                 QString::fromStdString(test::MakeTempDir("export") + "/out.csv"));
             // The export command asks for the file first, then opens the dialog with two date
             // fields.
             services_.dialogScripts.push_back(checkDates("id_184", {1157, 1158}));
             view.RunCommand(32788);
         },
         {"id_184"}},
        {"scheduled",
         [&] {
             services_.dialogScripts.push_back([](QDialog& d) {
                 EXPECT_TRUE(Activate(d));
                 // The first dialog's button 1003 opens the scheduled item's dialog, whose dates
                 // are then checked.
                 Click(Find<QPushButton>(d, 1003));
                 return 2;
             });
             services_.dialogScripts.push_back(checkDates("id_1589", {1001}));
             view.RunCommand(32800);
         },
         {"id_1590", "id_1589"}},
        {"statement",
         [&] {
             services_.dialogScripts.push_back(checkDates("id_148", {1073}));
             // Clicking the fourth tab opens the statement dialog.
             ClickTab(view, 3);
         },
         {"id_148"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        services_.dialogs.clear();
        c.open();
        EXPECT_EQ(c.dialogs, services_.dialogs);
        // Every queued script must have been used, or a dialog did not open.
        EXPECT_TRUE(services_.dialogScripts.empty());
    }

    // The period's dates on the Reports page.
    ClickTab(view, 1);
    // The Reports page must be showing before its dates are checked.
    ASSERT_EQ(1, view.Page());
    ASSERT_TRUE(Activate(view));
    ExpectOneTabLeaves(Find<QDateEdit>(view, view_id::kStartDate), "report start");
    ExpectOneTabLeaves(Find<QDateEdit>(view, view_id::kEndDate), "report end");
}

TEST_F(DateFieldsTest, TheArrowsAndTheSeparatorMoveBetweenThePartsOfADate) {
    CTallowmereView& view = MakeView();
    services_.dialogScripts.push_back([](QDialog& d) {
        EXPECT_TRUE(Activate(d));
        auto* date = Find<QDateEdit>(d, 1001);
        FocusOn(date);
        // Fewer than three parts means a format this test cannot walk; the format is printed
        // instead.
        if (date->sectionCount() < 3) {
            ADD_FAILURE() << date->displayFormat().toStdString();
            return 2;
        }
        EXPECT_EQ(0, date->currentSectionIndex());
        QTest::keyClick(Focused(), Qt::Key_Right);
        EXPECT_EQ(1, date->currentSectionIndex());
        QTest::keyClick(Focused(), Qt::Key_Right);
        // Two more Rights from the middle part, one past the last, which must stop there without
        // leaving the field.
        QTest::keyClick(Focused(), Qt::Key_Right);
        EXPECT_EQ(date->sectionCount() - 1, date->currentSectionIndex()) << "past the last part";
        EXPECT_EQ(date, Focused());
        QTest::keyClick(Focused(), Qt::Key_Left);
        QTest::keyClick(Focused(), Qt::Key_Left);
        QTest::keyClick(Focused(), Qt::Key_Left);
        EXPECT_EQ(0, date->currentSectionIndex());
        EXPECT_EQ(date, Focused());
        // Up or Down changes the part that is selected, and only that part
        // (a part at its end does not carry into the next).
        QTest::keyClick(Focused(), Qt::Key_Right);
        auto parts = [date] {
            QStringList texts;
            for (int i = 0; i < date->sectionCount(); ++i)
                texts << date->sectionText(date->sectionAt(i));
            return texts;
        };
        const QStringList before = parts();
        // Up, or Down if the part was already at its end, changes the selected part.
        QTest::keyClick(Focused(), Qt::Key_Up);
        if (parts() == before)
            QTest::keyClick(Focused(), Qt::Key_Down);
        const QStringList after = parts();
        for (int i = 0; i < date->sectionCount(); ++i) {
            if (i == 1)
                EXPECT_NE(before[i], after[i]);
            else
                EXPECT_EQ(before[i], after[i]) << i;
        }
        // The separator after the first part goes on to the second.
        FocusOn(Find<QPushButton>(d, 2));
        FocusOn(date);
        EXPECT_EQ(0, date->currentSectionIndex());
        const QString first = date->sectionText(date->sectionAt(0));
        // The separator is the character just after the first part's text.
        const QString separator = date->text().mid(first.size(), 1);
        QTest::keyClicks(Focused(), separator);
        EXPECT_EQ(1, date->currentSectionIndex()) << separator.toStdString();
        return 2;
    });
    view.RunCommand(view_id::kTransfer);
    EXPECT_TRUE(services_.dialogScripts.empty());
}

}  // namespace
}  // namespace tallowmere::ui
