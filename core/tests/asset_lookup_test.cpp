// Asset lookup: the ".html" then "index.html" fallback, and Brotli round trips.
#include "assets/asset_lookup.hpp"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "assets/brotli_asset.hpp"

namespace veloran {
namespace {

// Each row asserts which file resolve_asset_path serves for one request, given only the four files
// in the set. It tries an exact match, then the request with ".html" appended, and otherwise
// "index.html". An empty request and a doubled leading slash are accepted too.
TEST(AssetLookup, FallsBackToHtmlThenIndex) {
  // std::less<> makes the set transparent, so count can take the string_view the lookup passes
  // without building a std::string.
  const std::set<std::string, std::less<>> files{"index.html", "assets/main-1a2b.js",
                                                 "docs/en/index.html", "about.html"};
  const auto exists = [&](std::string_view path) { return files.count(path) > 0; };
  struct Row {
    const char* request;
    const char* served;
  };
  // "/settings/panel" and "/assets/missing.js" match neither a file nor a name with ".html", so
  // both get the page itself; "/docs/en/index" is found only by appending ".html".
  const Row rows[] = {
      {"/", "index.html"},
      {"", "index.html"},
      {"/index.html", "index.html"},
      {"/assets/main-1a2b.js", "assets/main-1a2b.js"},
      {"/about", "about.html"},  // ".html" appended
      {"/docs/en/index", "docs/en/index.html"},
      {"/settings/panel", "index.html"},  // not an asset: the page itself
      {"/assets/missing.js", "index.html"},
      {"//assets/main-1a2b.js", "assets/main-1a2b.js"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(resolve_asset_path(row.request, exists), row.served) << row.request;
}

TEST(AssetLookup, MediaTypesByExtension) {
  EXPECT_EQ(asset_media_type("index.html"), "text/html; charset=utf-8");
  EXPECT_EQ(asset_media_type("assets/spectrogram-worker.js"), "text/javascript; charset=utf-8");
  EXPECT_EQ(asset_media_type("fonts/OpenDyslexic-Bold.woff2"), "font/woff2");
  EXPECT_EQ(asset_media_type("fonts/OpenDyslexic-Bold.woff"), "font/woff");
  // A name with no extension falls back to the generic binary type.
  EXPECT_EQ(asset_media_type("LICENSE"), "application/octet-stream");
}

TEST(BrotliAsset, RoundTripAndRejectsCorruptData) {
  std::string text(10000, 'a');
  // Every seventh byte is varied, so the text compresses well without being one run: i = 7 gives
  // 'h' and i = 14 gives 'o'.
  for (std::size_t i = 0; i < text.size(); i += 7) text[i] = static_cast<char>('a' + i % 26);
  std::vector<std::uint8_t> compressed(BrotliEncoderMaxCompressedSize(text.size()));
  // size goes in as the buffer's capacity and comes back as the compressed length.
  std::size_t size = compressed.size();
  ASSERT_TRUE(BrotliEncoderCompress(9, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                                    reinterpret_cast<const std::uint8_t*>(text.data()), &size,
                                    compressed.data()));
  const auto decoded = decompress_brotli(compressed.data(), size, text.size());
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(std::string(decoded->begin(), decoded->end()), text);

  // A limit one byte short of the real decoded length makes decompression fail rather than
  // truncate.
  EXPECT_FALSE(decompress_brotli(compressed.data(), size, text.size() - 1).has_value());
  compressed[size / 2] ^= 0xFF;
  EXPECT_FALSE(decompress_brotli(compressed.data(), size, text.size()).has_value());
}

}  // namespace
}  // namespace veloran
