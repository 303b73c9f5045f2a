// The machine's physical memory as the command reports it, against the kernel's own MemTotal.
#include "machine/machine_commands.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>

#include "file_tree_fixture.hpp"

namespace veloran {
namespace {

std::int64_t mem_total_bytes() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  std::int64_t kib = 0;
  while (meminfo >> key >> kib) {
    if (key == "MemTotal:") return kib * 1024;
    meminfo.ignore(64, '\n');
  }
  return 0;
}

TEST(MachineCommands, PhysicalMemoryIsTheKernelsTotalInBytes) {
  Dispatcher dispatcher;
  register_machine_commands(dispatcher);
  const CommandResult outcome = test_support::dispatch_and_wait(
      dispatcher, CommandArgs("get_physical_memory", Json::object()));
  ASSERT_TRUE(outcome.is_json());
  const std::int64_t expected = mem_total_bytes();
  ASSERT_GT(expected, 0);
  // MemTotal is given in KiB, so the two agree to within one KiB.
  EXPECT_NEAR(static_cast<double>(outcome.json_value().at("bytes").get<std::int64_t>()),
              static_cast<double>(expected), 1024.0);
}

}  // namespace
}  // namespace veloran
