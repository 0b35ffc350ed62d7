// Runs a program and writes down the peak resident size it reached, as
// wait4 reports it, measured from this small process of its own. A child
// forked straight from a test program starts with that program's pages and
// keeps their count through its exec, so its figure would be the test
// program's size (GDAL and all) and not the measured program's.
//
//   peak_memory_run REPORT PROGRAM [ARGUMENT...]
//
// PROGRAM runs with this process's standard streams, folder and limits.
// REPORT gets one line, "STATUS PEAK_KIB": the program's exit status, or
// -1 when a signal ended it (127 when it could not be started). The status
// of this process is 0 once REPORT is written, and 127 when it could not
// fork, wait or write REPORT.

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

int main(int argc, char** argv) {
  if (argc < 3) {
    (void)std::fputs("usage: peak_memory_run REPORT PROGRAM [ARGUMENT...]\n", stderr);
    return 2;
  }
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::execv(argv[2], argv + 2);
    ::_exit(127);
  }
  if (pid < 0) {
    std::perror("peak_memory_run: fork");
    return 127;
  }
  int wait_status = 0;
  rusage usage{};
  while (::wait4(pid, &wait_status, 0, &usage) < 0) {
    if (errno != EINTR) {
      std::perror("peak_memory_run: wait4");
      return 127;
    }
  }
  const int status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  std::FILE* report = std::fopen(argv[1], "w");
  if (report == nullptr) {
    std::perror(argv[1]);
    return 127;
  }
  const bool written = std::fprintf(report, "%d %ld\n", status, usage.ru_maxrss) > 0;
  return std::fclose(report) == 0 && written ? 0 : 127;
}
