#include "zem/modelwindows/LedAutoTest.h"

#include <algorithm>
#include <exception>

#include "platform/sys/clock.h"
#include "platform/ui/message_box.h"
#include "zem/link/ZEMData.h"
#include "zem/link/ZemUtils.h"
#include "zem/model/uZemFixture.h"
#include "zem/windows/DialogLook.h"
#include "zem/windows/PanelUtils.h"

namespace {

constexpr int kClientWidth = 264;
constexpr int kClientHeight = 92;
constexpr uint32_t kSpeedStepMs = 200;
// The segment is lit the interval less this, from the moment its lit send is through.
constexpr uint32_t kDarkMs = 50;
constexpr ZemStr kNoText = ZemStr::Count_;

void SetText(ui::Label* label, ZemStr id) {
  if (label != nullptr) label->setCaption(id == kNoText ? std::string() : ZemString(id));
}

}  // namespace

const TLedAutoTestStyle& BralinAutoTestStyle() {
  static const TLedAutoTestStyle style{"BralinAutotestForm",
                                       ZemStr::AtTubeCaption,
                                       kNoText,
                                       kNoText,
                                       ZemStr::AtDmxAddress,
                                       true,
                                       ZemStr::AtColorIndex,
                                       {{ZemStr::AtRed, {255, 0, 0, 0, 0}},
                                        {ZemStr::AtGreen, {0, 255, 0, 0, 0}},
                                        {ZemStr::AtBlue, {0, 0, 255, 0, 0}},
                                        {ZemStr::AtWhite, {0, 0, 0, 0, 255}}}};
  return style;
}

const TLedAutoTestStyle& KandrelAutoTestStyle() {
  static const TLedAutoTestStyle style{"KandrelAutoTest",
                                       ZemStr::AtStripCaption,
                                       ZemStr::AtQuodra,
                                       ZemStr::AtLed,
                                       ZemStr::AtQuodraNumber,
                                       false,
                                       ZemStr::AtLedColor,
                                       {{ZemStr::AtRed, {255, 0, 0, 0, 0}},
                                        {ZemStr::AtGreen, {0, 255, 0, 0, 0}},
                                        {ZemStr::AtBlue, {0, 0, 255, 0, 0}}}};
  return style;
}

TLedAutoTestForm::TLedAutoTestForm(ui::Component* owner, const TLedAutoTestStyle& style)
    : ui::Form(owner), style_(style) {
  setName(style.formName);
  setClientSize(kClientWidth, kClientHeight);
  SetBoldDialogFont(*this);

  lSubDevice = ui::make<ui::Label>(this, this, "lSubDevice", 8, 10, 0, 13);
  lColorIndex = ui::make<ui::Label>(this, this, "lColorIndex", 8, 30, 0, 13);
  PanelButton faster = MakePanelButton(this, this, "pFaster", "sbFaster", 8, 58, 76, 25);
  PanelButton slower = MakePanelButton(this, this, "pSlower", "sbSlower", 92, 58, 76, 25);
  PanelButton cancel = MakePanelButton(this, this, "pCancel", "sbCancel", 176, 58, 80, 25);
  pFaster = faster.panel;
  sbFaster = faster.button;
  pSlower = slower.panel;
  sbSlower = slower.button;
  pCancel = cancel.panel;
  sbCancel = cancel.button;
  sbFaster->onClick = [this](ui::Component* s) { sbSpeedClick(s); };
  sbSlower->onClick = [this](ui::Component* s) { sbSpeedClick(s); };
  sbCancel->onClick = [this](ui::Component* s) { sbCancelClick(s); };

  auto* timer = new ui::Timer(this, kStartIntervalMs);
  timer->setName("Timer1");
  timer->onTimer = [this, timer] { Timer1Timer(timer); };
  timer->setEnabled(true);
  Timer1 = timer;
  auto* dark = new ui::Timer(this, kStartIntervalMs - kDarkMs);
  dark->setName("DarkTimer");
  dark->onTimer = [this, dark] { DarkTimerTimer(dark); };
  DarkTimer = dark;

  onCreate = [this](ui::Component* s) { FormCreate(s); };
}

void TLedAutoTestForm::FormCreate(ui::Component*) {
  setColor(kZemGrey);
  setBorderStyle(ui::BorderStyle::Single);
  setBorderIcons(ui::kSystemMenu);
  setPosition(ui::FormPosition::OwnerFormCenter);
  setCaption(ZemString(style_.caption));
  SetText(lSubDevice, style_.subDeviceDesign);
  SetText(lColorIndex, style_.colourDesign);
  sbFaster->setCaption(ZemString(ZemStr::AtFaster));
  sbSlower->setCaption(ZemString(ZemStr::AtSlower));
  sbCancel->setCaption(ZemString(ZemStr::AtCancel));
}

void TLedAutoTestForm::Timer1Timer(ui::Component*) {
  if (ticking_ || !CurrentFixture) return;  // no step inside another
  // Cancel taken earlier in this pass of the loop (the window goes at its end): the tick starts nothing.
  if (Ending()) return;
  if (phase_ != Phase::Idle) {
    // The step under way holds this one back: it begins as soon as that segment is dark.
    tickWaiting_ = true;
    return;
  }
  BeginStep();
}

void TLedAutoTestForm::BeginStep() {
  if (ticking_ || !CurrentFixture || phase_ != Phase::Idle) return;
  tickWaiting_ = false;
  if (Ending()) return;
  ++stepNumber_;
  phase_ = Phase::Exchanges;
  RunPart(Part::Select);
}

void TLedAutoTestForm::RunPart(Part part) {
  ui::Ref<TLedAutoTestForm> self(this);
  const uint64_t step = stepNumber_;
  const bool done = Step([this, part] {
    TZemFixture& fixture = *CurrentFixture;
    const TLedTestColour& colour = style_.colours[static_cast<size_t>(colour_)];
    switch (part) {
      case Part::Select:
        // A segment that does not answer is shown and lit all the same.
        (void)fixture.SetSubDevice(segment_, true);
        break;
      case Part::Read:
        (void)fixture.ReadPersonality();
        if (lSubDevice)
          lSubDevice->setCaption(ZemFormat(style_.subDeviceFormat,
                                           style_.showsDmxAddress ? fixture.GetDmxAddress() : segment_ + 1));
        if (lColorIndex)
          lColorIndex->setCaption(ZemFormat(style_.colourFormat, ZemString(colour.name).c_str()));
        break;
      case Part::Light: {
        const auto& v = colour.values;
        (void)fixture.SendLedData(v[0], v[1], v[2], v[3], v[4]);
        phase_ = Phase::Lit;
        // Lit the interval less 50 ms from now, when the light has gone out, whatever the link took before.
        const uint32_t interval = Timer1 ? Timer1->interval() : kStartIntervalMs;
        DarkTimer->setInterval(std::max(interval, kDarkMs + 1) - kDarkMs);
        DarkTimer->setEnabled(true);
        break;
      }
    }
  });
  if (!self) return;
  if (stepNumber_ != step) {
    // The step was given up while its exchange was under way (the part raised, or the window went while a
    // link error box was up): nothing more of it, and no segment left lit.
    if (phase_ == Phase::Lit) (void)Step([this] { DarkenSegment(); });
    return;
  }
  if (!done) {
    if (phase_ == Phase::Exchanges) phase_ = Phase::Idle;  // the segment is taken again on the next tick
    return;
  }
  // The window looks at its buttons between two exchanges.
  if (part == Part::Select) Later([this] { RunPart(Part::Read); });
  if (part == Part::Read) Later([this] { RunPart(Part::Light); });
}

void TLedAutoTestForm::Later(const std::function<void()>& fn) {
  ui::Ref<TLedAutoTestForm> self(this);
  const uint64_t step = stepNumber_;
  ui::app().post([self, step, fn] {
    if (!self || self->stepNumber_ != step) return;
    if (self->Ending()) {
      // Cancel came in between: the step goes no further, and no tick waits for it.
      ++self->stepNumber_;
      self->tickWaiting_ = false;
      if (self->phase_ == Phase::Exchanges) self->phase_ = Phase::Idle;
      return;
    }
    fn();
  });
}

void TLedAutoTestForm::DarkTimerTimer(ui::Component*) {
  if (ticking_) return;  // not inside an exchange: tried again one lit time later
  if (DarkTimer) DarkTimer->setEnabled(false);
  if (phase_ != Phase::Lit) return;
  ui::Ref<TLedAutoTestForm> self(this);
  if (!Step([this] { DarkenSegment(); }) || !self) return;
  if (tickWaiting_) {
    // The tick that came while the segment was lit: its step begins right after the dark, once the window
    // has looked at its buttons.
    tickWaiting_ = false;
    Later([this] { BeginStep(); });
  }
}

bool TLedAutoTestForm::Ending() const {
  return !visible() || modalResult() != ui::ModalResult::None;
}

bool TLedAutoTestForm::Step(const std::function<void()>& part) {
  if (ticking_ || !CurrentFixture) return false;
  ticking_ = true;
  ui::Ref<TLedAutoTestForm> self(this);
  try {
    part();
  } catch (const std::exception& e) {
    if (!self) return false;
    ticking_ = false;
    phase_ = Phase::Idle;
    tickWaiting_ = false;
    ++stepNumber_;
    Timer1->setEnabled(false);
    DarkTimer->setEnabled(false);
    ui::showErrorBox(e.what());
    if (self) setModalResult(ui::ModalResult::Cancel);
    return false;
  }
  if (!self) return false;
  ticking_ = false;
  return true;
}

void TLedAutoTestForm::DarkenSegment() {
  phase_ = Phase::Idle;
  DarkTimer->setEnabled(false);
  TZemFixture& fixture = *CurrentFixture;
  (void)fixture.SendLedData(0, 0, 0, 0, 0);
  if (++segment_ > fixture.GetSegmentCount()) {
    segment_ = 0;
    if (++colour_ >= static_cast<int32_t>(style_.colours.size())) colour_ = 0;
  }
}

void TLedAutoTestForm::doHide() {
  // Cancel or the close box: a step between two exchanges goes no further, and a segment still lit goes
  // dark with the window.
  ++stepNumber_;
  tickWaiting_ = false;
  if (phase_ == Phase::Exchanges) phase_ = Phase::Idle;
  if (phase_ == Phase::Lit) (void)Step([this] { DarkenSegment(); });
  ui::Form::doHide();
}

void TLedAutoTestForm::sbSpeedClick(ui::Component* sender) {
  if (!Timer1) return;
  uint32_t interval = Timer1->interval();
  if (sender == sbFaster.get() && interval > kFasterAboveMs && interval > kSpeedStepMs)
    interval -= kSpeedStepMs;
  if (sender == sbSlower.get() && interval < kSlowerBelowMs) interval += kSpeedStepMs;
  Timer1->setInterval(interval);
  sbFaster->setEnabled(interval > kFasterAboveMs);
  sbSlower->setEnabled(interval < kSlowerBelowMs);
}

void TLedAutoTestForm::sbCancelClick(ui::Component*) {
  // A segment still lit goes dark as the window goes.
  setModalResult(ui::ModalResult::Cancel);
}
