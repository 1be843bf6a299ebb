// The main view against the real sync server when the users menu is full: a
// new phone is refused with the code it always heard, and the desktop's user
// is told why, once, after the run.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "exchange/desktop_load_options.h"
#include "model/preferences.h"
#include "model/users.h"
#include "sync/fake_handheld.h"
#include "sync/sync_server_fixture.h"
#include "ui/logic/tallowmere_app.h"
#include "ui/scripted_services.h"
#include "ui/sync_events_adapter.h"
#include "ui/tallowmere_view.h"

namespace tallowmere::ui {
namespace {

// "A new phone could not sync: this computer already has the most users it
// can hold (%d), ..."
constexpr int kToldUserLimit = 3347;

class SyncUserLimitTest : public test::SyncServerTest {
  protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(test::SyncServerTest::SetUp());
        // The known user's folder as the desktop writes it.
        std::filesystem::remove(knownFolder_ + "/Existing.wqm");
        std::filesystem::remove(knownFolder_ + "/CategoriesList.lst");
        std::unique_ptr<CAccounts> data;
        ASSERT_EQ(
            0, CAccounts::LoadInto(data, knownFolder_, DesktopLoadOptions(HeaderCipher::None())));
        SetPrefCurrentUser(test::kKnownSerial);
        CreateUserPrefsKey();
        app_.SetCurrentUser(users_.FindByFolderExact(test::kKnownSerial));
        view_ = std::make_unique<CTallowmereView>(app_);
        view_->resize(900, 600);
        view_->show();
        ASSERT_TRUE(view_->StartSync([this](handheld::SyncServerOptions given) {
            handheld::SyncServerOptions o = Options();
            o.events = given.events;
            return std::make_unique<handheld::CHandheldSyncServer>(std::move(o));
        }));
        QObject::connect(view_->SyncAdapter(), &SyncEventsAdapter::syncFinished, view_.get(),
                         [this](quint64, bool) { ++finished_; });
    }
    void TearDown() override {
        view_.reset();
        app_.SetCurrentUser(nullptr);
        test::SyncServerTest::TearDown();
    }

    // A whole run of a phone the desktop has never seen; the window keeps
    // handling its notices meanwhile.
    test::HandheldResult SyncNewPhone(const std::string& serial) {
        test::HandheldScript script;
        script.database = test::HandheldDatabase("New phone", serial, "");
        test::HandheldResult result;
        std::atomic<bool> done{false};
        std::thread phone([&] {
            result = test::FakeHandheld().Run(view_->SyncServer()->SyncPort(), script);
            done = true;
        });
        const int run = ++runs_;
        // The run's end, handled here after the receiver has handled it.
        const bool ended = QTest::qWaitFor([&] { return done && finished_ >= run; }, 30000);
        phone.join();
        EXPECT_TRUE(ended);
        return result;
    }

    test::ScriptedServices services_;
    CTallowmereApp app_;
    std::unique_ptr<CTallowmereView> view_;
    int finished_ = 0;
};

TEST_F(SyncUserLimitTest, ANewPhoneBeyondTheLimitIsRefusedAndTheUserToldWhyOnce) {
    QStringList statuses;
    QObject::connect(view_->SyncAdapter(), &SyncEventsAdapter::syncStatus, view_.get(),
                     [&statuses](quint64, const QString& text) { statuses << text; });
    {
        const std::lock_guard lock(app_.UsersMutex());
        while (users_.GetCount() < static_cast<std::size_t>(kMaxMenuUsers))
            users_.AddPhoneUser("Filler", "FILL-" + std::to_string(users_.GetCount()));
    }
    EXPECT_EQ(test::Failed("00000007"), SyncNewPhone("ONE-TOO-MANY").words);
    EXPECT_TRUE(
        statuses.contains("Aborting: this computer already has the most users it can hold (31)!"))
        << statuses.join(" | ").toStdString();
    ASSERT_EQ(1u, services_.messages.size());
    EXPECT_EQ(kToldUserLimit, services_.messages[0].stringId);
    EXPECT_EQ(std::vector<FormatArg>{std::int64_t{kMaxMenuUsers}}, services_.messages[0].args);

    // Anyone on the network can send new serials: the window says it once.
    EXPECT_EQ(test::Failed("00000007"), SyncNewPhone("AND-ANOTHER").words);
    EXPECT_EQ(1u, services_.messages.size());
    EXPECT_EQ(static_cast<std::size_t>(kMaxMenuUsers), users_.GetCount());
}

}  // namespace
}  // namespace tallowmere::ui
