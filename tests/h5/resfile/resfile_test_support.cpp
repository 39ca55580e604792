// Helpers of the result-file interface tests: console capture helpers and
// h5dump's view of a file, parsed into extents, numbers, texts and names.
#include "resfile_test_support.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <regex>
#include <sstream>

extern char** environ;

namespace vardolin::test {

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) out.push_back(line);
  return out;
}

int count_lines_with(const std::string& text, const std::string& part) {
  int n = 0;
  for (const std::string& line : lines_of(text)) {
    if (line.find(part) != std::string::npos) ++n;
  }
  return n;
}

std::string h5dump(const std::vector<std::string>& args, const std::string& path) {
  std::vector<std::string> words{"h5dump"};
  words.insert(words.end(), args.begin(), args.end());
  words.push_back(path);
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, "h5dump", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipe_fds[1]);
  std::string out;
  if (rc == 0) {
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipe_fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<std::size_t>(n));
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
  }
  close(pipe_fds[0]);
  return out;
}

namespace {

std::string slash_path(const std::string& object) { return object.starts_with('/') ? object : "/" + object; }

// The lines of the first "DATA {" block (without its braces).
std::vector<std::string> first_data_block(const std::string& dump) {
  std::vector<std::string> out;
  bool inside = false;
  std::size_t indent = 0;
  for (const std::string& line : lines_of(dump)) {
    const std::size_t first = line.find_first_not_of(' ');
    if (!inside) {
      if (first != std::string::npos && line.compare(first, 6, "DATA {") == 0) {
        inside = true;
        indent = first;
      }
      continue;
    }
    if (first == indent && line.compare(first, 1, "}") == 0) break;
    out.push_back(line);
  }
  return out;
}

}  // namespace

std::vector<long long> dump_extents(const std::string& path, const std::string& dataset) {
  const std::string dump = h5dump({"-H", "-d", slash_path(dataset)}, path);
  static const std::regex space(R"re(DATASPACE\s+SIMPLE \{ \( ([^)]*) \))re");
  std::smatch m;
  std::vector<long long> out;
  if (!std::regex_search(dump, m, space)) return out;
  std::istringstream in(m[1].str());
  std::string item;
  while (std::getline(in, item, ',')) out.push_back(std::stoll(item));
  return out;
}

std::vector<double> dump_values(const std::string& path, const std::string& dataset) {
  const std::string dump = h5dump({"-d", slash_path(dataset)}, path);
  static const std::regex index(R"re(\(\d+(,\d+)*\):)re");
  std::vector<double> out;
  for (std::string line : first_data_block(dump)) {
    line = std::regex_replace(line, index, " ");
    for (char& c : line) {
      if (c == ',' || c == '{' || c == '}' || c == '[' || c == ']') c = ' ';
    }
    std::istringstream in(line);
    std::string word;
    while (in >> word) out.push_back(std::strtod(word.c_str(), nullptr));
  }
  return out;
}

std::vector<std::string> dump_attribute_texts(const std::string& path, const std::string& object,
                                              const std::string& attribute) {
  std::string target = slash_path(object);
  if (!target.ends_with('/')) target += "/";
  const std::string dump = h5dump({"-a", target + attribute}, path);
  static const std::regex quoted("\"(.*)\"");
  std::vector<std::string> out;
  for (const std::string& line : first_data_block(dump)) {
    std::smatch m;
    if (std::regex_search(line, m, quoted)) out.push_back(m[1].str());
  }
  return out;
}

std::vector<std::string> dump_attribute_names(const std::string& path, const std::string& object) {
  std::string dump = h5dump({"-H", "-d", slash_path(object)}, path);
  if (dump.find("DATASET") == std::string::npos) dump = h5dump({"-H", "-g", slash_path(object)}, path);
  static const std::regex attribute(R"re(^   ATTRIBUTE "(.*)" \{$)re");
  std::vector<std::string> out;
  for (const std::string& line : lines_of(dump)) {
    std::smatch m;
    if (std::regex_match(line, m, attribute)) out.push_back(m[1].str());
  }
  return out;
}

std::vector<DumpMember> dump_members(const std::string& path, const std::string& dataset) {
  const std::string dump = h5dump({"-H", "-d", slash_path(dataset)}, path);
  static const std::regex string_member(R"re(^\s*\} "(.*)";$)re");
  static const std::regex number_member(R"re(^\s*(H5T_\S+) "(.*)";$)re");
  std::vector<DumpMember> out;
  for (const std::string& line : lines_of(dump)) {
    std::smatch m;
    if (std::regex_match(line, m, string_member)) {
      out.push_back({m[1].str(), "H5T_STRING"});
    } else if (std::regex_match(line, m, number_member)) {
      out.push_back({m[2].str(), m[1].str()});
    }
  }
  return out;
}

}  // namespace vardolin::test
