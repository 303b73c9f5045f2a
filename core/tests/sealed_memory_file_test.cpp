// Sealed memory files: what the sender seals reads back whole, and files the receiver cannot
// trust (unsealed memory, a file that takes no seals) are refused before a byte is read.
#include "bridge/sealed_memory_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace veloran {
namespace {

Bytes bytes_of(const std::string& text) { return Bytes(text.begin(), text.end()); }

TEST(SealedMemoryFile, ReadsBackWhatWasSealed) {
  const std::string large(3 * 1024 * 1024 + 7, 'x');
  for (const std::string& text : {std::string(), std::string("a;b\r\n\xc3\xa9", 7), large}) {
    const Bytes sent = bytes_of(text);
    Result<int> fd = sealed_memory_file(sent);
    ASSERT_TRUE(fd.ok()) << fd.error();
    // The seals hold: the sender itself can no longer change or extend the bytes.
    EXPECT_EQ(write(*fd, "y", 1), -1);
    EXPECT_NE(ftruncate(*fd, static_cast<off_t>(sent.size()) + 1), 0);
    const Result<Bytes> received = read_sealed_memory_file(*fd);
    close(*fd);
    ASSERT_TRUE(received.ok()) << received.error();
    EXPECT_EQ(*received, sent) << text.size() << " bytes";
  }
}

TEST(SealedMemoryFile, RefusesFilesThatCanStillChange) {
  const int unsealed = memfd_create("unsealed", MFD_CLOEXEC | MFD_ALLOW_SEALING);
  ASSERT_GE(unsealed, 0);
  ASSERT_EQ(write(unsealed, "abc", 3), 3);
  // Sealed against growth and shrinking but still writable.
  ASSERT_EQ(fcntl(unsealed, F_ADD_SEALS, F_SEAL_GROW | F_SEAL_SHRINK), 0);
  FILE* plain = std::tmpfile();
  ASSERT_NE(plain, nullptr);
  for (const int fd : {unsealed, fileno(plain)}) {
    const Result<Bytes> received = read_sealed_memory_file(fd);
    ASSERT_FALSE(received.ok());
    EXPECT_EQ(received.error(), kUnsealedArgumentText);
  }
  close(unsealed);
  std::fclose(plain);
}

}  // namespace
}  // namespace veloran
