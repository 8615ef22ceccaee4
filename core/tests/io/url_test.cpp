#include "core/url.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/converter.h"
#include "core/exception_classes.h"
#include "core/io.h"
#include "core/list_stream.h"
#include "test_util.h"

namespace core {
namespace {

using testing::unescape_data_line;

std::vector<std::string> split(const std::string& line, char separator) {
  std::vector<std::string> fields(1);
  for (const char c : line) {
    if (c == separator) {
      fields.emplace_back();
    } else {
      fields.back() += c;
    }
  }
  return fields;
}

// The data lines of a table in core/tests/data, split at `separator`.
std::vector<std::vector<std::string>> read_table(const char* name, char separator) {
  std::ifstream in(std::string(CORE_TEST_DATA_DIR "/") + name);
  EXPECT_TRUE(in.good()) << name;
  std::vector<std::vector<std::string>> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line[0] != '#') rows.push_back(split(line, separator));
  }
  EXPECT_FALSE(rows.empty()) << name;
  return rows;
}

// The marks are 23, non-decreasing, within the text, and the last stands at
// its end.
void expect_marks_valid(const URL& url) {
  const URL::Marks& marks = url.marks();
  for (std::size_t i = 0; i + 1 < URL::kMarkCount; ++i) {
    EXPECT_LE(marks[i], marks[i + 1]) << url.text().toUtf8() << " mark " << i;
  }
  if (!url.empty()) {
    EXPECT_EQ(marks[URL::kPartCount], url.text().size()) << url.text().toUtf8();
  }
}

TEST(Url, PartsTable) {
  for (const auto& row : read_table("urls.txt", '|')) {
    ASSERT_EQ(row.size(), URL::kPartCount) << row[0];
    std::vector<String> parts;
    String text;
    for (const std::string& field : row) {
      parts.push_back(unescape_data_line(field));
      text += parts.back();
    }
    const URL url(text, false);
    SCOPED_TRACE(text.toUtf8());
    expect_marks_valid(url);
    for (std::size_t i = 0; i < URL::kPartCount; ++i) {
      EXPECT_EQ(url.part(i, 1), parts[i]) << "part " << i;
    }
    EXPECT_EQ(url.broken(), !parts[URL::kTail].empty());
    EXPECT_EQ(url.absolute(), !parts[URL::kScheme].empty());
  }
}

// Plain absolute http and ftp URLs split as an independent parser
// (Python's urlsplit) splits them.
TEST(Url, AgreesWithIndependentSplit) {
  for (const auto& row : read_table("urls_reference.txt", '\t')) {
    ASSERT_EQ(row.size(), 9u) << row[0];
    const URL url(String::fromUtf8(row[0]));
    SCOPED_TRACE(row[0]);
    EXPECT_FALSE(url.broken());
    EXPECT_EQ(url.scheme().toUtf8(), row[1]);
    EXPECT_EQ(url.user().toUtf8(), row[2]);
    EXPECT_EQ(url.password().toUtf8(), row[3]);
    EXPECT_EQ(url.host().toUtf8(), row[4]);
    EXPECT_EQ(url.port().toUtf8(), row[5]);
    EXPECT_EQ(url.fullPathName().toUtf8(), row[6]);
    EXPECT_EQ(url.params().toUtf8(), row[7]);
    EXPECT_EQ(url.fragment().toUtf8(), row[8]);
  }
}

TEST(Url, WorkedExampleWithLoginAndLiteralHost) {
  const URL url(u"file://user:pw@[::1]:80/dir/name.ext?x=1#top");
  EXPECT_EQ(url.scheme(), u"file");
  EXPECT_EQ(url.user(), u"user");
  EXPECT_EQ(url.password(), u"pw");
  EXPECT_EQ(url.host(), u"[::1]");
  EXPECT_EQ(url.port(), u"80");
  EXPECT_EQ(url.filePath(), u"/dir/");
  EXPECT_EQ(url.file(), u"name");
  EXPECT_EQ(url.ext(), u"ext");
  EXPECT_EQ(url.params(), u"x=1");
  EXPECT_EQ(url.fragment(), u"top");
  EXPECT_EQ(url.location(), u"//user:pw@[::1]:80/dir/name.ext?x=1");
  EXPECT_EQ(url.networkLocation(), u"user:pw@[::1]:80");
  EXPECT_EQ(url.login(), u"user:pw@[");
  EXPECT_EQ(url.fileName(), u"name.ext");
  EXPECT_EQ(url.fullPathName(), u"/dir/name.ext");
  EXPECT_EQ(url.securePresentation(), u"file://user:XXXXX@[::1]:80/dir/name.ext?x=1#top");
  EXPECT_EQ(url.secureContent(), u"file://user:XXXXX@[::1]:80/dir/name.ext?x=1#top");
  EXPECT_FALSE(url.possiblyFragment());
  // Without a password nothing is hidden, not even an empty one.
  EXPECT_EQ(URL(u"http://user:@h/").secureContent(), u"http://user:@h/");
}

TEST(Url, EmptyAndDefault) {
  for (const URL& url : {URL(), URL(String()), URL(static_cast<const char16_t*>(nullptr))}) {
    std::vector<std::uint64_t> marks(5, 7);
    url.marks(marks);
    EXPECT_EQ(marks, std::vector<std::uint64_t>(23, 0));
    EXPECT_TRUE(url.empty());
    EXPECT_TRUE(url.relative());
    EXPECT_FALSE(url.broken());
    EXPECT_EQ(url.part(0, URL::kPartCount), u"");
    EXPECT_EQ(url.memorySize(), sizeof(String));
  }
  const URL url(u"http://example.com/a/long/enough/path");
  EXPECT_EQ(url.memorySize(), sizeof(String) + 23 * 8 + (url.text().size() + 1) * 2);
}

TEST(Url, LeadingWhiteSpaceStaysBeforeTheFirstMark) {
  const URL url(u" \thttp://host/x", false);
  EXPECT_EQ(url.marks()[0], 2u);
  EXPECT_EQ(url.scheme(), u"http");
  EXPECT_EQ(url.host(), u"host");
}

TEST(Url, PrepareMakesBarePathsFileUrls) {
  struct Case {
    const char16_t* text;
    bool directory;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"C:\\data\\base.cd", false, u"file:C:\\data\\base.cd"},
      {u"C:\\data", true, u"file:C:\\data\\"},
      {u"\\\\server\\share\\a.txt", false, u"file:\\\\server\\share\\a.txt"},
      {u"/home/user/a.txt", false, u"file:///home/user/a.txt"},
      {u"/home/user", true, u"file:///home/user/"},
      {u"/home/user/", true, u"file:///home/user/"},
      {u"//host/share", false, u"//host/share"},
      {u"http://h/", true, u"http://h/"},
      {u"relative/a.txt", false, u"relative/a.txt"},
      {u"", true, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(URL::prepareURL(c.text, c.directory), c.expected) << String(c.text).toUtf8();
  }
  const URL drive(u"C:\\data\\base.cd");
  EXPECT_EQ(drive.scheme(), u"file");
  EXPECT_EQ(drive.filePath(), u"C:\\data\\");
  EXPECT_EQ(URL(u"C:\\data\\base.cd", false).scheme(), u"");
}

TEST(Url, CombineTable) {
  for (const auto& row : read_table("urls_combine.txt", '\t')) {
    ASSERT_EQ(row.size(), 3u) << row[0];
    const URL base(unescape_data_line(row[0]), false);
    const String relative = unescape_data_line(row[1]);
    const URL combined = base.combine(relative);
    EXPECT_EQ(combined.text().toUtf8(), unescape_data_line(row[2]).toUtf8())
        << row[0] << " + " << row[1];
    expect_marks_valid(combined);
    // What getRelativeURL gives back resolves to the same URL.
    if (combined.absolute() && base.absolute()) {
      const URL back = combined.getRelativeURL(base);
      EXPECT_EQ(base.combine(back).normalize().text().toUtf8(),
                combined.normalize().text().toUtf8())
          << row[0] << " + " << row[1] << " via " << back.text().toUtf8();
    }
  }
  EXPECT_EQ(URL(u"http://a/b/c", u"../d").text(), u"http://a/d");
}

TEST(Url, CombinePathTakesTheBaseAsADirectory) {
  EXPECT_EQ(URL(u"http://h/a/b").combinePath(u"c").text(), u"http://h/a/b/c");
  EXPECT_EQ(URL(u"http://h/a/b/").combinePath(u"c").text(), u"http://h/a/b/c");
  EXPECT_EQ(URL(u"http://h").combinePath(u"c").text(), u"http://h/c");
  EXPECT_EQ(URL(u"file:C:\\dir").combinePath(u"..\\x.txt").text(), u"file:C:\\x.txt");
}

TEST(Url, CombineRefusesBrokenUrls) {
  EXPECT_THROW_IDS(URL(u"http://a@b@c/").combine(u"x"), IllegalArgumentException,
                   "IDS_ERR_ILLEGAL_ARGUMENT");
  EXPECT_THROW_IDS(URL(u"http://h/").combine(u"//[::1"), IllegalArgumentException,
                   "IDS_ERR_ILLEGAL_ARGUMENT");
}

TEST(Url, RelativeUrlTable) {
  struct Case {
    const char16_t* url;
    const char16_t* base;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"http://h/a/b/c.txt", u"http://h/a/x.txt", u"b/c.txt"},
      {u"http://h/a/c.txt?q#f", u"http://h/a/b/x.txt", u"../c.txt?q#f"},
      {u"http://h/a/", u"http://h/a/b", u"./"},
      {u"http://h/x:y", u"http://h/", u"./x:y"},
      {u"HTTP://H/a/b", u"http://h/a/", u"b"},
      {u"http://other/a", u"http://h/a", u"http://other/a"},
      {u"ftp://h/a", u"http://h/a", u"ftp://h/a"},
      {u"file:C:\\d\\e\\f.txt", u"file:C:\\d\\g.txt", u"e\\f.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(URL(c.url).getRelativeURL(URL(c.base)).text(), c.expected) << String(c.url).toUtf8();
  }
}

TEST(Url, BaseAndNormalForm) {
  EXPECT_EQ(URL(u"http://h/a/b.txt?x#y").baseURL().text(), u"http://h/a/");
  EXPECT_EQ(URL(u"g").baseURL().text(), u"");
  struct Case {
    const char16_t* url;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"HTTP://User@Example.COM:80/a/./b/../c?Q#F", u"http://User@example.com/a/c?Q#F"},
      {u"https://h:443", u"https://h/"},
      {u"https://h:8443/", u"https://h:8443/"},
      {u"ftp://H:21/x/..", u"ftp://h/"},
      {u"file:C:\\a\\..\\..\\b", u"file:C:\\b"},
      {u"unknown://H:80/a/../b", u"unknown://h:80/b"},
      {u"http://a@b@c/", u"http://a@b@c/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(URL(c.url).normalize().text(), c.expected) << String(c.url).toUtf8();
  }
}

TEST(Url, EqualityTable) {
  struct Case {
    const char16_t* a;
    const char16_t* b;
    bool equal;
    bool equal_base;
  };
  const Case cases[] = {
      {u"http://h/a", u"HTTP://H/a", true, true},
      {u"http://h/a", u"http://h/A", false, false},
      {u"http://h:80/a", u"http://h/a", true, true},
      {u"https://h:80/a", u"https://h/a", false, false},
      {u"http://h/a/", u"http://h/a", true, true},
      {u"http://h", u"http://h/", true, true},
      {u"file:C:\\a\\b", u"file:C:/a/b", true, true},
      {u"http://h/a?x", u"http://h/a?y", false, true},
      {u"http://h/a#x", u"http://h/a", false, true},
      {u"http://u:p@h/", u"http://u:q@h/", false, false},
      {u"http://h/a", u"https://h/a", false, false},
      {u"x-a://h/a", u"x-b://h/a", false, false},
      {u"http://a@b@c/", u"http://a@b@c/", true, true},
      {u"http://a@b@c/", u"http://a@b@d/", false, false},
      {u"http://a@b@c/", u"http://a@b/", false, false},
  };
  for (const Case& c : cases) {
    const URL a(c.a);
    const URL b(c.b);
    EXPECT_EQ(a.equal(b), c.equal) << String(c.a).toUtf8() << " " << String(c.b).toUtf8();
    EXPECT_EQ(b.equal(a), c.equal) << String(c.b).toUtf8() << " " << String(c.a).toUtf8();
    EXPECT_EQ(a.equalBase(b), c.equal_base) << String(c.a).toUtf8() << " " << String(c.b).toUtf8();
  }
}

TEST(Url, InternationalHosts) {
  const URL url(u"http://user:pw@пример.рф:8080/путь?q#f");
  const URL ascii = url.toIDNA();
  EXPECT_EQ(ascii.text(), u"http://user:pw@xn--e1afmkfd.xn--p1ai:8080/путь?q#f");
  EXPECT_EQ(ascii.fromIDNA().text(), url.text());
  EXPECT_EQ(ascii.presentation(), url.text());
  EXPECT_EQ(ascii.securePresentation(), u"http://user:XXXXX@пример.рф:8080/путь?q#f");
  EXPECT_EQ(ascii.secureContent(), u"http://user:XXXXX@xn--e1afmkfd.xn--p1ai:8080/путь?q#f");
  EXPECT_EQ(URL(u"http://[::1]/").toIDNA().text(), u"http://[::1]/");
  EXPECT_EQ(URL(u"file:///tmp").toIDNA().text(), u"file:///tmp");
  EXPECT_THROW_IDS(URL(u"http://a..b/").toIDNA(), IllegalArgumentException,
                   "IDS_ERR_ILLEGAL_ARGUMENT");
  // A host that only looks like an ASCII form is shown as it stands.
  EXPECT_EQ(URL(u"http://xn--zz.com/").presentation(), u"http://xn--zz.com/");
}

TEST(Url, EscapeAndUnescapeTable) {
  struct Case {
    const char16_t* text;
    const char16_t* reserved;
    const char16_t* escaped;
  };
  const Case cases[] = {
      {u"a/b c%", u"/", u"a%2fb c%25"},
      {u"[x]#", u"[]", u"%5bx%5d#"},
      {u"\u0001\u00ff\u044f", u"\u0001\u00ff\u044f", u"%1%ff%44f"},
      {u"", u"/", u""},
      {u"Привет", u"/", u"Привет"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(URL::escape(c.text, c.reserved), c.escaped) << String(c.text).toUtf8();
  }
  EXPECT_EQ(URL::escape(u"a b", u"", true), u"a%20b");

  const Case unescaped[] = {
      {u"%41%62%2F%2f", nullptr, u"Ab//"},
      {u"%0a%7f%80%C3%A9", nullptr, u"%0a%7f%80%C3%A9"},  // nothing but printable ASCII
      {u"%20%7E", nullptr, u" ~"},
      {u"%4", nullptr, u"%4"},
      {u"%", nullptr, u"%"},
      {u"%%41", nullptr, u"%A"},
      {u"%zz%41", nullptr, u"%zzA"},
      {u"%\uFF14\uFF11", nullptr, u"A"},  // full-width digits
      {u"%\u0664\uFF21", nullptr, u"J"},  // Arabic-Indic 4, full-width A
      {u"%\u0663\uFF46", nullptr, u"?"},  // 3 and full-width f
      {u"%2541", nullptr, u"%41"},        // one group at a time
  };
  for (const Case& c : unescaped) {
    EXPECT_EQ(URL::unescape(c.text), c.escaped) << String(c.text).toUtf8();
  }
}

TEST(Url, SerializesAsTextInBothEncodings) {
  const URL url(u"http://user:pw@[::1]:80/a b/c.txt?x=\"1\"#f");
  InterfacePtr<StringWriter> writer(new StringWriter);
  {
    ListOutStream out(writer.get());
    url.serialize(out);
    out.close();
  }
  InterfacePtr<StringReader> reader(new StringReader(writer->str()));
  ListInStream text_in(reader.get());
  URL read;
  read.deserialize(text_in);
  EXPECT_EQ(read.text(), url.text());
  EXPECT_EQ(read.marks(), url.marks());

  InterfacePtr<MemoryFile> file(new MemoryFile);
  {
    ListOutStream out(file.get());
    url.serialize(out);
    out.close();
  }
  file->seek(0);
  ListInStream binary_in(file.get());
  URL from_binary;
  from_binary.deserialize(binary_in);
  EXPECT_EQ(from_binary.marks(), url.marks());
  EXPECT_EQ(from_binary.text(), url.text());
}

TEST(UrlEncoder, EncodesThroughAnEncoding) {
  EXPECT_EQ(URLEncoder::encode(u"Привет мир/?"),
            u"%D0%9F%D1%80%D0%B8%D0%B2%D0%B5%D1%82%20%D0%BC%D0%B8%D1%80%2F%3F");
  const Converter cp1251(u"windows-1251");
  EXPECT_EQ(URLEncoder::encode(u"Привет", cp1251), u"%CF%F0%E8%E2%E5%F2");
  EXPECT_EQ(URLEncoder::encode(u"a-b_c.d~e"), u"a-b_c.d~e");
  EXPECT_EQ(URLEncoder::encodeURL(u"http://h/a b?x=я#f%20"), u"http://h/a%20b?x=%D1%8F#f%20");
  EXPECT_EQ(URLEncoder::decode(u"%CF%F0%E8%E2%E5%F2 %zz %4", cp1251), u"Привет %zz %4");
  EXPECT_EQ(URLEncoder::decode(u"я%20%D1%8F+"), u"я я+");
  EXPECT_THROW_IDS(URLEncoder::decode(u"%D1"), ConverterException, "IDS_CNVERROR_BADDATA");
}

}  // namespace
}  // namespace core
