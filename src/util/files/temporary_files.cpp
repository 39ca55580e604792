// The table of temporary files in being, readable inside a signal handler.
#include "util/files/temporary_files.hpp"

#include <unistd.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <string>

namespace vardolin {
namespace {

constexpr std::size_t kSlots = 64;
constexpr std::size_t kPathBytes = 4096;

// A slot is written while `used` is false and published by setting it; the
// handler reads only published slots.
struct Slot {
  std::atomic<bool> used{false};
  std::array<char, kPathBytes> path{};
};

std::array<Slot, kSlots> g_slots;

std::string absolute_path(std::string_view path) {
  std::error_code ec;
  const std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(path), ec);
  return ec ? std::string(path) : p.lexically_normal().string();
}

bool holds(const Slot& s, const std::string& p) {
  return s.used.load(std::memory_order_acquire) && std::strncmp(s.path.data(), p.c_str(), kPathBytes) == 0;
}

}  // namespace

void note_temporary_file(std::string_view path) {
  const std::string p = absolute_path(path);
  if (p.empty() || p.size() >= kPathBytes) return;
  for (const Slot& s : g_slots)
    if (holds(s, p)) return;
  for (Slot& s : g_slots) {
    if (s.used.load(std::memory_order_acquire)) continue;
    std::memcpy(s.path.data(), p.c_str(), p.size() + 1);
    s.used.store(true, std::memory_order_release);
    return;
  }
}

void forget_temporary_file(std::string_view path) {
  const std::string p = absolute_path(path);
  for (Slot& s : g_slots)
    if (holds(s, p)) s.used.store(false, std::memory_order_release);
}

void remove_temporary_files_now() noexcept {
  for (Slot& s : g_slots) {
    if (!s.used.load(std::memory_order_acquire)) continue;
    (void)::unlink(s.path.data());
    s.used.store(false, std::memory_order_release);
  }
}

}  // namespace vardolin
