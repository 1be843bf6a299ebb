#pragma once
// The program tests start the real program, and the tools they check it
// with, as separate processes. The program gets a home and runtime folder of
// its own and keeps nothing of the test's environment that points at files.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "support/test_env.h"

extern char** environ;

namespace tallowmere::test {

// One user's folders; the program finds the registry and its data below
// home, and writes the windows it grabs into grab. An empty runtime starts
// the program without XDG_RUNTIME_DIR.
struct ProgramHome {
    std::string home;
    std::string runtime;
    std::string grab;

    static ProgramHome Make() {
        ProgramHome h{MakeTempDir("home"), MakeTempDir("runtime"), MakeTempDir("grab")};
        chmod(h.runtime.c_str(), 0700);
        return h;
    }
};

inline std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> out;
    for (std::string& t : texts)
        out.push_back(t.data());
    out.push_back(nullptr);
    return out;
}

// The test's environment less what points at its own files, then extra
// ("NAME=value", which replace entries of the same name).
inline std::vector<std::string> ProgramEnvironment(const ProgramHome& home,
                                                   std::vector<std::string> extra) {
    const auto replaced = [&extra](std::string_view entry) {
        for (const std::string& e : extra) {
            const std::string_view name = std::string_view(e).substr(0, e.find('=') + 1);
            if (entry.starts_with(name))
                return true;
        }
        return false;
    };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view entry = *e;
        if (entry.starts_with("XDG_") || entry.starts_with("HOME=") ||
            entry.starts_with("QT_QPA_PLATFORM=") || entry.starts_with("TMPDIR=") ||
            replaced(entry))
            continue;
        env.emplace_back(entry);
    }
    env.push_back("HOME=" + home.home);
    if (!home.runtime.empty())
        env.push_back("XDG_RUNTIME_DIR=" + home.runtime);
    env.push_back("TALLOWMERE_TEST_GRAB=" + home.grab);
    for (std::string& e : extra)
        env.push_back(std::move(e));
    return env;
}

class ProgramProcess {
  public:
    // errorFile: where its standard error goes, when not empty.
    ProgramProcess(const std::string& program, const ProgramHome& home,
                   std::vector<std::string> extraEnv = {}, const std::string& errorFile = {}) {
        std::vector<std::string> env = ProgramEnvironment(home, std::move(extraEnv));
        std::vector<std::string> args{program};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (!errorFile.empty())
            posix_spawn_file_actions_addopen(&actions, 2, errorFile.c_str(),
                                             O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, Pointers(args).data(),
                        Pointers(env).data()) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ProgramProcess() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    ProgramProcess(const ProgramProcess&) = delete;
    ProgramProcess& operator=(const ProgramProcess&) = delete;

    bool Started() const { return pid_ > 0; }
    pid_t Pid() const { return pid_; }
    void Signal(int sig) const { kill(pid_, sig); }
    // The exit code once the process has ended within the wait; nothing
    // when it still runs or ended by a signal.
    std::optional<int> WaitExit(std::chrono::milliseconds wait) {
        const auto end = std::chrono::steady_clock::now() + wait;
        while (!status_) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                status_ = status;
                break;
            }
            if (std::chrono::steady_clock::now() >= end)
                return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        if (!WIFEXITED(*status_))
            return std::nullopt;
        return WEXITSTATUS(*status_);
    }

  private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// False when the file is not there within the wait or the program ended.
inline bool WaitForFile(const std::string& path, ProgramProcess& process,
                        std::chrono::seconds wait) {
    const auto end = std::chrono::steady_clock::now() + wait;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path))
            return true;
        if (process.WaitExit(std::chrono::milliseconds(0)))
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

struct ToolResult {
    int exitCode = -1;   // -1: it could not start or ended by a signal
    std::string output;  // standard output and error together
};

// Runs a tool to its end with the test's environment and no input.
inline ToolResult RunTool(std::vector<std::string> args) {
    ToolResult result;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 2);
    pid_t pid = -1;
    const int spawned =
        posix_spawn(&pid, args.front().c_str(), &actions, nullptr, Pointers(args).data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    if (spawned == 0) {
        char buf[4096];
        for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;)
            result.output.append(buf, static_cast<std::size_t>(n));
        int status = 0;
        if (waitpid(pid, &status, 0) == pid && WIFEXITED(status))
            result.exitCode = WEXITSTATUS(status);
    }
    close(pipeFds[0]);
    return result;
}

}  // namespace tallowmere::test
