// The release document: reading it, picking this system's entry, the publication date in
// RFC 3339, the answer record, and the build's update configuration.
#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "update/release_document.hpp"
#include "update/update_config.hpp"

namespace veloran {
namespace {

// Dumps the Json to text first so parsing goes through the same path as a downloaded document. A
// refused document is recorded as a test failure, and an empty ReleaseDocument is returned so the
// caller's own checks fail instead of reading a missing value.
ReleaseDocument parsed(const Json& document) {
  Result<ReleaseDocument> result = parse_release_document(document.dump());
  // The error text is only read when parsing failed; otherwise the streamed message is empty.
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.error());
  return result.ok() ? std::move(*result) : ReleaseDocument{};
}

Json entry(const std::string& url) { return Json{{"url", url}, {"signature", "c2lnbmF0dXJl"}}; }

TEST(ReleaseDocument, RefusesUnreadableDocuments) {
  // Each pair holds an input text and the reason that must follow the shared prefix "The release
  // document could not be read: ". A numeric "version" gets the same reason as a missing one, and
  // "platforms" must be a JSON object, so an array is refused.
  const std::pair<const char*, const char*> cases[] = {
      {"{\"version\": ", "it is not valid JSON."},
      {"[1, 2]", "it is not a JSON object."},
      {R"({"platforms": {}})", "\"version\" is missing or not a text."},
      {R"({"version": 140, "platforms": {}})", "\"version\" is missing or not a text."},
      {R"({"version": "1.4.0", "notes": ["a"], "platforms": {}})", "\"notes\" is not a text."},
      {R"({"version": "1.4.0", "pub_date": 2024, "platforms": {}})", "\"pub_date\" is not a text."},
      {R"({"version": "1.4.0"})", "\"platforms\" is missing or not an object."},
      {R"({"version": "1.4.0", "platforms": []})", "\"platforms\" is missing or not an object."},
  };
  for (const auto& [text, why] : cases) {
    const Result<ReleaseDocument> document = parse_release_document(text);
    // ASSERT stops at the first document that is wrongly accepted, so error() is never called on a
    // success.
    ASSERT_FALSE(document.ok()) << text;
    EXPECT_EQ(document.error(), std::string("The release document could not be read: ") + why);
  }
}

TEST(ReleaseDocument, NullOrAbsentNotesAndDateAreNone) {
  const ReleaseDocument document =
      parsed({{"version", "1.4.0"}, {"notes", nullptr}, {"platforms", Json::object()}});
  EXPECT_EQ(document.notes, std::nullopt);
  EXPECT_EQ(document.pub_date, std::nullopt);
}

// One row per selection rule; expected_error is only read when expected_url is nullptr.
struct PlatformCase {
  const char* why;
  Json platforms;
  const char* expected_url;  // nullptr when the entry is refused
  const char* expected_error;
};

// The rows pin the choice for "linux-x86_64": the exact key wins even when listed later; otherwise
// the first "linux-x86_64-<form>" key in document order is used. Sorted keys would put "appimage"
// before "rpm", so the third row needs document order kept. Keys that only share a prefix, such as
// "_v2" or "linux-x86", never count. Only the chosen entry is validated: it must be an object with
// "url" and "signature" texts, and the url must be https with a host. A broken entry for another
// system is ignored.
TEST(ReleaseDocument, PicksThisSystemsEntry) {
  const PlatformCase cases[] = {
      {"exact key",
       {{"linux-aarch64", entry("https://a/arm")}, {"linux-x86_64", entry("https://a/x64")}},
       "https://a/x64",
       nullptr},
      {"exact key wins over an installer form listed first",
       {{"linux-x86_64-deb", entry("https://a/deb")}, {"linux-x86_64", entry("https://a/x64")}},
       "https://a/x64",
       nullptr},
      {"first installer form in document order",
       {{"linux-x86_64-rpm", entry("https://a/rpm")},
        {"linux-x86_64-appimage", entry("https://a/appimage")}},
       "https://a/rpm",
       nullptr},
      {"similar names are other systems",
       {{"linux-x86_64_v2", entry("https://a/v2")},
        {"linux-x86", entry("https://a/x86")},
        {"darwin-x86_64", entry("https://a/mac")}},
       nullptr,
       "The release document has no download for linux-x86_64."},
      {"no entries", Json::object(), nullptr,
       "The release document has no download for linux-x86_64."},
      {"entry without url",
       {{"linux-x86_64", {{"signature", "c2ln"}}}},
       nullptr,
       "The release document could not be read: the entry \"linux-x86_64\" has no \"url\" text."},
      {"entry without signature",
       {{"linux-x86_64-deb", {{"url", "https://a/deb"}}}},
       nullptr,
       "The release document could not be read: the entry \"linux-x86_64-deb\" has no "
       "\"signature\" text."},
      {"entry that is not an object",
       {{"linux-x86_64", "https://a/x64"}},
       nullptr,
       "The release document could not be read: the entry \"linux-x86_64\" has no \"url\" text."},
      {"url that is not an address",
       {{"linux-x86_64", entry("not an address")}},
       nullptr,
       "The release document could not be read: the entry \"linux-x86_64\" has an invalid "
       "\"url\"."},
      {"script address",
       {{"linux-x86_64", entry("javascript:alert(1)")}},
       nullptr,
       "The release document could not be read: the entry \"linux-x86_64\" has an invalid "
       "\"url\"."},
      {"plain http download",
       {{"linux-x86_64", entry("http://a/x64")}},
       nullptr,
       "The release document could not be read: the entry \"linux-x86_64\" has an invalid "
       "\"url\"."},
      {"https without a host",
       {{"linux-x86_64", entry("https:///x64")}},
       nullptr,
       "The release document could not be read: the entry \"linux-x86_64\" has an invalid "
       "\"url\"."},
      {"a broken entry of another system does not matter",
       {{"windows-x86_64", 5}, {"linux-x86_64", entry("https://a/x64")}},
       "https://a/x64",
       nullptr},
  };
  for (const PlatformCase& row : cases) {
    // Each row's platforms are wrapped in a minimal valid document, so only the entry selection
    // can fail.
    const ReleaseDocument document = parsed({{"version", "1.4.0"}, {"platforms", row.platforms}});
    const Result<PlatformEntry> chosen = select_platform_entry(document, "linux-x86_64");
    if (row.expected_url != nullptr) {
      // chosen.error() is only streamed when the assertion fails, that is when an error exists.
      ASSERT_TRUE(chosen.ok()) << row.why << ": " << chosen.error();
      EXPECT_EQ(chosen->url, row.expected_url) << row.why;
      EXPECT_EQ(chosen->signature, "c2lnbmF0dXJl") << row.why;
    } else {
      ASSERT_FALSE(chosen.ok()) << row.why;
      EXPECT_EQ(chosen.error(), row.expected_error) << row.why;
    }
  }
}

TEST(ReleaseDocument, FormatsPublicationDatesAsRfc3339) {
  // Normalisation rules: lower-case "t" and "z" become upper case; a zero offset of either sign is
  // written "Z"; trailing zeros of the fraction go, and an all-zero fraction goes entirely. The
  // spaced form "date time offset" becomes the T form, with a ":00" offset-seconds part dropped,
  // e.g. "2024-05-01 14:30:00.5 +02:00:00" gives "2024-05-01T14:30:00.5+02:00".
  const std::pair<const char*, const char*> cases[] = {
      {"2024-05-01T12:30:00Z", "2024-05-01T12:30:00Z"},
      {"2024-05-01t12:30:00z", "2024-05-01T12:30:00Z"},
      {"2024-05-01T14:30:00+02:00", "2024-05-01T14:30:00+02:00"},
      {"2024-05-01T09:00:00-04:30", "2024-05-01T09:00:00-04:30"},
      {"2024-05-01T12:30:00+00:00", "2024-05-01T12:30:00Z"},
      {"2024-05-01T12:30:00-00:00", "2024-05-01T12:30:00Z"},
      {"2024-05-01T12:30:00.120Z", "2024-05-01T12:30:00.12Z"},  // trailing zeros dropped
      {"2024-05-01T12:30:00.000Z", "2024-05-01T12:30:00Z"},     // a zero fraction vanishes
      {"2024-05-01T12:30:00.123456789Z", "2024-05-01T12:30:00.123456789Z"},
      {"2024-05-01 14:30:00 +02:00", "2024-05-01T14:30:00+02:00"},
      {"2024-05-01 14:30:00.5 +02:00", "2024-05-01T14:30:00.5+02:00"},
      {"2024-05-01 14:30:00.5 +02:00:00", "2024-05-01T14:30:00.5+02:00"},
      {"2024-05-01 12:30:00 +00:00", "2024-05-01T12:30:00Z"},
      {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},  // leap year
      {"2000-02-29T23:59:59Z", "2000-02-29T23:59:59Z"},  // divisible by 400
  };
  for (const auto& [input, expected] : cases) {
    const Result<std::string> formatted = format_rfc3339(input);
    ASSERT_TRUE(formatted.ok()) << input << ": " << formatted.error();
    EXPECT_EQ(*formatted, expected) << input;
  }
}

TEST(ReleaseDocument, RefusesInvalidPublicationDates) {
  for (const char* input : {
           "",
           "2024-05-01",                     // no time
           "2024-05-01T12:30:00",            // no offset
           "2024-05-01T12:30Z",              // no seconds
           "2024-13-01T12:30:00Z",           // month
           "2024-00-01T12:30:00Z",           // month
           "2023-02-29T12:30:00Z",           // not a leap year
           "1900-02-29T12:30:00Z",           // divisible by 100 only
           "2024-04-31T12:30:00Z",           // day
           "2024-05-01T24:00:00Z",           // hour
           "2024-05-01T12:60:00Z",           // minute
           "2024-05-01T23:59:60Z",           // leap second
           "2024-05-01T12:30:00.Z",          // empty fraction
           "2024-05-01T12:30:00+2:00",       // offset digits
           "2024-05-01T12:30:00+24:00",      // offset hour
           "2024-05-01T12:30:00+02:00:00",   // offset seconds only in the spaced form
           "2024-05-01 14:30:00 +02:00:30",  // offset seconds that RFC 3339 cannot write
           "2024-05-01T12:30:00Z ",          // trailing text
           "2024-5-01T12:30:00Z",            // short month
           "May 1, 2024",
       }) {
    const Result<std::string> formatted = format_rfc3339(input);
    // *formatted is only streamed when the assertion fails, which is exactly when a value exists.
    ASSERT_FALSE(formatted.ok()) << input << " gave " << *formatted;
    EXPECT_EQ(formatted.error(),
              "The release date \"" + std::string(input) + "\" is not a valid RFC 3339 date.");
  }
}

// A complete document with notes and one linux-x86_64 entry; passing nullptr for pub_date makes
// parsed() give std::nullopt for the date.
Json document_with(const char* version, const Json& pub_date) {
  return {{"version", version},
          {"notes", "Faster spectrograms."},
          {"pub_date", pub_date},
          {"platforms", {{"linux-x86_64", entry("https://example.org/veloran-1.4.0.AppImage")}}}};
}

// update_answer gives a JSON object when the release is newer than the running version and a JSON
// null otherwise. Both outcomes are successes.
TEST(ReleaseDocument, AnswersTheRecordOnlyForANewerRelease) {
  const Result<Json> newer = update_answer(
      parsed(document_with("1.4.0", "2024-05-01 14:30:00.5 +02:00")), "1.3.0", "linux-x86_64");
  ASSERT_TRUE(newer.ok()) << newer.error();
  // Fields in the order the interface reads them: body, currentVersion, date, downloadUrl, version.
  EXPECT_EQ(newer->dump(),
            R"({"body":"Faster spectrograms.","currentVersion":"1.3.0",)"
            R"("date":"2024-05-01T14:30:00.5+02:00",)"
            R"("downloadUrl":"https://example.org/veloran-1.4.0.AppImage","version":"1.4.0"})");

  // Compared with "1.3.0": build metadata is ignored, so "1.3.0+rebuild" is equal and not newer.
  // "1.3.0-rc.2" is a pre-release of 1.3.0 and so older, while "1.3.1-beta.1" is newer.
  const std::pair<const char*, bool> versions[] = {
      {"1.3.0", false},       {"1.3.0+rebuild", false}, {"1.2.9", false}, {"1.3.0-rc.2", false},
      {"1.3.1-beta.1", true}, {"1.3.1", true},          {"2.0.0", true},
  };
  for (const auto& [version, is_newer] : versions) {
    const Result<Json> answer = update_answer(
        parsed(document_with(version, "2024-05-01T12:00:00Z")), "1.3.0", "linux-x86_64");
    ASSERT_TRUE(answer.ok()) << version << ": " << answer.error();
    // Both checks together rule out any JSON type other than an object or null.
    EXPECT_EQ(answer->is_object(), is_newer) << version;
    EXPECT_EQ(answer->is_null(), !is_newer) << version;
    if (is_newer) {
      EXPECT_EQ((*answer)["version"], version);
    }
  }
}

TEST(ReleaseDocument, AnswerEdgeCases) {
  {
    // The notes are removed and the date is null, yet the answer still has "body" and "date", each
    // as a JSON null.
    Json document = document_with("1.4.0", nullptr);
    document.erase("notes");
    const Result<Json> answer = update_answer(parsed(document), "1.3.0", "linux-x86_64");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE((*answer)["body"].is_null());
    EXPECT_TRUE((*answer)["date"].is_null());
  }
  {
    // An invalid date fails the check for a newer release...
    const Result<Json> answer =
        update_answer(parsed(document_with("1.4.0", "yesterday")), "1.3.0", "linux-x86_64");
    // Here the date is formatted only after the version is found newer, so a bad date fails the
    // whole answer.
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "The release date \"yesterday\" is not a valid RFC 3339 date.");
  }
  {
    // ...but is never looked at when nothing newer exists.
    const Result<Json> answer =
        update_answer(parsed(document_with("1.3.0", "yesterday")), "1.3.0", "linux-x86_64");
    ASSERT_TRUE(answer.ok()) << answer.error();
    EXPECT_TRUE(answer->is_null());
  }
  {
    // A missing entry is an error even when the release is not newer.
    const Result<Json> answer =
        update_answer(parsed(document_with("1.3.0", nullptr)), "1.3.0", "linux-aarch64");
    // The platform entry is chosen before the versions are compared: "1.3.0" is not newer, yet the
    // missing linux-aarch64 entry is still an error.
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(), "The release document has no download for linux-aarch64.");
  }
  {
    // parsed() expects success, so "1.4" passes document parsing. The semantic-version check
    // happens in update_answer, whose error uses the same "could not be read" prefix.
    const Result<Json> answer =
        update_answer(parsed(document_with("1.4", nullptr)), "1.3.0", "linux-x86_64");
    ASSERT_FALSE(answer.ok());
    EXPECT_EQ(answer.error(),
              "The release document could not be read: \"version\" is invalid: \"1.4\" is not a "
              "semantic version.");
  }
}

TEST(UpdateConfig, OnlyHttpsAddressesWithAHostAreAccepted) {
  // The scheme is matched regardless of case, and an IP host with a port passes. A scheme other
  // than https gives "does not use HTTPS"; a missing host, a missing scheme or an empty text gives
  // "is not valid".
  const std::pair<const char*, const char*> cases[] = {
      {"https://veloran.example.org/products/veloran/update.json", nullptr},
      {"HTTPS://127.0.0.1:8443/update.json", nullptr},
      {"http://veloran.example.org/update.json",
       "The update address \"http://veloran.example.org/update.json\" does not use HTTPS."},
      {"ftp://example.org/u.json",
       "The update address \"ftp://example.org/u.json\" does not use "
       "HTTPS."},
      {"https:///update.json", "The update address \"https:///update.json\" is not valid."},
      {"update.json", "The update address \"update.json\" is not valid."},
      {"", "The update address \"\" is not valid."},
  };
  for (const auto& [address, error] : cases) {
    const Result<std::string> checked = checked_update_endpoint(address);
    if (error == nullptr) {
      // checked.error() is only streamed on failure, when an error exists.
      EXPECT_TRUE(checked.ok()) << address << ": " << checked.error();
    } else {
      ASSERT_FALSE(checked.ok()) << address;
      EXPECT_EQ(checked.error(), error);
    }
  }
}

TEST(UpdateConfig, BuildEndpointIsHttpsOnTheReleaseDocumentPath) {
  // The variable is unset for one call so that update_endpoint() gives the build's own address,
  // not an override from the test environment.
  const gchar* saved = g_getenv("VELORAN_UPDATE_ENDPOINT");
  // The value is copied because GLib may reuse the g_getenv string after g_unsetenv or g_setenv.
  const std::string previous = saved != nullptr ? saved : "";
  g_unsetenv("VELORAN_UPDATE_ENDPOINT");
  const std::string endpoint = update_endpoint();
  // The variable is restored right after the call, and only if it was set before, so the
  // environment ends as it began.
  if (saved != nullptr) g_setenv("VELORAN_UPDATE_ENDPOINT", previous.c_str(), TRUE);

  // The build address must pass the same check as any configured address.
  EXPECT_TRUE(checked_update_endpoint(endpoint).ok()) << endpoint;
  EXPECT_TRUE(endpoint.ends_with("/products/veloran/update.json")) << endpoint;
}

TEST(UpdateConfig, PublicKeyIsAMinisignKeyText) {
  // 152 base64 characters decode to at most 114 bytes of key text.
  ASSERT_EQ(kUpdatePublicKey.size(), 152U);
  gsize text_size = 0;
  // The outer base64 decodes to two lines: a comment ending in the key id, then a base64 key line
  // that ends in a newline.
  guchar* text_bytes = g_base64_decode(std::string(kUpdatePublicKey).c_str(), &text_size);
  const std::string text(reinterpret_cast<const char*>(text_bytes), text_size);
  g_free(text_bytes);

  const std::string comment = "untrusted comment: minisign public key ";
  ASSERT_TRUE(text.starts_with(comment)) << text;
  const std::size_t end_of_comment = text.find('\n');
  ASSERT_NE(end_of_comment, std::string::npos);
  // The key id is everything between the fixed comment prefix and the first newline.
  const std::string key_id = text.substr(comment.size(), end_of_comment - comment.size());
  std::string key_line = text.substr(end_of_comment + 1);
  ASSERT_TRUE(key_line.ends_with('\n'));
  // The newline is dropped before the second decode.
  key_line.pop_back();

  gsize key_size = 0;
  guchar* key = g_base64_decode(key_line.c_str(), &key_size);
  // The key line holds 42 bytes: a 2-byte algorithm tag, an 8-byte key id and a 32-byte public
  // key.
  ASSERT_EQ(key_size, 2U + 8U + 32U);
  EXPECT_EQ(key[0], 'E');
  EXPECT_EQ(key[1], 'd');
  // The comment names the key id as the hexadecimal of its 8 bytes read little-endian.
  std::uint64_t id = 0;
  // The loop runs from key[9] down to key[2], so key[9] ends up most significant; bytes 01 02 … 08
  // at key[2..9] give 0x0807060504030201.
  for (int i = 7; i >= 0; --i) id = (id << 8) | key[2 + i];
  g_free(key);
  char expected_id[17];
  // Sixteen upper-case hex digits plus the terminating NUL fill the 17-byte buffer.
  std::snprintf(expected_id, sizeof expected_id, "%016llX", static_cast<unsigned long long>(id));
  EXPECT_EQ(key_id, expected_id);
}

}  // namespace
}  // namespace veloran
