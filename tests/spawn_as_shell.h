// A program a test starts as a shell starts one: SIGPIPE at its default action, whatever the test
// program does with it (one that ignores it would hand that on, and the program started would keep
// it ignored, as korvan keeps a signal it was started ignoring).
#pragma once

#include <signal.h>
#include <spawn.h>

#include <string>
#include <vector>

namespace spawn_as_shell {

// Starts `words` (the program, found on the path where it names no folder, then its arguments)
// with `environment` ("NAME=value" each) and the file actions given; its process id, 0 when it
// could not start.
inline pid_t Start(std::vector<std::string> words, std::vector<std::string> environment,
                   const posix_spawn_file_actions_t* actions) {
    std::vector<char*> argv, envp;
    for (std::string& word : words) argv.push_back(word.data());
    for (std::string& entry : environment) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    pid_t child = 0;
    const int spawned = posix_spawnp(&child, argv[0], actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? child : 0;
}

}  // namespace spawn_as_shell
