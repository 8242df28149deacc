// The auto test of the LED tube and LED strip windows: a small modal window that lights every segment
// (sub-device) of the connected fixture in every test colour, one segment at a time, until the user cancels.
// One window class serves both fixtures; they differ only in their texts and colour sets.
//
// Each tick of Timer1 begins a step: select the segment, read its personality, show it, light it. The
// segment stays lit the interval less 50 ms from the moment its lit send is through (DarkTimer), then goes
// dark and the counters move on. A tick that comes while a step is under way (in its exchanges or lit) waits
// for the dark and its step begins right after it, so on a slow link the steps come further apart than the
// interval. The window's message loop runs between the step's exchanges
// and through the lit time, so it repaints and takes Cancel, Faster and Slower while at most one exchange
// is under way. Cancel between two exchanges ends the step there; a segment still lit when the window goes
// is darkened as it goes. Once Cancel is taken no step begins, not even for a tick in the same pass of the
// loop or one waiting for the dark: the link sees nothing more but that dark.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"
#include "zem/windows/ZemStrings.h"

// One test colour: its name and the LED values (red, green, blue, amber, white) that light it.
struct TLedTestColour {
  ZemStr name;
  std::array<int, 5> values;
};

// What tells the tube's auto test from the strip's.
struct TLedAutoTestStyle {
  const char* formName;
  ZemStr caption;
  // Texts of the two labels until the first tick; an empty entry (ZemStr::Count_) leaves the label empty.
  ZemStr subDeviceDesign;
  ZemStr colourDesign;
  // "DMXAdr:  %d" with the segment's DMX address (tube) or "Quodra:  %d" with the segment number (strip).
  ZemStr subDeviceFormat;
  bool showsDmxAddress;
  ZemStr colourFormat;
  std::vector<TLedTestColour> colours;
};

const TLedAutoTestStyle& BralinAutoTestStyle();
const TLedAutoTestStyle& KandrelAutoTestStyle();

class TLedAutoTestForm : public ui::Form {
 public:
  static constexpr uint32_t kStartIntervalMs = 500;
  // Faster works while the interval is above 100 ms, Slower while it is below 1000 ms, 200 ms a step:
  // from 500 ms the intervals 100, 300, 500, 700, 900 and 1100 ms can be reached.
  static constexpr uint32_t kFasterAboveMs = 100;
  static constexpr uint32_t kSlowerBelowMs = 1000;

  TLedAutoTestForm(ui::Component* owner, const TLedAutoTestStyle& style);

  ui::Ref<ui::Label> lSubDevice, lColorIndex;
  ui::Ref<ui::Panel> pFaster, pSlower, pCancel;
  ui::Ref<ui::SpeedButton> sbFaster, sbSlower, sbCancel;
  ui::Ref<ui::Timer> Timer1;
  // Darkens the lit segment; runs at most once per step, only while that step's segment is lit.
  ui::Ref<ui::Timer> DarkTimer;

  // The segment and colour the next step lights (the one lit now while Lit()).
  int SegmentIndex() const { return segment_; }
  int ColourIndex() const { return colour_; }
  bool Lit() const { return phase_ == Phase::Lit; }

  virtual void FormCreate(ui::Component* sender);
  void Timer1Timer(ui::Component* sender);
  void sbSpeedClick(ui::Component* sender);
  void sbCancelClick(ui::Component* sender);
  void DarkTimerTimer(ui::Component* sender);

 protected:
  // Darkens a segment still lit.
  void doHide() override;

 private:
  enum class Phase { Idle, Exchanges, Lit };
  // The parts of a step before its lit time, each one exchange with the link, in this order.
  enum class Part { Select, Read, Light };

  // Runs a step's part, not inside another (a link error box pumps messages in the middle of one). A part
  // that raises raises on every step: it is told once and the test ends. False when the part did not run
  // to its end (the window may be gone then).
  bool Step(const std::function<void()>& part);
  // Begins a step, unless one is under way.
  void BeginStep();
  // Runs `part` of the step under way; the next part follows from the message loop.
  void RunPart(Part part);
  // Runs fn from the message loop if the step that posted it is still the one under way and the window is
  // still up and not closing.
  void Later(const std::function<void()>& fn);
  // Darkens the lit segment and moves on to the next segment (and colour).
  void DarkenSegment();
  // Cancel or the close box was taken (the window goes when the loop's pass ends), or the window is down.
  bool Ending() const;

  const TLedAutoTestStyle& style_;
  int32_t segment_ = 0;
  int32_t colour_ = 0;
  Phase phase_ = Phase::Idle;
  // A tick came while a step was under way: the next step begins once its segment is dark.
  bool tickWaiting_ = false;
  // Counts the steps begun and given up, so that a part posted for one is not run for another.
  uint64_t stepNumber_ = 0;
  bool ticking_ = false;
};

// The LED tube's auto test; its labels stay empty until the first tick.
class TBralinAutotestForm final : public TLedAutoTestForm {
 public:
  explicit TBralinAutotestForm(ui::Component* owner) : TLedAutoTestForm(owner, BralinAutoTestStyle()) {}
};

// The LED strip's auto test; its labels read "Quodra" and "LED" until the first tick.
class TKandrelAutoTest final : public TLedAutoTestForm {
 public:
  explicit TKandrelAutoTest(ui::Component* owner) : TLedAutoTestForm(owner, KandrelAutoTestStyle()) {}
};
