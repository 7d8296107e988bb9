/*
 * Starts a child with a merged environment, sends its output to files in a temporary folder, and
 * polls until it ends or the timeout kills it. The files are read back only after the child has
 * been reaped, and before the folder goes away on return. Because they are files and not pipes, a
 * child that prints a lot cannot block on a full pipe while the parent polls.
 */
#include "run_program.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "temp_dir.h"

extern char **environ;

static std::vector<std::string> merged_environment(const std::vector<std::string> &extra)
{
    std::vector<std::string> env;
    for (char **e = environ; *e; e++) env.push_back(*e);
    for (const std::string &kv : extra) {
        std::string name = kv.substr(0, kv.find('='));
        for (size_t i = 0; i < env.size();) {
            // The "=" is part of the comparison, so setting TMP leaves TMPDIR alone. After an
            // erase i stays put, as the next entry has moved into its place.
            if (env[i].compare(0, name.size() + 1, name + "=") == 0)
                env.erase(env.begin() + (long)i);
            else
                i++;
        }
        // "KV_DATA_DIR=" is 12 characters, just the name's 11 plus 1, so the variable is removed
        // and nothing is added.
        if (kv.size() > name.size() + 1) env.push_back(kv);
    }
    return env;
}

ProgramResult run_program(const std::string &path, const std::vector<std::string> &args,
                          const std::vector<std::string> &env, int timeout_seconds)
{
    ProgramResult r{-1, false, "", ""};
    TempDir tmp;
    std::string out_path = tmp.file("out"), err_path = tmp.file("err");
    std::vector<std::string> envs = merged_environment(env);

    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        std::vector<char *> argv{const_cast<char *>(path.c_str())};
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        std::vector<char *> envp;
        for (std::string &e : envs) envp.push_back(e.data());
        envp.push_back(nullptr);
        execve(path.c_str(), argv.data(), envp.data());
        // Reached only when execve fails. _exit skips the exit handlers and destructors copied
        // from the parent, and the caller sees exit code 127.
        _exit(127);
    }
    int status = 0;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    for (;;) {
        pid_t w = waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        if (now.tv_sec - start.tv_sec >= timeout_seconds) {
            // SIGKILL: SDL turns SIGTERM into a quit event, and a modal box
            // would wait for a click forever.
            kill(pid, SIGKILL);
            // Reaps the killed child, so no zombie stays behind and its output has ended before it
            // is read.
            waitpid(pid, &status, 0);
            r.timed_out = true;
            break;
        }
        usleep(10000);
    }
    if (!r.timed_out && WIFEXITED(status)) r.exit_code = WEXITSTATUS(status);
    r.out = read_file(out_path);
    r.err = read_file(err_path);
    return r;
}

ProgramResult run_velmorane(const std::vector<std::string> &args, const std::string &data_home,
                            const std::vector<std::string> &extra_env, int timeout_seconds)
{
    std::vector<std::string> env{"XDG_DATA_HOME=" + data_home, "SDL_AUDIO_DRIVER=dummy", "KV_DATA_DIR="};
    // Entries are merged in order, so the caller's come last and win over the defaults above,
    // including the removal of KV_DATA_DIR.
    env.insert(env.end(), extra_env.begin(), extra_env.end());
    return run_program(VM_PROGRAM_PATH, args, env, timeout_seconds);
}

int count_of(const std::string &text, const std::string &what)
{
    int n = 0;
    // Moving on by one character finds overlapping matches: "aa" counts twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
    return n;
}

double output_figure(const std::string &out, const std::string &key)
{
    size_t at = out.find(key + "=");
    return at == std::string::npos ? -1 : atof(out.c_str() + at + key.size() + 1);
}
