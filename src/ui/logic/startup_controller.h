#pragma once
// The program's start-up, in this order:
//   the single-instance claim (a later start hands over and ends, code 0;
//   without a private lock folder message 3330 names the folder and start-up
//   ends, code 1);
//   the error sink and the locale's money characters; the text override;
//   the settings file checked (one that does not read is kept aside and its
//   last good copy used, with a word to the user; without a copy the user
//   starts with new settings or quits, code 0; one that cannot be moved
//   aside ends start-up, code 1); the random generator seeded from the tick
//   count's low 16 bits;
//   the platform library (a failure shows message 506 with its code in
//   hexadecimal and ends, code 1); the locale's date order and separator and
//   the date formatter; the preference keys; users of unfinished first syncs
//   removed, the users enumerated and the one "CurrentUser" names taken, a
//   password change cut short finished or undone; "DisplayUserGuide" read
//   (1 is a first run); the password prompt for a user who has one, except
//   on a first run (cancel ends, code 0); the start-up screen; "CurrentUser"
//   written; the main window and its view (a failure ends, code 1); and the
//   main window shown.
// On a first run the main window stays hidden and no user's data is read
// until the setup wizard's Finish has switched to a user with that user's
// password.
#include "ui/logic/messages.h"
#include "ui/logic/startup_host.h"
#include "ui/logic/tallowmere_app.h"

namespace tallowmere::ui {

struct StartupResult {
    enum class Outcome {
        kRunning,         // the main window is up: run the event loop
        kHandedOver,      // another copy runs and was told
        kNoLockFolder,    // message 3330 was shown
        kPlatformFailed,  // message 506 was shown
        kCancelled,       // the password prompt was left
        kNoMainWindow,    // the main window could not be made
        kNoSettings,      // the settings file did not read and was not replaced
    };
    Outcome outcome = Outcome::kRunning;
    // The process's exit code when start-up ended.
    int exitCode = 0;
    bool firstRun = false;
};

class StartupController {
  public:
    StartupController(CTallowmereApp& app, MStartupHost& host, Messages& messages)
        : app_(app), host_(host), messages_(messages) {}

    StartupResult Run();

  private:
    enum class SettingsResult { kUsable, kQuit, kFailed };
    // Never lets a settings file that exists but does not read pass for a
    // first start.
    SettingsResult CheckSettings();

    enum class SignInResult { kNoPassword, kSignedIn, kCancelled };
    // The prompt, when the current user has a password.
    SignInResult SignIn();

    CTallowmereApp& app_;
    MStartupHost& host_;
    Messages& messages_;
};

}  // namespace tallowmere::ui
