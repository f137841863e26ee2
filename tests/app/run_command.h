// Runs one of our executables and captures its exit status, stdout and stderr.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace testutil {

struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'') q += "'\\''";
    else q += c;
  }
  return q + "'";
}

inline CommandResult RunCommand(const std::string& command) {
  static int counter = 0;
  // Test cases run as parallel processes: the name must be unique to this process.
  std::string errFile = ::testing::TempDir() + "cmd_err_" + std::to_string(::getpid()) + "_" +
                        std::to_string(++counter) + ".txt";
  CommandResult r;
  FILE* p = ::popen((command + " 2>" + Quote(errFile)).c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf;
  size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.out.append(buf.data(), n);
  int status = ::pclose(p);
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  std::ifstream in(errFile);
  std::stringstream ss;
  ss << in.rdbuf();
  r.err = ss.str();
  std::remove(errFile.c_str());
  return r;
}

}  // namespace testutil
