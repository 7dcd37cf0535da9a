/*
 * Tests KeywardLogic through a view that records its calls: lock-key changes become notices, a
 * manual clock decides when they hide, profile messages give info notices, and a tick reporting
 * Keyloom gone ends everything with quit. The text lookups with their English fallbacks and the
 * notice's screen position are checked on their own.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/keyward_logic.h"
#include "base/text.h"
#include "storage/persist_support.h"
#include "ui/main/keyward_link.h"

namespace keyloom {
namespace {

using persist_test::FixedTexts;

class RecordingView final : public KeywardView {
 public:
  // Each call becomes one string, so a test compares the whole ordered sequence of view calls at
  // once.
  void ShowNotice(const Notice& notice) override {
    // Any tone other than kOn or kOff is recorded as "info".
    const char* tone = notice.tone == NoticeTone::kOn ? "on" : notice.tone == NoticeTone::kOff ? "off" : "info";
    calls.push_back(std::string("show ") + tone + " " + Utf16ToUtf8(notice.text));
  }
  void HideNotice() override { calls.push_back("hide"); }
  void Quit() override { calls.push_back("quit"); }
  std::vector<std::string> calls;
};

struct Fixture {
  Fixture() {
    // These texts differ from the English fallbacks, so the expected strings show that the
    // looked-up texts were used.
    texts.texts = {{u"KEYWARD_CAPS_ON", u"CAPS ON"},     {u"KEYWARD_CAPS_OFF", u"CAPS OFF"},
                   {u"KEYWARD_NUM_ON", u"NUM ON"},       {u"KEYWARD_NUM_OFF", u"NUM OFF"},
                   {u"KEYWARD_SCROLL_ON", u"SCROLL ON"}, {u"KEYWARD_SCROLL_OFF", u"SCROLL OFF"},
                   {u"KEYWARD_PROFILE", u"Onboard %d"}};
  }
  FixedTexts texts;
  ManualClock clock;
  RecordingView view;
  // Declared last so the view, texts and clock it is built on already exist when it is
  // constructed.
  KeywardLogic logic{view, texts, clock};
};

using Calls = std::vector<std::string>;

TEST(KeywardLogic, ShowsEachLockKeyThatChangedButNotTheStateAtStart) {
  struct Case {
    LockKeys before, after;
    Calls calls;
  };
  // Each case gets a fresh fixture; Start records the initial state without showing it. In the
  // last case Caps goes on and Num goes off, so one notice joins both texts and takes its "on"
  // tone from Caps.
  const std::vector<Case> cases = {
      {{false, true, false}, {false, true, false}, {}},
      {{false, true, false}, {true, true, false}, {"show on CAPS ON"}},
      {{true, true, false}, {false, true, false}, {"show off CAPS OFF"}},
      {{false, true, false}, {false, false, false}, {"show off NUM OFF"}},
      {{false, false, false}, {false, false, true}, {"show on SCROLL ON"}},
      // Two keys in one sample: one notice, a line each, marked by the first.
      {{false, true, false}, {true, false, false}, {"show on CAPS ON\nNUM OFF"}},
  };
  for (const Case& c : cases) {
    Fixture f;
    f.logic.Start(c.before);
    f.logic.OnLockKeys(c.after);
    EXPECT_EQ(f.view.calls, c.calls) << ::testing::PrintToString(f.view.calls);
    // The same state again shows nothing more.
    f.logic.OnLockKeys(c.after);
    EXPECT_EQ(f.view.calls, c.calls);
  }
}

// Trace: the change at 0 ms is still shown at 1500 ms. The second change restarts the timer, so
// the notice is still shown kNoticeMs - 1 after it and hides 1 ms later. A further tick adds no
// second "hide".
TEST(KeywardLogic, TheNoticeEndsTwoSecondsAfterTheLatestChange) {
  Fixture f;
  f.logic.Start({});
  f.logic.OnLockKeys({true, false, false});
  f.clock.Advance(1500);
  f.logic.OnTick(true);
  EXPECT_TRUE(f.logic.notice_shown());
  // A second change restarts the two seconds.
  f.logic.OnLockKeys({false, false, false});
  f.clock.Advance(kNoticeMs - 1);
  f.logic.OnTick(true);
  EXPECT_TRUE(f.logic.notice_shown());
  f.clock.Advance(1);
  f.logic.OnTick(true);
  EXPECT_FALSE(f.logic.notice_shown());
  f.logic.OnTick(true);
  EXPECT_EQ(f.view.calls, (Calls{"show on CAPS ON", "show off CAPS OFF", "hide"}));
}

TEST(KeywardLogic, ProfileMessageNeedsItsTagAndAProfileOfTheKeyboard) {
  struct Case {
    uint64_t tag;
    int64_t profile;
    Calls calls;
  };
  // Profiles 0 to 2 are shown as 1 to 3; 3 and -1 show nothing. OnProfileMessage returns true only
  // when it showed a notice.
  const std::vector<Case> cases = {
      {kKeywardProfileTag, 0, {"show info Onboard 1"}},
      {kKeywardProfileTag, 1, {"show info Onboard 2"}},
      {kKeywardProfileTag, 2, {"show info Onboard 3"}},
      {kKeywardProfileTag, 3, {}},
      {kKeywardProfileTag, -1, {}},
      {0x4F50454E, 1, {}},                       // 'OPEN'
      {0x100000000ull | kKeywardProfileTag, 1, {}},  // the whole parameter is compared
  };
  for (const Case& c : cases) {
    Fixture f;
    EXPECT_EQ(f.logic.OnProfileMessage(c.tag, c.profile), !c.calls.empty());
    EXPECT_EQ(f.view.calls, c.calls) << std::hex << c.tag << " " << c.profile;
  }
}

// The first OnTick(false) hides the shown notice and quits. The second tick, the later lock change
// and the profile message add nothing.
TEST(KeywardLogic, EndsOnceKeyloomIsGoneAndThenIgnoresEverything) {
  Fixture f;
  f.logic.Start({});
  f.logic.OnLockKeys({true, false, false});
  f.logic.OnTick(true);
  f.logic.OnTick(false);
  f.logic.OnTick(false);
  f.logic.OnLockKeys({false, false, false});
  f.logic.OnProfileMessage(kKeywardProfileTag, 1);
  EXPECT_EQ(f.view.calls, (Calls{"show on CAPS ON", "hide", "quit"}));
}

TEST(KeywardLogic, TextsFallBackToEnglishWhenTheLanguageFileLacksThem) {
  FixedTexts none;
  // Indices 0, 1 and 2 select Caps, Num and Scroll Lock.
  EXPECT_EQ(LockNoticeText(none, 0, true), u"Caps Lock on");
  EXPECT_EQ(LockNoticeText(none, 1, false), u"Num Lock off");
  EXPECT_EQ(LockNoticeText(none, 2, true), u"Scroll Lock on");
  EXPECT_EQ(ProfileNoticeText(none, 1), u"Profile 2");
  // A translated text that is not a number format cannot read memory.
  FixedTexts odd;
  odd.texts = {{u"KEYWARD_PROFILE", u"%s %d %n"}};
  // Only %d is filled in, with index 2 shown as 3; every other specifier stays as literal text.
  EXPECT_EQ(ProfileNoticeText(odd, 2), u"%s 3 %n");
}

TEST(KeywardLogic, NoticeSitsInTheCornerNearestTheNotificationArea) {
  const ScreenRect work{0, 0, 1280, 984};  // a taskbar of 40 below
  struct Case {
    TaskbarEdge edge;
    ScreenRect area;
    ScreenPoint at;
  };
  // Width 200 and height 50 are set back from the right and bottom edges, with a 16 margin on
  // every side. Bottom and right taskbars put the notice bottom-right, a top taskbar puts it
  // top-right, and a left taskbar puts it bottom-left.
  const std::vector<Case> cases = {
      {TaskbarEdge::kBottom, work, {1280 - 16 - 200, 984 - 16 - 50}},
      {TaskbarEdge::kRight, {0, 0, 1240, 1024}, {1240 - 16 - 200, 1024 - 16 - 50}},
      {TaskbarEdge::kTop, {0, 40, 1280, 1024}, {1280 - 16 - 200, 40 + 16}},
      {TaskbarEdge::kLeft, {60, 0, 1280, 1024}, {60 + 16, 1024 - 16 - 50}},
  };
  for (const Case& c : cases) {
    const ScreenPoint at = NoticePosition(c.area, c.edge, 200, 50, 16);
    EXPECT_EQ(at.x, c.at.x) << int(c.edge);
    EXPECT_EQ(at.y, c.at.y) << int(c.edge);
  }
}

}  // namespace
}  // namespace keyloom
