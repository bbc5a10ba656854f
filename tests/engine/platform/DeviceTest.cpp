#include "engine/LogCapture.h"
#include "engine/platform/Device.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace zelvar;

namespace {
class DeviceTest : public ::testing::Test {
protected:
    void SetUp() override {
        Device::resetStatics();
        Device::setHapticsAllowed(false);
    }
    void TearDown() override { Device::resetStatics(); }
};

struct EnvVar {
    std::string name, old;
    bool had;
    EnvVar(const char* n, const char* v) : name(n) {
        const char* o = std::getenv(n);
        had = o != nullptr;
        if (had) old = o;
        if (v) setenv(n, v, 1);
        else unsetenv(n);
    }
    ~EnvVar() {
        if (had) setenv(name.c_str(), old.c_str(), 1);
        else unsetenv(name.c_str());
    }
};
} // namespace

TEST_F(DeviceTest, OnlyWebAddressesOpen) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com", true},
        {"http://example.com/path/page.html?q=1&r=2#part", true},
        {"HTTPS://EXAMPLE.COM/", true},
        {"https://example.com:8080/x", true},
        {"https://[2001:db8::1]/", true},
        {"https://example.com/a%20b", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<b>x</b>", false},
        {"ftp://example.com/file", false},
        {"/relative/path", false},
        {"example.com", false},
        {"//example.com", false},
        {"http:/example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"https://exa mple.com", false},
        {"https://example.com/\nSet-Cookie", false},
        {"https://example.com\t", false},
        {" https://example.com", false},
        {"https://example.com/\x7f", false},
        {"https://example.com\\@evil.org", false},
        {"https://user:pass@example.com/", false},
        {"https://.example.com", false},
    };
    std::vector<std::string> opened;
    Device::setUrlOpener([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    LogCapture log(LogLevel::Warning);
    int refused = 0;
    for (const auto& c : cases) {
        EXPECT_EQ(Device::isOpenableUrl(c.url), c.opens) << "'" << c.url << "'";
        EXPECT_EQ(Device::openUrl(c.url), c.opens) << "'" << c.url << "'";
        refused += !c.opens;
    }
    EXPECT_EQ(int(opened.size()), int(std::size(cases)) - refused) << "only accepted addresses reach the browser";
    EXPECT_EQ(log.count("refused to open"), refused);
    for (const auto& [level, line] : log.lines)
        for (char ch : line) ASSERT_FALSE(static_cast<unsigned char>(ch) < 0x20) << "control characters stay out of the log";
}

TEST_F(DeviceTest, LanguageOfLocaleNames) {
    struct Case {
        const char* locale;
        const char* language;
    };
    const Case cases[] = {
        {"pt_BR", "pt"}, {"es-ES", "es"}, {"ru_RU.UTF-8", "ru"}, {"uk", "uk"}, {"en_US@euro", "en"},
        {"FR", "fr"},    {"fil", "fil"},  {"C", ""},             {"POSIX", ""}, {"", ""},
        {"e", ""},       {"12", ""},      {"pt+BR", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Device::languageOfLocale(c.locale), c.language) << c.locale;
}

TEST_F(DeviceTest, SystemLanguageFollowsTheUsersLocale) {
    {
        EnvVar language("LANGUAGE", "pt_BR:en_US");
        EnvVar all("LC_ALL", nullptr);
        EnvVar messages("LC_MESSAGES", nullptr);
        EnvVar lang("LANG", "pt_BR.UTF-8");
        EXPECT_EQ(Device::systemLanguage(), "pt");
    }
    {
        EnvVar language("LANGUAGE", nullptr);
        EnvVar all("LC_ALL", nullptr);
        EnvVar messages("LC_MESSAGES", nullptr);
        EnvVar lang("LANG", "uk_UA.UTF-8");
        EXPECT_EQ(Device::systemLanguage(), "uk");
    }
    Device::setSystemLanguageOverride("es");
    EXPECT_EQ(Device::systemLanguage(), "es");
    Device::setSystemLanguageOverride(std::string());
    EXPECT_EQ(Device::systemLanguage(), "") << "an override can also say 'unknown'";
}

TEST_F(DeviceTest, SafeAreaIsTheWholeScreenOnADesktop) {
    Device::setScreenSize(1920, 1080);
    EXPECT_EQ(Device::safeArea(), Rect(0, 0, 1920, 1080));
    Device::setSafeAreaOverride(Rect(44, 0, 1832, 1059));
    EXPECT_EQ(Device::safeArea(), Rect(44, 0, 1832, 1059));
    Device::setSafeAreaOverride(std::nullopt);
    Device::setScreenSize(0, -5);
    EXPECT_EQ(Device::safeArea(), Rect(0, 0, 1, 1)) << "never an empty screen";
}

TEST_F(DeviceTest, VibrationWithoutHapticsIsALogLine) {
    LogCapture log(LogLevel::Debug);
    Device::vibrate();
    Device::vibrate(120, 255);
    EXPECT_EQ(log.count("vibrate 50 ms"), 1);
    EXPECT_EQ(log.count("vibrate 120 ms"), 1);
}
