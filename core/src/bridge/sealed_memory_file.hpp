// Bytes handed from one process to another as a sealed memory file: the sender fills it and seals
// it against any change, the receiver copies it out only once the seals prove that what it reads
// is all the sender wrote. No mapping is kept, so a file that changes cannot fault the reader.
#pragma once

#include <cstdint>
#include <span>

#include "veloran/command.hpp"
#include "veloran/result.hpp"

namespace veloran {

inline constexpr const char* kUnsealedArgumentText = "The shared argument is not sealed.";

// A memory file holding `bytes`, sealed against writes, growth and shrinking; its descriptor
// belongs to the caller. The system's error text when one cannot be made.
Result<int> sealed_memory_file(std::span<const std::uint8_t> bytes);

// The whole content of a memory file sealed as sealed_memory_file leaves it. The descriptor stays
// the caller's.
Result<Bytes> read_sealed_memory_file(int fd);

}  // namespace veloran
