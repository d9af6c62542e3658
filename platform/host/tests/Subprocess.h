// A child process for tests: started with its standard input and output on pipes, so a test can
// talk to it line by line, wait for it, or kill it.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

extern char **environ;

namespace host::testing {

class Subprocess {
public:
    enum class Errors { apart, with_output };

    // With `Errors::with_output`, what the child writes to its standard error is read with its output.
    explicit Subprocess(std::vector<std::string> argv, Errors errors = Errors::apart)
    {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (errors == Errors::with_output)
            posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        std::vector<char *> args;
        for (std::string &a : argv)
            args.push_back(a.data());
        args.push_back(nullptr);
        if (posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        stdin_ = in[1];
        stdout_ = fdopen(out[0], "r");
    }
    ~Subprocess()
    {
        if (pid_ > 0 && !waited_) {
            kill(pid_, SIGKILL);
            wait();
        }
        if (stdout_)
            fclose(stdout_);
        if (stdin_ >= 0)
            close(stdin_);
    }
    Subprocess(const Subprocess &) = delete;
    Subprocess &operator=(const Subprocess &) = delete;

    pid_t pid() const { return pid_; }
    bool started() const { return pid_ > 0; }

    // One line of the child's output without its newline; empty at the end of its output.
    std::string read_line()
    {
        std::string line;
        int c;
        while (stdout_ && (c = fgetc(stdout_)) != EOF && c != '\n')
            line += static_cast<char>(c);
        return line;
    }
    std::string read_all()
    {
        std::string text;
        int c;
        while (stdout_ && (c = fgetc(stdout_)) != EOF)
            text += static_cast<char>(c);
        return text;
    }
    // Writes `line` and a newline to the child's input.
    bool write_line(const std::string &line)
    {
        std::string text = line + "\n";
        return stdin_ >= 0 && ::write(stdin_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void kill_now() { kill(pid_, SIGKILL); }
    // The exit status, or 128 + the signal that ended it.
    int wait()
    {
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }

private:
    pid_t pid_ = -1;
    int stdin_ = -1;
    FILE *stdout_ = nullptr;
    bool waited_ = false;
};

} // namespace host::testing
