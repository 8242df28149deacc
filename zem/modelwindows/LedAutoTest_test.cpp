// The auto-test window over a scripted chain: the order of segments and colours, its timing and speed
// buttons, and how it ends.
#include "zem/modelwindows/LedAutoTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/ui/backend.h"
#include "zem/model/BralinModel.h"
#include "zem/model/KandrelModel.h"
#include "zem/modelwindows/subdevice_test_support.h"

namespace {

using Values = std::array<uint8_t, 5>;
const Values kRed = {255, 0, 0, 0, 0};
const Values kGreen = {0, 255, 0, 0, 0};
const Values kBlue = {0, 0, 255, 0, 0};
const Values kOff = {0, 0, 0, 0, 0};

class LedAutoTestTest : public subdevtest::WindowTest {
 protected:
  // Runs the strip's test modally until `sends` LED sends have gone out, then presses Cancel.
  template <class Test>
  ui::ModalResult runUntil(size_t sends) {
    if (!owner_) owner_.reset(ui::createForm<ui::Form>(nullptr));
    owner_->show();
    onAutoTest = [this, sends](TLedAutoTestForm& test) {
      if (device_->ledSends.size() >= sends) ui::input::click(*test.sbCancel);
    };
    ui::Owned<Test> test(ui::createForm<Test>(owner_.get()));
    return test->showModal();
  }
  // The lit sends (every other send switches the segment off again): unit and values.
  std::vector<std::pair<int, Values>> lit() const {
    std::vector<std::pair<int, Values>> out;
    for (size_t i = 0; i < device_->ledSends.size(); i += 2)
      out.emplace_back(device_->ledSends[i].unit, device_->ledSends[i].values);
    return out;
  }
};

TEST_F(LedAutoTestTest, StripLightsEverySegmentInRedThenGreenThenBlue) {
  chain<TZemFixtureKandrel>(2, "KANDT", 1);
  FixtureData[fd::kSubdeviceCount] = 2;
  EXPECT_EQ(runUntil<TKandrelAutoTest>(20), ui::ModalResult::Cancel);
  const std::vector<std::pair<int, Values>> expected = {{0, kRed},   {1, kRed},   {2, kRed},  {0, kGreen},
                                                        {1, kGreen}, {2, kGreen}, {0, kBlue}, {1, kBlue},
                                                        {2, kBlue},  {0, kRed}};
  EXPECT_EQ(lit(), expected);
  for (size_t i = 1; i < device_->ledSends.size(); i += 2) EXPECT_EQ(device_->ledSends[i].values, kOff);
}

TEST_F(LedAutoTestTest, SingleSegmentTubeShowsEveryColourInTurn) {
  chain<TZemFixtureBralin>(0, "BRALB");
  device_->setAll(fd::kPersonality + fdarea::pers::kDmxAddress, 9);
  std::vector<std::string> labels;
  ui::Owned<ui::Form> owner(ui::createForm<ui::Form>(nullptr));
  owner->show();
  ui::Owned<TBralinAutotestForm> test(ui::createForm<TBralinAutotestForm>(owner.get()));
  EXPECT_EQ(test->caption(), "Auto test in progress...");
  EXPECT_EQ(test->lSubDevice->caption(), "");
  EXPECT_EQ(test->lColorIndex->caption(), "");
  onAutoTest = [&](TLedAutoTestForm& t) {
    const std::string shown = t.lSubDevice->caption() + " / " + t.lColorIndex->caption();
    if (labels.empty() || labels.back() != shown) labels.push_back(shown);
    if (labels.size() > 5) ui::input::click(*t.sbCancel);
  };
  test->showModal();
  EXPECT_EQ(labels,
            (std::vector<std::string>{" / ", "DMXAdr:  9 / ColorIndex: Red", "DMXAdr:  9 / ColorIndex: Green",
                                      "DMXAdr:  9 / ColorIndex: Blue", "DMXAdr:  9 / ColorIndex: White",
                                      "DMXAdr:  9 / ColorIndex: Red"}));
  // Each colour goes out as extended frames to the tube's DMX address; white on function 104.
  ASSERT_GE(device_->frames.size(), 16u);
  const auto& whiteFrame = device_->frames[8 * 3 + 3];
  EXPECT_EQ(whiteFrame[svc::kFunction], 104);
  EXPECT_EQ(whiteFrame[svc::kValue + 1], 255);
  EXPECT_EQ(whiteFrame[svc::kExtra + 1], 8);
}

TEST_F(LedAutoTestTest, StripLabelsReadQuodraAndLedUntilTheFirstTick) {
  chain<TZemFixtureKandrel>(0, "KANDT", 1);
  ui::Owned<ui::Form> owner(ui::createForm<ui::Form>(nullptr));
  ui::Owned<TKandrelAutoTest> test(ui::createForm<TKandrelAutoTest>(owner.get()));
  EXPECT_EQ(test->caption(), "Auto test");
  EXPECT_EQ(test->lSubDevice->caption(), "Quodra");
  EXPECT_EQ(test->lColorIndex->caption(), "LED");
  EXPECT_EQ(test->Timer1->interval(), 500u);
  EXPECT_TRUE(test->Timer1->enabled());
}

TEST_F(LedAutoTestTest, FasterAndSlowerStepBy200WithinTheirLimits) {
  chain<TZemFixtureKandrel>(0, "KANDT", 1);
  ui::Owned<ui::Form> owner(ui::createForm<ui::Form>(nullptr));
  ui::Owned<TKandrelAutoTest> test(ui::createForm<TKandrelAutoTest>(owner.get()));
  CurrentFixture = nullptr;  // no ticks meanwhile
  test->show();
  std::vector<uint32_t> intervals;
  for (int i = 0; i < 3; ++i) {
    ui::input::click(*test->sbFaster);
    intervals.push_back(test->Timer1->interval());
  }
  EXPECT_EQ(intervals, (std::vector<uint32_t>{300, 100, 100}));
  EXPECT_FALSE(test->sbFaster->enabled());
  EXPECT_TRUE(test->sbSlower->enabled());
  intervals.clear();
  for (int i = 0; i < 6; ++i) {
    ui::input::click(*test->sbSlower);
    intervals.push_back(test->Timer1->interval());
  }
  EXPECT_EQ(intervals, (std::vector<uint32_t>{300, 500, 700, 900, 1100, 1100}));
  EXPECT_FALSE(test->sbSlower->enabled());
  EXPECT_TRUE(test->sbFaster->enabled());
}

TEST_F(LedAutoTestTest, EachSegmentIsLitFiftyMillisecondsShortOfTheInterval) {
  chain<TZemFixtureKandrel>(1, "KANDT", 1);
  FixtureData[fd::kSubdeviceCount] = 1;
  owner_.reset(ui::createForm<ui::Form>(nullptr));
  owner_->show();
  ui::Owned<TKandrelAutoTest> test(ui::createForm<TKandrelAutoTest>(owner_.get()));
  bool faster = false;
  onAutoTest = [&](TLedAutoTestForm& t) {
    if (!faster) {
      ui::input::click(*t.sbFaster);
      ui::input::click(*t.sbFaster);
      faster = true;
    }
    if (device_->ledSends.size() >= 8) ui::input::click(*t.sbCancel);
  };
  test->showModal();
  ASSERT_GE(device_->ledSends.size(), 8u);
  for (size_t i = 0; i + 1 < 8; i += 2) {
    EXPECT_EQ(device_->ledSends[i + 1].tick - device_->ledSends[i].tick, 50u) << i;
    if (i >= 2) {
      EXPECT_EQ(device_->ledSends[i].tick - device_->ledSends[i - 2].tick, 100u) << "one step per interval";
    }
  }
}

// While a segment is lit the window keeps taking its buttons: Slower at once (the lit step keeps its own
// time, the next steps take the new one), and Cancel, which darkens the segment as the window goes.
TEST_F(LedAutoTestTest, ButtonsAreTakenWhileASegmentIsLitAndCancelDarkensIt) {
  chain<TZemFixtureKandrel>(1, "KANDT", 1);
  FixtureData[fd::kSubdeviceCount] = 1;
  owner_.reset(ui::createForm<ui::Form>(nullptr));
  owner_->show();
  ui::Owned<TKandrelAutoTest> test(ui::createForm<TKandrelAutoTest>(owner_.get()));
  uint32_t last = sys::tickCount();
  uint32_t longest = 0;
  uint32_t cancelledAt = 0;
  bool slower = false;
  onAutoTest = [&](TLedAutoTestForm& t) {
    const uint32_t now = sys::tickCount();
    longest = std::max(longest, now - last);
    last = now;
    if (t.Lit() && !slower) {
      for (int i = 0; i < 3; ++i) ui::input::click(*t.sbSlower);
      EXPECT_EQ(t.Timer1->interval(), 1100u);
      EXPECT_FALSE(t.sbSlower->enabled());
      slower = true;
    }
    if (t.Lit() && device_->ledSends.size() >= 7 && cancelledAt == 0) {
      cancelledAt = now;
      ui::input::click(*t.sbCancel);
    }
  };
  EXPECT_EQ(test->showModal(), ui::ModalResult::Cancel);
  EXPECT_LE(longest, 100u) << "the longest time the window did not look at its buttons";
  const auto& sends = device_->ledSends;
  ASSERT_EQ(sends.size(), 8u);
  EXPECT_EQ(sends[1].tick - sends[0].tick, 450u);
  EXPECT_EQ(sends[3].tick - sends[2].tick, 1050u);
  EXPECT_EQ(sends[4].tick - sends[2].tick, 1100u);
  EXPECT_EQ(sends[5].tick - sends[4].tick, 1050u);
  EXPECT_EQ(sends[7].values, kOff);
  EXPECT_EQ(sends[7].tick, cancelledAt) << "dark as the window goes";
  EXPECT_FALSE(test->Lit());
}

// A link that takes its time in every exchange of a step: the selection, the personality read, the lit send
// and the dark send each take the next of linkMs_ in turn. Each exchange is noted with the unit it reached
// and when it began and ended, each tick of Timer1 and each pass of the window's loop (where it looks at
// its buttons) with its time.
class TimedLinkAutoTestTest : public LedAutoTestTest {
 protected:
  struct Exchange {
    char kind;  // S selection, P personality read, L lit send, D dark send
    int unit;
    uint32_t start;
    uint32_t end;
  };
  struct Step {
    Exchange select, read, light, dark;
  };

  void SetUp() override {
    LedAutoTestTest::SetUp();
    chain<TZemFixtureKandrel>(2, "KANDT", 1);
    FixtureData[fd::kSubdeviceCount] = 2;
    device_->onExchange = [this](const std::string& op) { spend(op == "SetSubdevice" ? 'S' : 'P'); };
    device_->onSendLed = [this] { spend(device_->ledSends.back().values == kOff ? 'D' : 'L'); };
  }
  void spend(char kind) {
    const uint32_t start = sys::tickCount();
    if (onExchangeStart) onExchangeStart(kind, start);
    clock_->advance(linkMs_[spent_++ % linkMs_.size()]);
    exchanges_.push_back({kind, device_->selected(), start, sys::tickCount()});
  }
  size_t darks() const {
    return static_cast<size_t>(
        std::count_if(exchanges_.begin(), exchanges_.end(), [](const Exchange& e) { return e.kind == 'D'; }));
  }

  // Runs the strip's test, with Faster clicked `faster` times on the first pass, until `steps` segments have
  // gone dark; then presses Cancel. atPass runs on every pass of the window's loop.
  void run(int faster, size_t steps, const std::function<void(TLedAutoTestForm&)>& atPass = nullptr) {
    owner_.reset(ui::createForm<ui::Form>(nullptr));
    owner_->show();
    ui::Owned<TKandrelAutoTest> test(ui::createForm<TKandrelAutoTest>(owner_.get()));
    std::function<void()> tick = test->Timer1->onTimer;
    test->Timer1->onTimer = [this, tick] {
      ticks_.push_back(sys::tickCount());
      tick();
    };
    bool clicked = false;
    onAutoTest = [&](TLedAutoTestForm& t) {
      passes_.push_back(sys::tickCount());
      if (!clicked) {
        for (int i = 0; i < faster; ++i) ui::input::click(*t.sbFaster);
        clicked = true;
      }
      if (atPass) atPass(t);
      if (t.modalResult() == ui::ModalResult::None && darks() >= steps) ui::input::click(*t.sbCancel);
    };
    EXPECT_EQ(test->showModal(), ui::ModalResult::Cancel);
    EXPECT_FALSE(test->Lit());
  }

  // The steps taken. The exchanges come as whole steps one after the other (selection, read, light, dark),
  // but for a step that the window left before its light.
  std::vector<Step> stepsTaken() const {
    std::string kinds;
    for (const Exchange& e : exchanges_) kinds += e.kind;
    for (size_t i = 0; i < kinds.size(); ++i) {
      if (kinds[i] != "SPLD"[i % 4]) {
        ADD_FAILURE() << "exchanges out of order: " << kinds;
        return {};
      }
    }
    EXPECT_NE(kinds.size() % 4, 3u) << "a segment was left lit: " << kinds;
    std::vector<Step> out;
    for (size_t i = 0; i + 4 <= exchanges_.size(); i += 4)
      out.push_back({exchanges_[i], exchanges_[i + 1], exchanges_[i + 2], exchanges_[i + 3]});
    return out;
  }
  // The longest time the window did not look at its buttons.
  uint32_t longestGap() const {
    uint32_t longest = 0;
    for (size_t i = 1; i < passes_.size(); ++i) longest = std::max(longest, passes_[i] - passes_[i - 1]);
    return longest;
  }

  std::vector<uint32_t> linkMs_ = {7};
  std::function<void(char kind, uint32_t start)> onExchangeStart;
  size_t spent_ = 0;
  std::vector<Exchange> exchanges_;
  std::vector<uint32_t> ticks_;
  std::vector<uint32_t> passes_;
};

struct LinkPace {
  const char* name;
  int faster;  // clicks from 500 ms
  uint32_t interval;
  std::vector<uint32_t> linkMs;
  uint32_t stepsApart;  // 0: as the ticks fall
};

void PrintTo(const LinkPace& pace, std::ostream* os) {
  *os << pace.name;
}

class TimedLinkPaceTest : public TimedLinkAutoTestTest, public ::testing::WithParamInterface<LinkPace> {};

// Each segment is lit the interval less 50 ms from the moment its lit send is through, and dark before the
// next step selects the next one. A step begins on its tick; a tick that came while the step before was
// under way (in its exchanges or lit) is not lost: its step begins as soon as that segment is dark. Meanwhile
// the window looks at its buttons at least every 100 ms.
TEST_P(TimedLinkPaceTest, EachSegmentIsLitTheIntervalLess50FromItsLitSend) {
  const LinkPace& pace = GetParam();
  linkMs_ = pace.linkMs;
  run(pace.faster, 7);
  const std::vector<Step> steps = stepsTaken();
  ASSERT_GE(steps.size(), 7u);
  for (size_t k = 0; k < steps.size(); ++k) {
    const Step& s = steps[k];
    EXPECT_EQ(s.select.unit, static_cast<int>(k % 3)) << k;
    for (const Exchange& e : {s.read, s.light, s.dark}) {
      EXPECT_EQ(e.unit, s.select.unit) << "step " << k;
    }
    EXPECT_EQ(s.dark.start - s.light.end, pace.interval - 50) << "step " << k;
    if (k == 0) continue;
    const Step& before = steps[k - 1];
    if (pace.stepsApart != 0) {
      EXPECT_EQ(s.select.start - before.select.start, pace.stepsApart) << k;
    }
    const bool tickDuringStep = std::any_of(ticks_.begin(), ticks_.end(), [&](uint32_t t) {
      return t > before.select.start && t <= before.dark.end;
    });
    if (tickDuringStep) {
      EXPECT_LE(s.select.start - before.dark.end, 1u) << "step " << k << " did not follow the dark";
    } else {
      EXPECT_NE(std::find(ticks_.begin(), ticks_.end(), s.select.start), ticks_.end())
          << "step " << k << " began without a tick";
    }
  }
  EXPECT_LE(longestGap(), 100u) << "the longest time the window did not look at its buttons";
}

const std::vector<uint32_t> kSlowLink = {60, 70, 80};
INSTANTIATE_TEST_SUITE_P(
    Paces, TimedLinkPaceTest,
    ::testing::Values(LinkPace{"At500Over7Ms", 0, 500, {7}, 500}, LinkPace{"At300Over7Ms", 1, 300, {7}, 300},
                      LinkPace{"At100Over7Ms", 2, 100, {7}, 100},
                      LinkPace{"At500OverASlowLink", 0, 500, kSlowLink, 0},
                      LinkPace{"At300OverASlowLink", 1, 300, kSlowLink, 0},
                      LinkPace{"At100OverASlowLink", 2, 100, kSlowLink, 0},
                      // The tick comes in the personality read, none while lit.
                      LinkPace{"At100WithTheTickInTheExchanges", 2, 100, {90, 20, 20, 5}, 0}),
    [](const ::testing::TestParamInfo<LinkPace>& info) { return info.param.name; });

// On a slow link a user presses Faster 1 ms into the second step's selection and Cancel 1 ms into the
// fourth step's personality read: each is taken within 100 ms, the step under way lights for the new
// interval, and the step that Cancel interrupted lights nothing.
TEST_F(TimedLinkAutoTestTest, FasterAndCancelPressedInAStepsExchangesAreTakenWithin100Ms) {
  linkMs_ = {60, 70, 80};
  int selections = 0, reads = 0;
  uint32_t fasterAt = 0, cancelAt = 0, fasterTaken = 0, cancelTaken = 0;
  onExchangeStart = [&](char kind, uint32_t start) {
    if (kind == 'S' && ++selections == 2) fasterAt = start + 1;
    if (kind == 'P' && ++reads == 4) cancelAt = start + 1;
  };
  run(0, 100, [&](TLedAutoTestForm& t) {
    const uint32_t now = sys::tickCount();
    if (fasterAt != 0 && fasterTaken == 0 && now >= fasterAt) {
      ui::input::click(*t.sbFaster);
      fasterTaken = now;
    }
    if (cancelAt != 0 && cancelTaken == 0 && now >= cancelAt) {
      ui::input::click(*t.sbCancel);
      cancelTaken = now;
    }
  });
  ASSERT_NE(cancelTaken, 0u);
  EXPECT_LE(fasterTaken - fasterAt, 100u);
  EXPECT_LE(cancelTaken - cancelAt, 100u);
  const std::vector<Step> steps = stepsTaken();
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(steps[0].dark.start - steps[0].light.end, 450u);
  EXPECT_EQ(steps[1].dark.start - steps[1].light.end, 250u);
  EXPECT_EQ(steps[2].dark.start - steps[2].light.end, 250u);
  EXPECT_EQ(exchanges_.back().kind, 'P');
  EXPECT_LE(exchanges_.back().end, cancelTaken) << "nothing went out after Cancel";
}

// Cancel while a segment is lit over a slow link: the segment goes dark at once, the dark to that segment.
TEST_F(TimedLinkAutoTestTest, CancelWhileLitOverASlowLinkDarkensTheLitSegmentAtOnce) {
  linkMs_ = {60, 70, 80};
  uint32_t cancelTaken = 0;
  run(0, 100, [&](TLedAutoTestForm& t) {
    const uint32_t now = sys::tickCount();
    if (darks() == 1 && !exchanges_.empty() && exchanges_.back().kind == 'L' &&
        now >= exchanges_.back().end + 100 && cancelTaken == 0) {
      ui::input::click(*t.sbCancel);
      cancelTaken = now;
    }
  });
  const std::vector<Step> steps = stepsTaken();
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[1].dark.start, cancelTaken);
  EXPECT_EQ(steps[1].dark.unit, 1);
}

// Display input handed to the loop at the start of its next pass, before the queued messages and the due
// timers: a click the user made while the window was busy.
class NextPassInput : public ui::Backend {
 public:
  void processEvents() override {
    if (!input) return;
    std::function<void()> now = std::move(input);
    input = nullptr;
    now();
  }
  std::function<void()> input;
};

struct CancelInAPass {
  enum Moment {
    TickThenCancel,        // the user presses Cancel in the pass in which the second tick came
    AtRestThenTick,        // between two steps, with the next tick due in the same pass, after Cancel
    BetweenPartsThenTick,  // between a step's selection and its read, the next tick due after Cancel
    LitThenDark,  // lit with a tick waiting for the dark, which is due in the same pass, after Cancel
  };
  const char* name;
  std::vector<uint32_t> linkMs;
  Moment moment;
  bool closeBox;            // the window's close box instead of "Cancel test"
  const char* afterCancel;  // the exchanges the link sees from Cancel on
  bool tickAfterCancel;     // a tick of Timer1 came after Cancel (in its pass)
};

void PrintTo(const CancelInAPass& row, std::ostream* os) {
  *os << row.name;
}

class CancelInAPassTest : public TimedLinkAutoTestTest, public ::testing::WithParamInterface<CancelInAPass> {
 protected:
  void SetUp() override {
    TimedLinkAutoTestTest::SetUp();
    ui::setBackend(&display_);
  }
  void TearDown() override {
    ui::setBackend(nullptr);
    TimedLinkAutoTestTest::TearDown();
  }
  NextPassInput display_;
};

// Cancel (or the close box) and a tick, or the dark a tick waits for, in one pass of the window's loop:
// once Cancel is taken no step begins, so the link sees nothing more but the dark of a segment still lit.
TEST_P(CancelInAPassTest, NoExchangeFollowsCancelButTheDarkOfALitSegment) {
  const CancelInAPass& row = GetParam();
  linkMs_ = row.linkMs;
  bool pressed = false;
  size_t ticksSeen = 0, exchangesAtCancel = 0, ticksAtCancel = 0;
  const auto cancel = [&](TLedAutoTestForm& t) {
    exchangesAtCancel = exchanges_.size();
    ticksAtCancel = ticks_.size();
    if (row.closeBox) {
      EXPECT_TRUE(ui::input::clickCloseBox(t));
    } else {
      ui::input::click(*t.sbCancel);
    }
  };
  // Cancel comes as display input at the start of the next pass, when `timer` is due.
  const auto cancelInNextPass = [&](TLedAutoTestForm& t, ui::Timer& due) {
    ui::Ref<TLedAutoTestForm> test(&t);
    display_.input = [&, test] {
      if (test) cancel(*test);
    };
    clock_->advance(due.interval());
  };
  run(0, 100, [&](TLedAutoTestForm& t) {
    const bool ticked = ticks_.size() != ticksSeen;
    ticksSeen = ticks_.size();
    if (pressed || darks() == 0) return;
    const Exchange& last = exchanges_.back();
    switch (row.moment) {
      case CancelInAPass::TickThenCancel:
        pressed = ticked;
        if (pressed) cancel(t);
        break;
      case CancelInAPass::AtRestThenTick:
        pressed = last.kind == 'D' && !t.Lit();
        if (pressed) cancelInNextPass(t, *t.Timer1);
        break;
      case CancelInAPass::BetweenPartsThenTick:
        pressed = last.kind == 'S';
        if (pressed) cancelInNextPass(t, *t.Timer1);
        break;
      case CancelInAPass::LitThenDark:
        pressed = t.Lit() && ticks_.back() >= last.end;
        if (pressed) cancelInNextPass(t, *t.DarkTimer);
        break;
    }
  });
  ASSERT_TRUE(pressed);
  std::string after;
  for (size_t i = exchangesAtCancel; i < exchanges_.size(); ++i) after += exchanges_[i].kind;
  EXPECT_EQ(after, row.afterCancel) << "what the link saw from Cancel on";
  EXPECT_EQ(ticks_.size() > ticksAtCancel, row.tickAfterCancel);
  stepsTaken();  // whole steps in order, none left lit
}

INSTANTIATE_TEST_SUITE_P(
    Moments, CancelInAPassTest,
    ::testing::Values(CancelInAPass{"TickThenCancel", {7}, CancelInAPass::TickThenCancel, false, "", false},
                      CancelInAPass{"CancelThenTick", {7}, CancelInAPass::AtRestThenTick, false, "", true},
                      CancelInAPass{"CloseBoxThenTick", {7}, CancelInAPass::AtRestThenTick, true, "", true},
                      CancelInAPass{"CancelBetweenTwoPartsThenTick", kSlowLink,
                                    CancelInAPass::BetweenPartsThenTick, false, "", true},
                      CancelInAPass{"CancelThenTheDarkATickWaitsFor", kSlowLink, CancelInAPass::LitThenDark,
                                    false, "D", false}),
    [](const ::testing::TestParamInfo<CancelInAPass>& info) { return info.param.name; });

TEST_F(LedAutoTestTest, NoTickRunsInsideAnotherWhileALinkBoxIsOpen) {
  chain<TZemFixtureKandrel>(1, "KANDT", 1);
  FixtureData[fd::kSubdeviceCount] = 1;
  bool inBox = false;
  int nested = 0;
  device_->onSendLed = [&] {
    if (inBox) {
      ++nested;
      return;
    }
    if (device_->ledSends.size() != 1) return;
    // The link reports a failure; while its box is up two more seconds pass in its message loop.
    inBox = true;
    clock_->advance(2000);
    ui::showErrorBox("link failure");
    inBox = false;
  };
  onErrorBox = [&] { clock_->advance(1000); };
  EXPECT_EQ(runUntil<TKandrelAutoTest>(6), ui::ModalResult::Cancel);
  EXPECT_EQ(nested, 0);
  EXPECT_EQ(errors, (std::vector<std::string>{"link failure"}));
  EXPECT_EQ(lit()[1].first, 1) << "the test went on with the next segment";
}

TEST_F(LedAutoTestTest, SendThatRaisesEndsTheTestWithOneMessage) {
  chain<TZemFixtureBralin>(1, "BRALB");
  device_->setAll(fd::kPersonality + fdarea::pers::kDmxAddress, 0);  // no DMX channel to name
  owner_.reset(ui::createForm<ui::Form>(nullptr));
  owner_->show();
  ui::Owned<TBralinAutotestForm> test(ui::createForm<TBralinAutotestForm>(owner_.get()));
  int passes = 0;
  onAutoTest = [&](TLedAutoTestForm&) {
    if (++passes > 5000) ADD_FAILURE() << "the test did not end";
  };
  EXPECT_EQ(test->showModal(), ui::ModalResult::Cancel);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("DMX address"), std::string::npos) << errors[0];
  EXPECT_FALSE(test->Timer1->enabled());
  EXPECT_TRUE(device_->frames.empty());
}

}  // namespace
