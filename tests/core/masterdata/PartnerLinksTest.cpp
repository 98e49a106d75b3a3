#include <gtest/gtest.h>

#include "core/masterdata/PartnerLinks.h"

TEST(PartnerLinks, WebPagesOpenOnlyOverHttpOrHttps) {
  struct Case {
    const char* stored;
    const char* opened;  // empty: refused
  } cases[] = {
      {"www.a.com", "http://www.a.com"},
      {"  www.a.com/x?y=1  ", "http://www.a.com/x?y=1"},
      {"a.com:8080/shop", "http://a.com:8080/shop"},
      {"http://a.com", "http://a.com"},
      {"HTTPS://Shop.A.com/", "https://shop.a.com/"},
      {"C:\\x.exe", ""},
      {"c:/windows/x.exe", ""},
      {"\\\\server\\share", ""},
      {"file:///etc", ""},
      {"/etc/passwd", ""},
      {"javascript:alert(1)", ""},
      {"mailto:a@b.cn", ""},
      {"ftp://a.com", ""},
      {"www.a .com", ""},
      {"http://", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const QUrl url = PartnerWebPageUrl(QString::fromUtf8(c.stored));
    // An invalid URL is compared as an empty string, so a refusal lines up with an empty
    // expectation; the stored text is streamed to name the failing row.
    EXPECT_EQ(url.isValid() ? url.toString() : QString(), QString::fromUtf8(c.opened)) << c.stored;
  }
}

TEST(PartnerLinks, MailOpensOnePlainAddressWithoutParameters) {
  struct Case {
    const char* stored;
    const char* opened;  // encoded; empty: refused
  } cases[] = {
      {"a@b.cn", "mailto:a@b.cn"},
      {" li.si+shop@mail.b.com.cn ", "mailto:li.si+shop@mail.b.com.cn"},
      {"MailTo:a@b.cn", "mailto:a@b.cn"},
      {"100%a@b.cn", "mailto:100%25a@b.cn"},
      {"张三@例子.中国", "mailto:%E5%BC%A0%E4%B8%89@%E4%BE%8B%E5%AD%90.%E4%B8%AD%E5%9B%BD"},
      {"a@b.cn?attach=/etc/passwd", ""},
      {"a@b.cn&cc=x@y.cn", ""},
      {"a@b.cn,c@d.cn", ""},
      {"a@b.cn; c@d.cn", ""},
      {"a b@c.cn", ""},
      {"a@b", ""},
      {"a@@b.cn", ""},
      {"<a@b.cn>", ""},
      {"a@b.cn\n", "mailto:a@b.cn"},  // trimmed
      {"a@b.cn\nbcc:x@y.cn", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    const QUrl url = PartnerMailUrl(QString::fromUtf8(c.stored));
    // toEncoded is used instead of toString so the expectation shows percent-encoding: a literal %
    // becomes %25 and non-ASCII characters become their UTF-8 bytes as %XX.
    EXPECT_EQ(url.isValid() ? QString::fromLatin1(url.toEncoded()) : QString(), QString::fromUtf8(c.opened)) << c.stored;
  }
}
