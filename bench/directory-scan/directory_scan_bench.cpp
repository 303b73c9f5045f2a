// Directory-scan benchmark: the explorer tree (collect_directory and its JSON record, what
// select_audio_directory answers after the dialog) and the recording lookup with 10,000 cell
// texts, each timed against `find DIR -iname '*.wav'` on the same tree in the same run.
// The tree (100,000 empty files in 1,000 folders, half of them .wav) is made once.
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "files/directory_tree.hpp"
#include "lookup/wav_lookup.hpp"

// environ is passed to posix_spawnp so find runs with this process's environment, including the
// PATH it is looked up in.
extern char** environ;

namespace {

// Each of the 10 top folders holds 99 night folders, and every one of the 1,000 folders, top ones
// included, gets 100 files.
constexpr int kTopFolders = 10;
constexpr int kSubFoldersPerTop = 99;  // 10 + 10 x 99 = 1,000 folders
constexpr int kFilesPerFolder = 100;   // 100,000 files, every other one a .wav

// Zero padding keeps every stem the same length: folder 12, file 7 gives REC_0012_007, and
// cell_texts rebuilds these stems from indices so that they name real files.
std::string recording_stem(int folder, int file) {
  char stem[64];
  std::snprintf(stem, sizeof stem, "REC_%04d_%03d", folder, file);
  return stem;
}

// Even-numbered files end in .wav and odd ones in .txt, 50 of each per folder; an existing folder
// is reused, and O_CREAT without O_TRUNC leaves existing files as they are.
bool make_files(const std::string& folder_path, int folder) {
  if (::mkdir(folder_path.c_str(), 0755) != 0 && errno != EEXIST) return false;
  for (int file = 0; file < kFilesPerFolder; ++file) {
    const std::string path =
        folder_path + "/" + recording_stem(folder, file) + (file % 2 == 0 ? ".wav" : ".txt");
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    ::close(fd);
  }
  return true;
}

bool make_tree(const std::string& root) {
  // The .complete marker is written only after every folder is filled, so an interrupted build is
  // redone on the next run while a finished tree is reused at once.
  const std::string complete = root + "/.complete";
  if (::access(complete.c_str(), F_OK) == 0) return true;
  if (::mkdir(root.c_str(), 0755) != 0 && errno != EEXIST) return false;
  // Folders are numbered in creation order: site_0 is 0, its night_0 to night_98 are 1 to 99,
  // site_1 is 100, up to 999.
  int folder = 0;
  for (int top = 0; top < kTopFolders; ++top) {
    const std::string top_path = root + "/site_" + std::to_string(top);
    if (!make_files(top_path, folder++)) return false;
    for (int sub = 0; sub < kSubFoldersPerTop; ++sub) {
      if (!make_files(top_path + "/night_" + std::to_string(sub), folder++)) return false;
    }
  }
  const int fd = ::open(complete.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  ::close(fd);
  return true;
}

// 9,000 names of files spread over the whole tree, in mixed letter case and with other
// extensions, and 1,000 names of no file, so the walk must visit every folder.
std::vector<std::string> cell_texts() {
  std::vector<std::string> texts;
  constexpr int kWavPerFolder = kFilesPerFolder / 2;
  constexpr int kWavFiles = kTopFolders * (1 + kSubFoldersPerTop) * kWavPerFolder;
  for (int i = 0; i < 9000; ++i) {
    // Spreads the 9,000 picks evenly over the 50,000 .wav files, then doubles the index within the
    // folder to land on an even, .wav-named file: i = 1 gives wav 5, folder 0, file 10; i = 4500
    // gives wav 25,000, folder 500, file 0.
    const int wav = static_cast<int>(static_cast<long>(i) * kWavFiles / 9000);
    const int folder = wav / kWavPerFolder;
    const int file = 2 * (wav % kWavPerFolder);
    std::string stem = recording_stem(folder, file);
    // Every third name is lower-cased and every odd one ends in .mp3, so i = 4500 gives
    // rec_0500_000.wav and i = 1 gives REC_0000_010.mp3.
    if (i % 3 == 0) std::transform(stem.begin(), stem.end(), stem.begin(), ::tolower);
    texts.push_back(stem + (i % 2 == 0 ? ".wav" : ".mp3"));
  }
  for (int i = 0; i < 1000; ++i) texts.push_back("ABSENT_" + std::to_string(i) + ".wav");
  return texts;
}

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void run_find(const std::string& root) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // find's listing goes to /dev/null, so the timing holds the walk and not the cost of printing
  // it.
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string program = "find";
  std::string folder = root;
  std::string option = "-iname";
  std::string pattern = "*.wav";
  char* argv[] = {program.data(), folder.data(), option.data(), pattern.data(), nullptr};
  pid_t child = 0;
  // Failing to start find, or any exit other than 0, aborts, so no timed round ever holds a failed
  // find.
  if (::posix_spawnp(&child, "find", &actions, nullptr, argv, environ) != 0) std::abort();
  posix_spawn_file_actions_destroy(&actions);
  int status = 0;
  if (::waitpid(child, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::abort();
  }
}

// Takes the vector by value so the caller's order is kept; an even count averages the two middle
// values, so 1, 2, 3 and 9 give 2.5.
double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: directory_scan_bench TREE [repetitions]\n");
    return 2;
  }
  const std::string root = argv[1];
  // Nine rounds by default; a count that atoi reads as zero or less becomes one.
  const int repetitions = argc > 2 ? std::max(1, std::atoi(argv[2])) : 9;
  if (!make_tree(root)) {
    std::perror("making the tree");
    return 1;
  }
  const std::vector<std::string> texts = cell_texts();

  // Warm the cache and check the answers once.
  std::size_t wav_files = 0;
  // Held in a std::function so the lambda can call itself; it counts every node that is not a
  // directory, at any depth.
  std::function<void(const veloran::AudioNode&)> count = [&](const veloran::AudioNode& node) {
    if (!node.is_directory) ++wav_files;
    for (const veloran::AudioNode& child : node.children) count(child);
  };
  // This untimed pass, the lookup and one find fill the file system caches, so each timed round
  // starts warm.
  count(veloran::collect_directory(root));
  const auto matches = veloran::scan_wav_matches_in_directory(root, texts);
  if (!matches) {
    std::fprintf(stderr, "lookup failed: %s\n", matches.error().c_str());
    return 1;
  }
  run_find(root);
  std::printf("tree: %zu .wav files in the explorer tree; lookup: %zu of %zu cell texts matched\n",
              wav_files, matches->size(), texts.size());

  std::vector<double> find_times, tree_times, tree_json_times, lookup_times;
  // Each round times all four steps in turn, so a change in machine load falls on all of them
  // alike.
  for (int round = 0; round < repetitions; ++round) {
    find_times.push_back(seconds([&] { run_find(root); }));
    // The tree is built and destroyed inside the timed call, so freeing it is counted too.
    tree_times.push_back(seconds([&] { (void)veloran::collect_directory(root); }));
    tree_json_times.push_back(
        seconds([&] { (void)veloran::to_json(veloran::collect_directory(root)); }));
    lookup_times.push_back(
        seconds([&] { (void)veloran::scan_wav_matches_in_directory(root, texts); }));
  }
  // Each ratio below divides a median by find's median from the same run, so a value under 1 means
  // faster than find.
  const double find_s = median(find_times);
  const double tree_s = median(tree_times);
  const double tree_json_s = median(tree_json_times);
  const double lookup_s = median(lookup_times);
  std::printf("medians of %d warm runs\n", repetitions);
  std::printf("  find -iname '*.wav'              %8.1f ms\n", find_s * 1e3);
  std::printf("  collect_directory                %8.1f ms  ratio %.2f\n", tree_s * 1e3,
              tree_s / find_s);
  std::printf("  collect_directory + JSON record  %8.1f ms  ratio %.2f  (goal <= 1.5)\n",
              tree_json_s * 1e3, tree_json_s / find_s);
  std::printf("  scan_wav_matches (10,000 names)  %8.1f ms  ratio %.2f  (goal <= 2)\n",
              lookup_s * 1e3, lookup_s / find_s);
  return 0;
}
