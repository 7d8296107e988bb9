// Runs a program as a child process with extra environment variables,
// capturing its standard output and standard error, killed after a timeout.
#pragma once

#include <string>
#include <vector>

struct ProgramResult {
    int exit_code;  // -1 when killed by a signal (timeout included)
    bool timed_out;
    std::string out;
    std::string err;
};

// env holds "NAME=value" entries added to (or replacing in) the current
// environment; "NAME=" with nothing after it removes NAME.
ProgramResult run_program(const std::string &path, const std::vector<std::string> &args,
                          const std::vector<std::string> &env, int timeout_seconds);

// The real program with the test environment: a private XDG_DATA_HOME below
// data_home, SDL's audio on the dummy driver, KV_DATA_DIR unset unless given.
ProgramResult run_velmorane(const std::vector<std::string> &args, const std::string &data_home,
                            const std::vector<std::string> &extra_env = {}, int timeout_seconds = 60);

// The number after "key=" in a script's output, -1 when it is not there.
double output_figure(const std::string &out, const std::string &key);
// How many times what stands in text (overlapping ones too).
int count_of(const std::string &text, const std::string &what);
