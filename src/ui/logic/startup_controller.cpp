/*
 * Runs the start-up sequence the header lays out, asking the host for each outside step and the
 * app for users and passwords. Each early end returns an outcome with its exit code through Ended.
 * Settings are checked before anything reads a setting, and the password prompt comes before any
 * window shows a user's data. A first run skips the prompt and hands over to the setup wizard with
 * the main window hidden.
 */
#include "ui/logic/startup_controller.h"

#include <cstdint>

#include "model/preferences.h"
#include "model/random.h"
#include "platform/clock.h"
#include "platform/named_mutex.h"
#include "platform/registry_store.h"

namespace tallowmere::ui {
namespace {

constexpr int kPlatformErrorMessage = 506;
constexpr int kSettingsRestoredMessage = 3323;
constexpr int kSettingsLostMessage = 3324;
constexpr int kSettingsStuckMessage = 3325;
constexpr int kNoLockFolderMessage = 3330;

// Builds the result for a start-up that stops early; firstRun stays false.
StartupResult Ended(StartupResult::Outcome outcome, int exitCode) {
    StartupResult result;
    result.outcome = outcome;
    result.exitCode = exitCode;
    return result;
}

}  // namespace

StartupResult StartupController::Run() {
    using Outcome = StartupResult::Outcome;
    // Only the first instance goes on; handing over is a normal end with code 0.
    switch (host_.ClaimInstance()) {
        case MStartupHost::InstanceRole::kSecond:
            host_.HandOverToRunningCopy();
            return Ended(Outcome::kHandedOver, 0);
        case MStartupHost::InstanceRole::kNoLockFolder: {
            // Locks that another user could hold or see would let them keep
            // the data from loading, or two copies run at once.
            const std::string folder = platform::HomeLockFolder();
            // The message always names a folder, falling back to the default path when the
            // platform gives none.
            messages_.Show(
                StringMessage(kNoLockFolderMessage,
                              {folder.empty() ? std::string("~/.cache/tallowmere") : folder},
                              Buttons::kOk, Icon::kError));
            return Ended(Outcome::kNoLockFolder, 1);
        }
        case MStartupHost::InstanceRole::kFirst:
            break;
    }
    // The error sink comes before anything that could report an error, and the override before any
    // message shows text.
    host_.InstallErrorSink();
    host_.LoadLocaleSeparators();
    host_.LoadLanguageOverride();
    // Before anything reads a setting, and with the texts of the override.
    switch (CheckSettings()) {
        case SettingsResult::kUsable:
            break;
        case SettingsResult::kQuit:
            return Ended(Outcome::kNoSettings, 0);
        case SettingsResult::kFailed:
            return Ended(Outcome::kNoSettings, 1);
    }
    // Only the tick count's low 16 bits feed the seed.
    RandomSeed(platform::CurrentClock().TickCount() & 0xFFFF);

    if (const int code = host_.InitializePlatform(); code != 0) {
        messages_.Show(
            StringMessage(kPlatformErrorMessage, {std::int64_t{code}}, Buttons::kOk, Icon::kNone));
        return Ended(Outcome::kPlatformFailed, 1);
    }
    host_.LoadLocaleFormats();
    host_.InstallDateFormatter();
    CreatePrefsKeys();

    host_.RemovePendingUsers();
    host_.EnumerateUsers(app_.GetUsers());
    // The user named by the stored preference becomes current before any pending password change
    // of that user is settled.
    app_.SetCurrentUser(app_.GetUsers().FindByFolder(GetPrefCurrentUser()));
    if (CUserItem* current = app_.GetCurrentUser())
        app_.FinishPendingPasswordChange(*current);

    const bool firstRun = ReadDisplayUserGuide() == 1;
    // A first run asks for no password here; the wizard's Finish asks later.
    if (!firstRun && SignIn() == SignInResult::kCancelled)
        return Ended(Outcome::kCancelled, 0);

    host_.ShowStartupScreen();
    // Written after sign-in, because the prompt may have switched to another user.
    if (CUserItem* current = app_.GetCurrentUser())
        SetPrefCurrentUser(current->GetFolderName());
    if (!host_.CreateMainWindow(firstRun))
        return Ended(Outcome::kNoMainWindow, 1);

    // The outcome stays kRunning and the exit code 0; the event loop runs in both branches.
    StartupResult result;
    result.firstRun = firstRun;
    if (firstRun) {
        // The main window stays hidden; its Finish asks for a protected
        // user's password before anything of that user shows.
        host_.StartSetupWizard();
        return result;
    }
    host_.ShowMainWindow();
    return result;
}

// Maps each recovery state to go on, quit with code 0, or fail with code 1.
StartupController::SettingsResult StartupController::CheckSettings() {
    using State = platform::RegStoreRecovery::State;
    const platform::RegStoreRecovery found =
        platform::RecoverRegistryStore(platform::CurrentClock().LocalNow());
    switch (found.state) {
        case State::kReadable:
            return SettingsResult::kUsable;
        case State::kRestored:
            messages_.Show(StringMessage(kSettingsRestoredMessage, {found.path, found.keptPath},
                                         Buttons::kOk, Icon::kWarning));
            return SettingsResult::kUsable;
        // The question defaults to No, so dismissing it quits rather than starting with new
        // settings.
        case State::kMovedAside: {
            // No ends start-up before anything is written.
            const Answer answer =
                messages_.Show(StringMessage(kSettingsLostMessage, {found.path, found.keptPath},
                                             Buttons::kYesNo, Icon::kWarning, Answer::kNo));
            return answer == Answer::kYes ? SettingsResult::kUsable : SettingsResult::kQuit;
        }
        case State::kNotMoved:
            break;
    }
    // Reached only for kNotMoved: the file could not be set aside, so start-up cannot safely write
    // new settings.
    messages_.Show(StringMessage(kSettingsStuckMessage, {found.path, std::int64_t{found.error}},
                                 Buttons::kOk, Icon::kError));
    return SettingsResult::kFailed;
}

// A missing current user, or one without a password, signs in without a prompt.
StartupController::SignInResult StartupController::SignIn() {
    CUserItem* current = app_.GetCurrentUser();
    if (current == nullptr || !app_.UserHasPassword(*current))
        return SignInResult::kNoPassword;
    CUserItem* chosen = host_.PromptPassword(current);
    if (chosen == nullptr)
        return SignInResult::kCancelled;
    app_.SetCurrentUser(chosen);
    // The user chosen may be another one, with a change of its own cut short.
    if (chosen != current)
        app_.FinishPendingPasswordChange(*chosen);
    return SignInResult::kSignedIn;
}

}  // namespace tallowmere::ui
