#include "support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <vector>

namespace {

void read_available(int fd, std::string& into, bool& open) {
  char buffer[4096];
  const ssize_t n = ::read(fd, buffer, sizeof buffer);
  if (n <= 0) {
    open = false;
    ::close(fd);
    return;
  }
  into.append(buffer, static_cast<std::size_t>(n));
}

}  // namespace

ProgramRun run_program_args(const std::string& program, const std::string& folder,
                            const std::vector<std::string>& args, const std::string& input) {
  std::vector<char*> argv;
  std::string name = program;
  argv.push_back(name.data());
  std::vector<std::string> copies(args);
  for (std::string& arg : copies) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  int in_pipe[2];
  int out_pipe[2];
  int err_pipe[2];
  ProgramRun run;
  if (::pipe(in_pipe) != 0 || ::pipe(out_pipe) != 0 || ::pipe(err_pipe) != 0) {
    return run;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      ::close(fd);
    }
    if (::chdir(folder.c_str()) != 0) {
      ::_exit(127);
    }
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  // The typed lines are small; the program reads them before it writes much.
  std::size_t written = 0;
  (void)::signal(SIGPIPE, SIG_IGN);
  while (written < input.size()) {
    const ssize_t n = ::write(in_pipe[1], input.data() + written, input.size() - written);
    if (n <= 0) {
      break;
    }
    written += static_cast<std::size_t>(n);
  }
  ::close(in_pipe[1]);
  bool out_open = true;
  bool err_open = true;
  while (out_open || err_open) {
    pollfd fds[2] = {{out_open ? out_pipe[0] : -1, POLLIN, 0},
                     {err_open ? err_pipe[0] : -1, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      break;
    }
    if (out_open && (fds[0].revents & (POLLIN | POLLHUP)) != 0) {
      read_available(out_pipe[0], run.out, out_open);
    }
    if (err_open && (fds[1].revents & (POLLIN | POLLHUP)) != 0) {
      read_available(err_pipe[0], run.err, err_open);
    }
  }
  int wstatus = 0;
  ::waitpid(pid, &wstatus, 0);
  run.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
  return run;
}

ProgramRun run_program(const std::string& program, const std::string& folder,
                       const std::string& input) {
  // Arguments are given on purpose: the translator must ignore them.
  return run_program_args(program, folder, {"--ignored", "argument"}, input);
}
