// The anchor of the page-read benchmark: the core's own 2,000,000-frame range read, timed inside
// this process (no bridge, no process start), as one JSON line of milliseconds per read for each
// file: the median over batches of back-to-back reads, each batch divided by its length.
// Usage: core_read <batches> <reads per batch> <file>...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "wav/wav_reader.hpp"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: core_read <batches> <reads per batch> <file>...\n", stderr);
    return 2;
  }
  const int batches = std::max(1, std::atoi(argv[1]));
  const int batch = std::max(1, std::atoi(argv[2]));
  std::string json = "{";
  for (int i = 3; i < argc; ++i) {
    std::vector<double> times;
    for (int run = 0; run < batches; ++run) {
      const auto started = std::chrono::steady_clock::now();
      for (int read = 0; read < batch; ++read) {
        const auto response = veloran::read_wav_sample_range_f32(argv[i], 0, 2'000'000);
        if (!response) {
          std::fprintf(stderr, "core_read: %s: %s\n", argv[i], response.error().c_str());
          return 1;
        }
      }
      const auto elapsed = std::chrono::steady_clock::now() - started;
      times.push_back(std::chrono::duration<double, std::milli>(elapsed).count() / batch);
    }
    std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
    json += (i > 3 ? "," : "") + std::string("\"") + argv[i] +
            "\":" + std::to_string(times[times.size() / 2]);
  }
  std::printf("%s}\n", json.c_str());
  return 0;
}
