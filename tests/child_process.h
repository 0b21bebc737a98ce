// Code and programs run in child processes with a deadline: a call that blocks for good (an open of
// a named pipe, a read of it) fails its test instead of hanging it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <functional>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace child {

// A child's environment: this process's plus extraEnv (an entry there replaces one of the same
// name). The test program's sharding variables are not passed on: a child run of the test program
// runs what its filter names, whichever shard its parent is.
inline std::vector<std::string> Environment(const std::vector<std::string>& extraEnv) {
  static const char* const kNotPassed[] = {
      "GTEST_TOTAL_SHARDS=", "GTEST_SHARD_INDEX=", "GTEST_SHARD_STATUS_FILE="};
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string entry = *e;
    bool replaced = false;
    for (const std::string& x : extraEnv)
      if (entry.compare(0, x.find('=') + 1, x, 0, x.find('=') + 1) == 0) replaced = true;
    for (const char* name : kNotPassed)
      if (entry.rfind(name, 0) == 0) replaced = true;
    if (!replaced) env.push_back(entry);
  }
  env.insert(env.end(), extraEnv.begin(), extraEnv.end());
  return env;
}

// Starts a program with the environment above. With stderrPath its standard error stream goes to
// that file. The pid, or -1.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                   const std::string& stderrPath = "") {
  const std::vector<std::string> env = Environment(extraEnv);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!stderrPath.empty())
    posix_spawn_file_actions_addopen(&actions, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  const int failed = posix_spawn(&pid, args[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return failed ? -1 : pid;
}

// The child's exit code, -100 - signal when a signal ended it, -1000 when it ran past the deadline
// (it is then killed). whileWaiting, when given, runs between the looks at the child.
inline int WaitFor(pid_t pid, double seconds, const std::function<void()>& whileWaiting = {}) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  while (std::chrono::steady_clock::now() < deadline) {
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid)
      return WIFEXITED(status) ? WEXITSTATUS(status) : -100 - WTERMSIG(status);
    if (whileWaiting) whileWaiting();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return -1000;
}

// Runs fn in a forked copy of this process and gives back the text it returns: "" when all went
// well, else what went wrong. A child that has not ended after `seconds` is killed, and one that
// ends without an answer (killed by a signal, say) is reported too.
inline std::string RunWithin(double seconds, const std::function<std::string()>& fn) {
  int channel[2];
  if (pipe2(channel, O_CLOEXEC) != 0) return "no pipe for the child";
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) {
    close(channel[0]);
    close(channel[1]);
    return "no child process";
  }
  if (pid == 0) {
    close(channel[0]);
    const std::string answer = "=" + fn();
    for (std::size_t at = 0; at < answer.size();) {
      const ssize_t put = write(channel[1], answer.data() + at, answer.size() - at);
      if (put <= 0) break;
      at += static_cast<std::size_t>(put);
    }
    _exit(0);
  }
  close(channel[1]);
  std::string answer;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  bool ended = false;
  while (!ended) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{channel[0], POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[512];
    const ssize_t got = read(channel[0], buffer, sizeof buffer);
    if (got > 0) answer.append(buffer, static_cast<std::size_t>(got));
    ended = got == 0 || (got < 0 && errno != EINTR);
  }
  close(channel[0]);
  const int status = ended ? WaitFor(pid, seconds) : WaitFor(pid, 0);
  if (!ended) return "did not end within " + std::to_string(static_cast<int>(seconds)) + " s";
  if (status != 0) return "ended with status " + std::to_string(status);
  if (answer.empty()) return "ended without an answer";
  return answer.substr(1);
}

}  // namespace child
