#include "mendaro/CMendaroApp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "mendaro/CMendaroDlg.h"
#include "mendaro/mendaro_test_support.h"
#include "platform/sys/fake_service_testing.h"
#include "platform/sys/process.h"
#include "platform/sys/sys_testing.h"
#include "platform/ui/controls.h"

namespace mendaro {
namespace {

using ::testing::ElementsAre;

// Records every window that is shown: its name, and the text of a notice.
class ShownWindows : public ui::Backend {
 public:
  void controlChanged(ui::Control& control, ui::Change what) override {
    ui::Form* f = control.asForm();
    if (!f || what != ui::Change::Visible || !f->visible()) return;
    std::string entry = f->name();
    if (auto* label = dynamic_cast<ui::Label*>(f->findComponent("lMessage")))
      entry += ": " + label->caption();
    shown.push_back(entry);
  }
  std::vector<std::string> shown;
};

// The service hand-over with a look of the test's own on every pass of the stop's waits (and of the
// start's), after the program's (which keeps its windows going).
class WatchedControl : public sys::ProcessServiceControl {
 public:
  using ProcessServiceControl::ProcessServiceControl;
  std::function<void()> eachPass;
  std::function<void()> eachStartPass;
  sys::Result<void> stop() override {
    return watched(eachPass, [this] { return ProcessServiceControl::stop(); });
  }
  sys::Result<void> start() override {
    return watched(eachStartPass, [this] { return ProcessServiceControl::start(); });
  }

 private:
  sys::Result<void> watched(const std::function<void()>& look,
                            const std::function<sys::Result<void>()>& wait) {
    std::function<void()> program = whileWaiting;
    whileWaiting = [&] {
      if (program) program();
      if (look) look();
    };
    sys::Result<void> result = wait();
    whileWaiting = program;
    return result;
  }
};

// What the program says while it waits for the start command, told to end meanwhile.
constexpr const char* kStartWaitReport = "the service is being started again: waiting for ";

class AppTest : public testing::MendaroTest {
 protected:
  void SetUp() override {
    MendaroTest::SetUp();
    ui::setBackend(&windows);
    // The user closes the dialog as soon as it is there; whether the service ran meanwhile is noted.
    ui::setModalResponder([this](ui::Form& f) {
      if (auto* d = dynamic_cast<CMendaroDlg*>(&f)) {
        if (onDialog) onDialog(*d);
        serviceRanWhileOpen = !sys::findProcesses(service.name()).empty();
        openedAt = sys::tickCount();
        closeDialog(*d);
      }
    });
  }
  void TearDown() override {
    ui::setBackend(nullptr);
    MendaroTest::TearDown();
  }
  // Runs the program's start and end around the dialog; the end's exit code.
  int run(sys::ServiceControl& control) {
    CMendaroApp app(control, [this](const std::string& what) { reports.push_back(what); });
    startedAt = sys::tickCount();
    EXPECT_TRUE(app.InitInstance());
    const int code = app.ExitInstance();
    wasRunning = app.ServiceWasRunning();
    EXPECT_EQ(app.ServiceStartFailed(), code == kExitServiceNotStarted);
    return code;
  }

  ShownWindows windows;
  std::function<void(CMendaroDlg&)> onDialog;  // when the dialog is up, before the user closes it
  std::function<void(CMendaroDlg&)> closeDialog = [](CMendaroDlg& d) { ui::input::click(*d.bClose); };
  sys::testing::FakeService service;
  std::vector<std::string> reports;
  bool serviceRanWhileOpen = false;
  bool wasRunning = false;
  uint32_t startedAt = 0;
  uint32_t openedAt = 0;
};

TEST_F(AppTest, NoServiceRunningMeansNoStopOrStartCommand) {
  sys::testing::TempFolder folder("mendaro_app_test_");
  const std::string marker = (folder.path() / "ran").string();
  sys::ServiceSettings s = service.settings();
  s.stopCommand = "touch " + marker;
  s.startCommand = "touch " + marker;
  sys::ProcessServiceControl control(s);
  EXPECT_EQ(run(control), 0);
  EXPECT_FALSE(wasRunning);
  EXPECT_THAT(windows.shown, ElementsAre("CMendaroDlg"));
  EXPECT_FALSE(std::filesystem::exists(marker));
  EXPECT_TRUE(reports.empty());
}

TEST_F(AppTest, TheServiceIsStoppedBeforeTheDialogOpensAndStartedAfterItCloses) {
  ASSERT_TRUE(service.launch());
  sys::ProcessServiceControl control(service.settings());
  EXPECT_EQ(run(control), 0);
  EXPECT_TRUE(wasRunning);
  EXPECT_FALSE(serviceRanWhileOpen);
  EXPECT_TRUE(service.waitUntilRunning(true));
  EXPECT_THAT(windows.shown,
              ElementsAre("CNoticeBox: Taking over communication from console.\nPlease wait.", "CMendaroDlg",
                          "CNoticeBox: Restoring communication with console.\nPlease wait."));
  EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
}

TEST_F(AppTest, AServiceThatNeverStopsIsGivenUpAfterTheLimit) {
  ASSERT_TRUE(service.launch());
  sys::ServiceSettings s = service.settings();
  s.stopCommand = service.note();
  WatchedControl control(s);
  // The command ends at once (given real time for it); the process never ends: the stop's waits need no
  // real time then; the start command's do.
  bool once = false;
  control.eachPass = [&] {
    if (!std::exchange(once, true) && service.waitForNotedPids(1) &&
        sys::testing::FakeService::waitUntilEnded(service.notedPids()))
      time->clock().setRealSlice(0);
  };
  onDialog = [this](CMendaroDlg&) { time->clock().setRealSlice(sys::VirtualClock::kWholeWait); };
  EXPECT_EQ(run(control), 0);
  EXPECT_TRUE(serviceRanWhileOpen);
  EXPECT_GE(sys::elapsedMs(startedAt, openedAt), 30000u);
  EXPECT_THAT(reports, ElementsAre("the service did not stop: the process \"" + service.name() +
                                   "\" still runs after 30 s; the boxes it holds will answer \"Busy\""));
}

// A stop command that fails at once (no service manager to ask) is told with its code and what it means
// for the boxes; the dialog opens without waiting for the service, which is started at the end all the same.
TEST_F(AppTest, AFailingStopCommandIsToldAtOnceAndTheServiceIsStartedAtTheEnd) {
  ASSERT_TRUE(service.launch());
  sys::testing::TempFolder folder("mendaro_app_test_");
  const std::string marker = (folder.path() / "started").string();
  sys::ServiceSettings s = service.settings();
  s.stopCommand = "exit 1";
  s.startCommand = "touch " + marker;
  sys::ProcessServiceControl control(s);
  EXPECT_EQ(run(control), 0);
  EXPECT_TRUE(serviceRanWhileOpen);
  EXPECT_LT(sys::elapsedMs(startedAt, openedAt), s.limitMs);
  EXPECT_THAT(reports,
              ElementsAre("the service did not stop: \"exit 1\" ended with exit code 1; the boxes it "
                          "holds will answer \"Busy\""));
  EXPECT_TRUE(std::filesystem::exists(marker)) << "the start command ran at the end";
  EXPECT_THAT(windows.shown,
              ElementsAre("CNoticeBox: Taking over communication from console.\nPlease wait.", "CMendaroDlg",
                          "CNoticeBox: Restoring communication with console.\nPlease wait."));
}

// One that stops the service and fails afterwards is told too, but the boxes are free: its process is gone.
TEST_F(AppTest, AStopCommandThatFailsAfterStoppingTheServiceIsToldWithoutBusyBoxes) {
  ASSERT_TRUE(service.launch());
  sys::ServiceSettings s = service.settings();
  s.stopCommand = service.stopAndWaitCommand() + "; exit 3";
  sys::ProcessServiceControl control(s);
  EXPECT_EQ(run(control), 0);
  EXPECT_FALSE(serviceRanWhileOpen);
  EXPECT_THAT(reports,
              ElementsAre("the service stopped, but \"" + s.stopCommand + "\" ended with exit code 3"));
  EXPECT_TRUE(service.waitUntilRunning(true)) << "started again at the end";
}

// A stop command that stopped the service and runs on is ended with all it started when the wait gives up,
// and that is told: finishing later it would stop the service started again at the end.
TEST_F(AppTest, AStopCommandThatRunsOnIsEndedAndTold) {
  ASSERT_TRUE(service.launch());
  sys::ServiceSettings s = service.settings();
  s.stopCommand = service.stopAndWaitCommand() + "; " + service.note() + "; exec sleep 1000";
  WatchedControl control(s);
  // Once it lingers its end never comes: no real time to wait for it (KILL after the grace ends it), until
  // the dialog is up; the start command gets the real time it needs.
  bool lingers = false;
  control.eachPass = [&] {
    if (!std::exchange(lingers, true)) {
      ASSERT_TRUE(service.waitForNotedPids(1));
      time->clock().setRealSlice(0);
    }
  };
  onDialog = [this](CMendaroDlg&) { time->clock().setRealSlice(sys::VirtualClock::kWholeWait); };
  EXPECT_EQ(run(control), 0);
  EXPECT_FALSE(serviceRanWhileOpen);
  ASSERT_EQ(service.notedPids().size(), 1u);
  EXPECT_FALSE(sys::testing::FakeService::runs(service.notedPids()[0]));
  EXPECT_THAT(reports, ElementsAre("the service stopped, but \"" + s.stopCommand +
                                   "\" did not end within 30 s and was ended"));
  EXPECT_TRUE(service.waitUntilRunning(true)) << "started again at the end";
}

// A start command that fails or never ends leaves the service stopped: the program's exit code says so,
// after the report.
class FailingStartTest : public AppTest, public ::testing::WithParamInterface<bool> {};

TEST_P(FailingStartTest, EndsWithItsOwnExitCode) {
  const bool hangs = GetParam();
  ASSERT_TRUE(service.launch());
  sys::ServiceSettings s = service.settings();
  // One that hangs runs under the service's name, so that the service's clean-up ends it.
  s.startCommand = hangs ? service.hangingCommand() : "exit 5";
  sys::ProcessServiceControl control(s);
  // Its end never comes: no real time to wait for it.
  if (hangs) onDialog = [this](CMendaroDlg&) { time->clock().setRealSlice(0); };
  EXPECT_EQ(run(control), kExitServiceNotStarted);
  EXPECT_THAT(reports, ElementsAre("the service did not start again: \"" + s.startCommand + "\" " +
                                   (hangs ? "did not end within 30 s" : "ended with exit code 5")));
  // It runs on; once it has its name the service's clean-up ends it (else it would outlive the test).
  if (hangs) {
    EXPECT_TRUE(service.waitUntilRunning(true));
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, FailingStartTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "NeverEnds" : "EndsWithAnError");
                         });

enum class Ending { Close, CloseBox, Told, ToldWhileTakingOver, Raised };

class AppEndingTest : public AppTest, public ::testing::WithParamInterface<Ending> {};

// However the program ends (Close, the close box, told to end as a signal tells it, while the dialog is
// open or while the service is being stopped, an exception out of the dialog), the service runs again.
TEST_P(AppEndingTest, TheServiceIsStartedAgainHoweverTheProgramEnds) {
  ASSERT_TRUE(service.launch());
  auto toldToEnd = [] { ui::app().post([] { ui::app().terminate(); }); };
  switch (GetParam()) {
    case Ending::Close:
      break;
    case Ending::CloseBox:
      closeDialog = [](CMendaroDlg& d) { ui::input::clickCloseBox(d); };
      break;
    case Ending::Told:
      closeDialog = [&](CMendaroDlg&) { toldToEnd(); };
      break;
    case Ending::ToldWhileTakingOver:
      toldToEnd();
      break;
    case Ending::Raised:
      closeDialog = [](CMendaroDlg&) -> void { throw std::runtime_error("the dialog failed"); };
      break;
  }
  sys::ProcessServiceControl control(service.settings());
  CMendaroApp app(control, [this](const std::string& what) { reports.push_back(what); });
  if (GetParam() == Ending::Raised) {
    EXPECT_THROW(app.Run(), std::runtime_error);
  } else {
    EXPECT_EQ(app.Run(), 0);
  }
  EXPECT_FALSE(serviceRanWhileOpen);
  EXPECT_TRUE(service.waitUntilRunning(true));
  const bool dialogShown = GetParam() != Ending::ToldWhileTakingOver;
  EXPECT_EQ(std::count(windows.shown.begin(), windows.shown.end(), "CMendaroDlg"), dialogShown ? 1 : 0);
  ASSERT_FALSE(windows.shown.empty());
  EXPECT_EQ(windows.shown.back(), "CNoticeBox: Restoring communication with console.\nPlease wait.");
  // Told to end, the program may say that it waits for the start command, when that takes a pass.
  const bool told = GetParam() == Ending::Told || GetParam() == Ending::ToldWhileTakingOver;
  std::erase_if(reports, [told](const std::string& r) { return told && r.rfind(kStartWaitReport, 0) == 0; });
  EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
}
void PrintTo(Ending ending, std::ostream* os) {
  static const char* const kNames[] = {"Close", "CloseBox", "Told", "ToldWhileTakingOver", "Raised"};
  *os << kNames[static_cast<int>(ending)];
}
INSTANTIATE_TEST_SUITE_P(Endings, AppEndingTest,
                         ::testing::Values(Ending::Close, Ending::CloseBox, Ending::Told,
                                           Ending::ToldWhileTakingOver, Ending::Raised),
                         ::testing::PrintToStringParamName());

// An error out of the dialog ends the program with its own exit code once the service runs again, or with
// the start's when that failed; both are told.
class RaisedEndingTest : public AppTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RaisedEndingTest, GivesTheExitCodeThatIsTrue) {
  const bool startFails = GetParam();
  ASSERT_TRUE(service.launch());
  sys::ServiceSettings s = service.settings();
  if (startFails) s.startCommand = "exit 5";
  closeDialog = [](CMendaroDlg&) -> void { throw std::runtime_error("the dialog failed"); };
  sys::ProcessServiceControl control(s);
  CMendaroApp app(control, [this](const std::string& what) { reports.push_back(what); });
  if (startFails) {
    EXPECT_EQ(app.RunReportingFailures(), kExitServiceNotStarted);
    EXPECT_THAT(reports, ElementsAre("the service did not start again: \"exit 5\" ended with exit code 5",
                                     "the dialog failed"));
  } else {
    EXPECT_EQ(app.RunReportingFailures(), kExitFailed);
    EXPECT_THAT(reports, ElementsAre("the dialog failed"));
    EXPECT_TRUE(service.waitUntilRunning(true));
  }
}

INSTANTIATE_TEST_SUITE_P(Starts, RaisedEndingTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "StartFails" : "StartSucceeds");
                         });

// An error while the stop command runs: nothing of the command is left, when the service is started again,
// to stop it afterwards.
TEST_F(AppTest, AnErrorWhileTheStopCommandRunsEndsItBeforeTheStart) {
  ASSERT_TRUE(service.launch());
  sys::testing::TempFolder folder("mendaro_app_test_");
  const std::string go = (folder.path() / "go").string();
  const std::string alive = (folder.path() / "alive").string();
  sys::ServiceSettings s = service.settings();
  s.stopCommand = service.note() + "; " + sys::testing::waitForFileWords(go) + "; " + s.stopCommand;
  s.startCommand = service.listNotedRunning(alive) + "; " + s.startCommand;
  WatchedControl control(s);
  control.eachPass = [&] {
    ASSERT_TRUE(service.waitForNotedPids(1));
    throw std::runtime_error("the notice failed");
  };
  CMendaroApp app(control, [this](const std::string& what) { reports.push_back(what); });
  EXPECT_THROW(app.Run(), std::runtime_error);
  std::ofstream{go};
  const std::optional<std::string> left = sys::testing::fileText(alive);
  ASSERT_TRUE(left.has_value()) << "the start command ran";
  EXPECT_EQ(*left, "") << "the stop command ran when the start command ran";
  EXPECT_EQ(sys::processGroupMembers(service.notedPids().at(0)), std::vector<pid_t>{});
  EXPECT_TRUE(service.waitUntilRunning(true));
}

// Told to end (a Ctrl-C), the program does not keep silent while the start command takes its time: it says
// once what it waits for, and at most how long.
TEST_F(AppTest, ToldToEndWhileTheStartCommandRunsItSaysWhatItWaitsFor) {
  ASSERT_TRUE(service.launch());
  sys::testing::TempFolder folder("mendaro_app_test_");
  const std::string go = (folder.path() / "go").string();
  sys::ServiceSettings s = service.settings();
  s.startCommand = sys::testing::waitForFileWords(go) + "; " + s.startCommand;
  closeDialog = [](CMendaroDlg&) { ui::app().post([] { ui::app().terminate(); }); };
  sys::ProcessServiceControl control(s);
  // The start command ends once the program has said so.
  CMendaroApp app(control, [&](const std::string& what) {
    reports.push_back(what);
    std::ofstream{go};
  });
  EXPECT_EQ(app.Run(), 0);
  ASSERT_EQ(reports.size(), 1u) << ::testing::PrintToString(reports);
  const std::string expected = kStartWaitReport + ("\"" + s.startCommand + "\" to end, at most ");
  EXPECT_EQ(reports[0].substr(0, expected.size()), expected);
  EXPECT_EQ(reports[0].substr(reports[0].size() - 7), " s more") << reports[0];
  EXPECT_TRUE(service.waitUntilRunning(true));
}

// The display gone while the start command runs (the window was closed): its end is waited for, so that
// the program's exit code tells whether the service runs; it runs once, and its failure is told once.
TEST_F(AppTest, WithTheDisplayGoneDuringTheStartItsOutcomeIsWaitedFor) {
  ASSERT_TRUE(service.launch());
  sys::testing::TempFolder folder("mendaro_app_test_");
  const std::string runs = (folder.path() / "runs").string();
  const std::string go = (folder.path() / "go").string();
  sys::ServiceSettings s = service.settings();
  s.startCommand = "echo >> " + runs + "; " + sys::testing::waitForFileWords(go) + "; exit 5";
  WatchedControl control(s);
  CMendaroApp app(control, [this](const std::string& what) { reports.push_back(what); });
  std::optional<bool> failedWhenGone;
  control.eachStartPass = [&] {
    if (failedWhenGone) return;
    std::ofstream{go};
    app.RestoreWithoutWindows();
    failedWhenGone = app.ServiceStartFailed();
  };
  EXPECT_EQ(app.Run(), kExitServiceNotStarted);
  ASSERT_TRUE(failedWhenGone.has_value());
  EXPECT_TRUE(*failedWhenGone) << "the start's failure was known when the display-gone ending returned";
  EXPECT_THAT(reports, ElementsAre("the service did not start again: \"" + s.startCommand +
                                   "\" ended with exit code 5"));
  EXPECT_EQ(sys::testing::fileText(runs).value_or(""), "\n");
}

// The display gone (the program ends at once): the service is started with nothing shown, and once only.
TEST_F(AppTest, WithTheDisplayGoneTheServiceIsStartedAgainWithoutANoticeAndOnce) {
  ASSERT_TRUE(service.launch());
  sys::testing::TempFolder folder("mendaro_app_test_");
  const std::string count = (folder.path() / "starts").string();
  sys::ServiceSettings s = service.settings();
  s.startCommand = "echo >> " + count + "; " + s.startCommand;
  sys::ProcessServiceControl control(s);
  CMendaroApp app(control, [this](const std::string& what) { reports.push_back(what); });
  bool runningAfter = false;
  size_t shownBefore = 0;
  onDialog = [&](CMendaroDlg&) {
    shownBefore = windows.shown.size();
    app.RestoreWithoutWindows();
    runningAfter = service.waitUntilRunning(true);
    app.RestoreWithoutWindows();
  };
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(runningAfter);
  EXPECT_EQ(windows.shown.size(), shownBefore) << "nothing is shown once the display is gone";
  EXPECT_EQ(sys::testing::fileText(count).value_or(""), "\n") << "the start command runs once";
  EXPECT_TRUE(reports.empty()) << ::testing::PrintToString(reports);
}

// Nothing to start again when the service did not run.
TEST_F(AppTest, WithTheDisplayGoneAndNoServiceNothingIsStarted) {
  sys::testing::TempFolder folder("mendaro_app_test_");
  const std::string marker = (folder.path() / "ran").string();
  sys::ServiceSettings s = service.settings();
  s.startCommand = "touch " + marker;
  sys::ProcessServiceControl control(s);
  CMendaroApp app(control, nullptr);
  onDialog = [&](CMendaroDlg&) { app.RestoreWithoutWindows(); };
  EXPECT_EQ(app.Run(), 0);
  EXPECT_FALSE(std::filesystem::exists(marker));
}

// Without a backend no box can ever be listed: the dialog's log and the report say why, once each.
TEST_F(AppTest, WithoutAUsbBackendTheLogAndTheReportSayWhy) {
  ASSERT_EQ(wdu::SelectBackendLibrary("/nonexistent/libnothing.so"), wdu::kNoBackend);
  std::vector<std::string> log;
  onDialog = [&log](CMendaroDlg& d) { log = d.mLog->lines().lines(); };
  sys::ProcessServiceControl control(service.settings());
  CMendaroApp app(control, [this](const std::string& what) { reports.push_back(what); });
  EXPECT_TRUE(app.InitInstance());
  const std::string note = app.NoBackendNote();
  EXPECT_EQ(note.rfind("No USB devices can be listed: ", 0), 0u) << note;
  EXPECT_THAT(reports, ElementsAre(note));
  EXPECT_THAT(log, ElementsAre(note, ""));
}

}  // namespace
}  // namespace mendaro
