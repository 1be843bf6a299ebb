/*
 * Holds the program-wide user state: the current user behind a mutex, and the data cipher keyed
 * from that user's password. Passwords are stored per user as a crib and checked by comparing
 * cribs. ChangePassword re-keys the user's account files under the shared database mutex in two
 * phases: it writes re-keyed copies and a pending marker, then commits them.
 * FinishPendingPasswordChange settles a change cut short at the next start. ExitInstance stops
 * sync threads and takes the database lock; the lock is then held until destruction.
 */
#include "ui/logic/tallowmere_app.h"

#include <chrono>
#include <cstdio>

#include "model/accounts.h"
#include "model/money.h"
#include "model/platform_mgr.h"
#include "model/preferences.h"
#include "platform/file_ops.h"
#include "platform/win_error.h"
#include "sync/sync_server.h"
#include "ui/logic/file_error_message.h"
#include "ui/logic/password_change.h"

namespace tallowmere::ui {
namespace {

// Bound on each wait for the database mutex, in ChangePassword and each round of ExitInstance's
// loop.
constexpr auto kDatabaseWait = std::chrono::seconds(10);

PasswordCrib StoredCrib(const CUserItem& user) {
    PasswordCrib crib{};
    GetPrefPasswordCrib(user.GetFolderName(), crib);
    return crib;
}

}  // namespace

CTallowmereApp::CTallowmereApp() = default;

CTallowmereApp::~CTallowmereApp() {
    // Releases the lock ExitInstance took, if it ran.
    if (exitLock_)
        exitLock_->Unlock();
}

// usersMutex_ guards current_ for every read and write of it.
CUserItem* CTallowmereApp::GetCurrentUser() const {
    const std::lock_guard lock(usersMutex_);
    return current_;
}

void CTallowmereApp::SetCurrentUser(CUserItem* user) {
    const std::lock_guard lock(usersMutex_);
    current_ = user;
}

std::string CTallowmereApp::CurrentUserFolder() const {
    const std::lock_guard lock(usersMutex_);
    return current_ != nullptr ? current_->GetFolderName() : std::string();
}

PasswordCrib CTallowmereApp::HashPassword(std::string_view password) {
    return ComputePasswordCrib(password);
}

bool CTallowmereApp::VerifyPassword(CUserItem& user, std::string_view password) {
    return CribsEqual(StoredCrib(user), HashPassword(password));
}

// Clears the current user's password first when that user's data folder lists no account files.
// The result is true only when a crib is stored for the given user and it is not empty.
bool CTallowmereApp::UserHasPassword(CUserItem& user) {
    if (CUserItem* current = GetCurrentUser())
        ResetPasswordIfNoData(*current);
    PasswordCrib crib{};
    return GetPrefPasswordCrib(user.GetFolderName(), crib) && !IsEmptyCrib(crib);
}

void CTallowmereApp::ResetPasswordIfNoData(CUserItem& user) {
    const std::string folder = user.GetDataFolder(kProductWord);
    if (folder.empty())
        return;
    // A listing that fails leaves the password as it is; only a folder read as empty clears it.
    const auto files = ListAccountFiles(folder);
    if (files && files->empty())
        SetUserPassword(user, "");
}

void CTallowmereApp::SetUserPassword(CUserItem& user, std::string_view password) {
    SetPrefPasswordCrib(user.GetFolderName(), HashPassword(password));
    SetCipherKey(password);
}

// An empty password means no key, and GetHeaderCipher then gives HeaderCipher::None.
void CTallowmereApp::SetCipherKey(std::string_view password) {
    cipher_.reset();
    if (!password.empty())
        cipher_ = std::make_shared<const CBlowfish>(password);
}

HeaderCipher CTallowmereApp::GetHeaderCipher() const {
    return cipher_ ? HeaderCipher::WithKey(cipher_) : HeaderCipher::None();
}

int CTallowmereApp::ChangePassword(CUserItem& user, std::string_view password, CAccounts* dataSet,
                                   Messages& messages) {
    // Only the current user's key is held, and its files are read with it.
    if (&user != GetCurrentUser()) {
        ShowFileErrorMessage(messages, -1);
        return -1;
    }
    // No sync may read or write the files between the steps.
    platform::NamedMutex databaseMutex(kDatabaseMutexName);
    platform::NamedMutexLock lock(databaseMutex, kDatabaseWait);
    if (!lock.Held()) {
        ShowFileErrorMessage(messages, -1);
        return -1;
    }
    // The folder listing happens under the lock, so the files re-keyed are the files that exist.
    const std::string folder = user.GetDataFolder(kProductWord);
    const std::optional<std::vector<std::string>> listed = ListAccountFiles(folder);
    // A folder that is missing holds no files; one that cannot be read may.
    if (!listed && platform::PathExists(folder)) {
        ShowFileErrorMessage(messages, platform::kErrorAccessDenied);
        return platform::kErrorAccessDenied;
    }
    const std::vector<std::string> files = listed.value_or(std::vector<std::string>{});
    const PasswordCrib crib = HashPassword(password);
    const HeaderCipher newCipher =
        password.empty() ? HeaderCipher::None()
                         : HeaderCipher::WithKey(std::make_shared<const CBlowfish>(password));

    // Files are rewritten from the cipher currently held to the new one; a nonzero result is an
    // error code.
    int result = WriteReKeyedFiles(files, GetHeaderCipher(), newCipher);
    if (result == 0)
        result = WritePendingMarker(folder, crib);
    if (result == 0) {
        // Stored only after the copies and the marker exist, so a failure before this leaves the
        // old password valid.
        SetPrefPasswordCrib(user.GetFolderName(), crib);
        // The store reports nothing: read it back.
        if (!CribsEqual(StoredCrib(user), crib))
            result = platform::kErrorAccessDenied;
    }
    if (result != 0) {
        // Any failure up to here removes the re-keyed copies, and the old password stays.
        DiscardPasswordChange(folder);
        ShowFileErrorMessage(messages, result);
        return result;
    }
    // From here the new password holds; files whose rename failed get their
    // key at the next start, which finds the marker.
    result = CommitReKeyedFiles(files);
    // The marker stays when a commit fails, so the next start can finish the rest.
    if (result == 0)
        RemovePendingMarker(folder);
    // The key switches even when a commit failed, because the stored crib already matches the new
    // password.
    SetCipherKey(password);
    if (dataSet != nullptr)
        dataSet->SetCipher(GetHeaderCipher());
    if (result != 0)
        ShowFileErrorMessage(messages, result);
    return result;
}

void CTallowmereApp::FinishPendingPasswordChange(CUserItem& user) {
    SettlePendingPasswordChange(user.GetDataFolder(kProductWord), StoredCrib(user));
}

// Only the separators are reloaded here.
void CTallowmereApp::LoadLocaleFormats() {
    LoadLocaleSeparators();
}

int CTallowmereApp::ExitInstance(int code) {
    // Sync threads end before the lock is taken, so none still holds it.
    if (syncServer_ != nullptr)
        syncServer_->DeleteThreads();
    if (!exitLock_) {
        // Taken only once per app: a second call finds exitLock_ set and does not wait again.
        exitLock_ = std::make_unique<platform::NamedMutex>(kDatabaseMutexName);
        // Ended by a signal, the program leaves at once: its own sessions are
        // over, and what holds the lock now is another program's.
        while (!exitLock_->Lock(kDatabaseWait) && !platform::LockWaitsAbandoned())
            std::fprintf(stderr, "tallowmere: waiting for a sync to finish writing\n");
    }
    // The platform is released and the key dropped only after the lock wait.
    Platform::Release();
    SetCipherKey("");
    return code;
}

}  // namespace tallowmere::ui
