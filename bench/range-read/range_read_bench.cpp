// Times one range read of up to 2,000,000 frames per file: our reader in process and through
// veloran-cmd, against libsndfile's sf_readf_float and a bare pread of the same bytes measured
// in the same run. It prints figures and ratios only; it asserts nothing.
//
// Usage: range_read_bench <veloran-cmd> <repetitions> <file.wav>...
#include <fcntl.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "wav/wav_reader.hpp"

// Passed to posix_spawn so veloran-cmd gets this process's environment.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// Exits with status 1 at once, so a failed read ends the whole benchmark instead of entering a
// median.
[[noreturn]] void die(const std::string& why) {
  std::fprintf(stderr, "range_read_bench: %s\n", why.c_str());
  std::exit(1);
}

// Median wall time of `repetitions` runs, in milliseconds, after one unmeasured warm-up run.
double median_ms(int repetitions, const std::function<void()>& run) {
  run();
  std::vector<double> times;
  for (int i = 0; i < repetitions; ++i) {
    const auto start = Clock::now();
    run();
    times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  // For an even count this takes the upper middle value: runs of 1, 2, 3 and 9 ms give 3.
  return times[times.size() / 2];
}

// posix_spawn takes cmd as a path without searching PATH; the response on stdout goes to
// /dev/null, and any exit other than 0 ends the benchmark.
void run_command_line(const std::string& cmd, const std::string& arguments) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const char* argv[] = {cmd.c_str(), "read_wav_sample_range_f32", arguments.c_str(), nullptr};
  pid_t pid = 0;
  if (posix_spawn(&pid, cmd.c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ) !=
      0) {
    die("cannot start " + cmd);
  }
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) die("veloran-cmd failed");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) die("usage: range_read_bench <veloran-cmd> <repetitions> <file.wav>...");
  const std::string cmd = argv[1];
  const int repetitions = std::max(1, std::atoi(argv[2]));

  std::printf("%-16s %7s %9s %9s %9s %9s %9s %8s %8s\n", "file", "frames", "ours ms", "cmd ms",
              "sndfile", "pread ms", "MB read", "ours/sf", "ours/pr");
  for (int i = 3; i < argc; ++i) {
    const std::string path = argv[i];
    const veloran::Result<veloran::WavFileMetadata> metadata = veloran::read_wav_metadata(path);
    if (!metadata) die(path + ": " + metadata.error());
    // A file longer than kMaxRangeFrames is read only up to that limit; bytes is the size of those
    // frames in the data chunk, so 2,000,000 frames with block_align 4 give 8,000,000 bytes, shown
    // as 8.0 MB read.
    const std::uint64_t frames = std::min(metadata->sample_count, veloran::kMaxRangeFrames);
    const std::size_t channels = metadata->channels;
    const std::size_t bytes = frames * metadata->block_align;

    // Warms the page cache with the whole file.
    if (!veloran::read_audio_file(path)) die(path + ": cannot read");

    // Every timed run adds a value it read to checksum, and the test after the table uses it, so
    // each read has an effect that can be seen.
    std::size_t checksum = 0;
    const double ours = median_ms(repetitions, [&] {
      const veloran::Result<veloran::Bytes> response =
          veloran::read_wav_sample_range_f32(path, 0, frames);
      if (!response) die(response.error());
      checksum += response->back();
    });

    // The same range as the in-process read, frame 0 for frames frames, as the JSON text the
    // command takes.
    const std::string arguments = R"({"path":")" + path + R"(","startSample":0,"sampleCount":)" +
                                  std::to_string(frames) + "}";
    const double command_line =
        median_ms(std::max(3, repetitions / 2), [&] { run_command_line(cmd, arguments); });

    // The anchors get their buffers once, already touched; ours allocates a response per call.
    std::vector<float> floats(frames * channels);
    const double sndfile = median_ms(repetitions, [&] {
      SF_INFO info{};
      // The file is opened and closed inside each run, as our read is handed only a path on each
      // call.
      SNDFILE* file = sf_open(path.c_str(), SFM_READ, &info);
      if (file == nullptr) die(path + ": " + sf_strerror(nullptr));
      if (sf_readf_float(file, floats.data(), static_cast<sf_count_t>(frames)) !=
          static_cast<sf_count_t>(frames)) {
        die(path + ": short libsndfile read");
      }
      sf_close(file);
      checksum += static_cast<std::size_t>(floats.back());
    });

    std::vector<std::uint8_t> raw(bytes);
    const double bare = median_ms(repetitions, [&] {
      const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
      // Reads exactly the bytes of those frames from the start of the data chunk, with no
      // decoding; a failed open or a short read ends the benchmark.
      if (fd < 0 || pread(fd, raw.data(), bytes, static_cast<off_t>(metadata->data_offset)) !=
                        static_cast<ssize_t>(bytes)) {
        die(path + ": short pread");
      }
      close(fd);
      checksum += raw.back();
    });

    // The text after the last slash; with no slash find_last_of gives npos, and npos + 1 wraps to
    // 0, so the whole path is kept.
    const std::string name = path.substr(path.find_last_of('/') + 1);
    std::printf("%-16s %7llu %9.3f %9.3f %9.3f %9.3f %9.1f %8.2f %8.2f\n", name.c_str(),
                static_cast<unsigned long long>(frames), ours, command_line, sndfile, bare,
                static_cast<double>(bytes) / 1e6, ours / sndfile, ours / bare);
    if (checksum == 1) std::printf(" ");  // keeps the reads observable
  }
  std::printf(
      "goals: ours/sf <= 0.8, ours/pr <= 3 (medians of %d runs; cmd is the whole process)\n",
      repetitions);
  return 0;
}
