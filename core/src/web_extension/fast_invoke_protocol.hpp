// The messages of the fast command path between the application and its web-process extension:
// a call is "veloran-invoke" with (token, command, JSON arguments); its answer is named after its
// kind. Names only: each side does its own checking.
#pragma once

namespace veloran::fast_invoke {

inline constexpr const char* kInvokeMessage = "veloran-invoke";
// Answers: a JSON text, the bytes in the one file descriptor sent along, or an error text.
inline constexpr const char* kJsonAnswer = "json";
inline constexpr const char* kBytesAnswer = "bytes";
inline constexpr const char* kErrorAnswer = "error";
// The extension's file, and the global it gives the internal origin's top-level pages.
inline constexpr const char* kExtensionFile = "veloran-web-extension.so";
inline constexpr const char* kFunctionName = "__veloranFastInvoke";

}  // namespace veloran::fast_invoke
