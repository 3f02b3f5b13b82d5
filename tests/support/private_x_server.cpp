#include "support/private_x_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "support/launch.h"

extern char** environ;

PrivateXServer::PrivateXServer(const std::string& screen) {
  int ready[2];
  if (pipe(ready) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The server writes its display's number to descriptor 3 once it takes clients.
  posix_spawn_file_actions_adddup2(&actions, ready[1], 3);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // -noreset: an X server resets when its last client leaves and refuses new
  // ones meanwhile, which a test starting its next window would run into.
  std::vector<std::string> arguments = {"Xvfb",        "-displayfd", "3",         "-screen", "0",
                                        screen + "x24", "-noreset",  "-nolisten", "tcp"};
  std::vector<char*> argv = exec_pointers(arguments);
  if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
  posix_spawn_file_actions_destroy(&actions);
  close(ready[1]);
  // Ends with the server, should it fail to start.
  std::string number;
  char digit;
  while (read(ready[0], &digit, 1) == 1 && digit != '\n') number += digit;
  close(ready[0]);
  if (!number.empty()) display_ = ":" + number;
}

void PrivateXServer::stop() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
  pid_ = -1;
}

void InPrivateXServer::SetUp() {
  ASSERT_FALSE(x_server_.display().empty()) << "Xvfb does not start; the window tests need it";
  setenv("DISPLAY", x_server_.display().c_str(), 1);
}
