/*
 * Layers three calls, each filling in defaults for the next, over one ProgramProcess that is
 * started, waited for and copied into a plain result. The result outlives the process object,
 * which is destroyed on return.
 */
#include "support/run_program.h"

ProgramRun run_program_with(const std::string& program, const std::string& folder,
                            const std::string& input, const ProcessOptions& options,
                            std::chrono::milliseconds time_limit) {
  // Taken before the start, so the fork and the writing of the input count against the limit too.
  const Deadline deadline = deadline_after(time_limit);
  ProgramProcess process(program, folder, input, options);
  ProgramRun run;
  run.started = process.started();
  if (!run.started) {
    return run;
  }
  // The wait comes first because it gathers the output and the status; read earlier, the fields
  // below would be incomplete.
  run.timed_out = !process.wait_for_end(deadline);
  run.out = process.out();
  run.err = process.err();
  run.status = process.exit_status();
  run.end_signal = process.end_signal();
  run.peak_resident_kib = process.peak_resident_kib();
  return run;
}

ProgramRun run_program_args(const std::string& program, const std::string& folder,
                            const std::vector<std::string>& args, const std::string& input,
                            std::chrono::milliseconds time_limit) {
  ProcessOptions options;
  options.args = args;
  return run_program_with(program, folder, input, options, time_limit);
}

ProgramRun run_program(const std::string& program, const std::string& folder,
                       const std::string& input) {
  return run_program_args(program, folder, {"--ignored", "argument"}, input);
}
