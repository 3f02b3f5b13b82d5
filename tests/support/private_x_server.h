#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>

// An X server of the test's own, which the test can take away.
class PrivateXServer {
 public:
  // A screen of that many pixels, room for the largest window a test asks for unless told.
  explicit PrivateXServer(const std::string& screen = "1600x1200");
  ~PrivateXServer() { stop(); }
  PrivateXServer(const PrivateXServer&) = delete;
  PrivateXServer& operator=(const PrivateXServer&) = delete;

  // Empty when the server did not start.
  const std::string& display() const { return display_; }
  void stop();

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A test whose windows open in an X server of its own, so that tests run side
// by side, each with its own keyboard focus; the test's process and the
// programs it starts find the server at DISPLAY.
class InPrivateXServer : public testing::Test {
 protected:
  void SetUp() override;

 private:
  PrivateXServer x_server_;
};
