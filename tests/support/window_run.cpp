/*
 * Runs a command found on the PATH with its standard output sent to a scratch file, and returns
 * that file's text once the command has ended with status 0.
 */
#include "support/window_run.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "support/output_files.h"
#include "support/program_run.h"

extern char** environ;

std::optional<std::string> run_command(std::vector<std::string> arguments) {
  std::string output_path = scratch_path("command.out");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, output_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv = exec_pointers(arguments);
  pid_t child = 0;
  int error = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // posix_spawnp returns the error number itself; after a failure there is no child to wait for.
  if (error != 0) return std::nullopt;
  int status = 0;
  waitpid(child, &status, 0);
  // A child ended by a signal has no exit status and counts as failed too.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return file_contents(output_path);
}
