#include "platform/sys/service_control.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/sys/clock.h"
#include "platform/sys/fake_service_testing.h"
#include "platform/sys/process.h"

namespace sys {
namespace {

TEST(ServiceControlTest, SystemServiceManagerCommands) {
  ServiceSettings s = systemServiceSettings("Velmont", "velmont");
  EXPECT_EQ(s.processName, "Velmont");
  EXPECT_EQ(s.stopCommand, "systemctl stop velmont");
  EXPECT_EQ(s.startCommand, "systemctl start velmont");
  EXPECT_EQ(s.limitMs, 30000u);
  EXPECT_EQ(s.pollMs * s.maxPolls, 30000u);
}

class FakeServiceTest : public ::testing::Test {
 protected:
  testing::FakeService service;
  ScopedVirtualClock clock{5000};
};

TEST_F(FakeServiceTest, NotRunningUntilLaunched) {
  ProcessServiceControl control(service.settings());
  EXPECT_FALSE(control.running());
  ASSERT_TRUE(service.launch());
  EXPECT_TRUE(control.running());
}

TEST_F(FakeServiceTest, StopWaitsForTheProcessToEnd) {
  ASSERT_TRUE(service.launch());
  ProcessServiceControl control(service.settings());
  Result<void> r = control.stop();
  EXPECT_TRUE(r.ok()) << r.error();
  EXPECT_FALSE(control.running());
  EXPECT_LT(elapsedMs(5000, tickCount()), 30000u);
}

TEST_F(FakeServiceTest, AServiceThatNeverStopsIsGivenUpAfterTheLimit) {
  ASSERT_TRUE(service.launch());
  ServiceSettings s = service.settings();
  s.stopCommand = service.note();
  ProcessServiceControl control(s);
  // The command ends at once, given the real time for it; the process's end never comes: no real time to
  // wait for it after that.
  int passes = 0;
  control.whileWaiting = [&] {
    if (passes++ == 0 && service.waitForNotedPids(1) &&
        testing::FakeService::waitUntilEnded(service.notedPids()))
      clock->setRealSlice(0);
  };
  Result<void> r = control.stop();
  EXPECT_EQ(r.error(), "the process \"" + service.name() + "\" still runs after 30 s");
  EXPECT_EQ(passes, 300) << "every pass keeps the program's windows going";
  EXPECT_GE(elapsedMs(5000, tickCount()), 30000u);
  EXPECT_LE(elapsedMs(5000, tickCount()), 30000u + s.pollMs);
  EXPECT_TRUE(control.running());
}

// A stop command that fails at once (no service manager to ask) ends the wait: the service it did not
// stop is not waited for until the limit.
TEST_F(FakeServiceTest, AStopCommandThatFailsEndsTheWaitWithItsCode) {
  ASSERT_TRUE(service.launch());
  ServiceSettings s = service.settings();
  s.stopCommand = "exit 1";
  ProcessServiceControl control(s);
  Result<void> r = control.stop();
  EXPECT_EQ(r.error(), "\"exit 1\" ended with exit code 1");
  EXPECT_LT(elapsedMs(5000, tickCount()), s.limitMs);
  EXPECT_TRUE(control.running());
}

// A command that fails after the service's process has gone is still a failed command.
TEST_F(FakeServiceTest, AStopCommandThatFailsAfterTheProcessEndedIsReported) {
  ASSERT_TRUE(service.launch());
  ServiceSettings s = service.settings();
  s.stopCommand = service.stopAndWaitCommand() + "; exit 3";
  ProcessServiceControl control(s);
  Result<void> r = control.stop();
  EXPECT_EQ(r.error(), "\"" + s.stopCommand + "\" ended with exit code 3");
  EXPECT_FALSE(control.running());
}

// A stop command that runs on, or leaves what it started running, is ended with all of its process group
// once the wait is over: finishing later, it would stop the service started again meanwhile.
struct LingeringStop {
  const char* name;
  bool stopsTheService;  // before it lingers
  bool trapsTerm;        // it and what it starts ignore TERM: only KILL ends them
  bool ends;             // it ends by itself, what it started runs on
};
void PrintTo(const LingeringStop& row, std::ostream* os) {
  *os << row.name;
}

class LingeringStopTest : public FakeServiceTest, public ::testing::WithParamInterface<LingeringStop> {};

TEST_P(LingeringStopTest, NothingOfItRunsOnAfterTheWait) {
  const LingeringStop& row = GetParam();
  ASSERT_TRUE(service.launch());
  ServiceSettings s = service.settings();
  // It notes its own id (its group's) and the job's it starts.
  s.stopCommand = std::string(row.trapsTerm ? "trap '' TERM; " : "") +
                  (row.stopsTheService ? service.stopAndWaitCommand() + "; " : "") + service.note() +
                  "; sleep 1000 & " + service.note("$!") + (row.ends ? "" : "; exec sleep 1000");
  ProcessServiceControl control(s);
  // Once both are noted the command is where it stays: no real time to wait for its end, nor for TERM to
  // end it (KILL after the grace ends it then, with the same outcome).
  bool lingers = false;
  control.whileWaiting = [&] {
    if (!row.ends && !std::exchange(lingers, true)) {
      ASSERT_TRUE(service.waitForNotedPids(2));
      clock->setRealSlice(0);
    }
  };
  Result<void> r = control.stop();
  const std::vector<pid_t> noted = service.notedPids();
  ASSERT_EQ(noted.size(), 2u);
  for (pid_t pid : noted) EXPECT_FALSE(testing::FakeService::runs(pid)) << pid << " runs on";
  EXPECT_EQ(processGroupMembers(noted[0]), std::vector<pid_t>{}) << "its group is empty";
  const std::string ended = "\"" + s.stopCommand + "\" did not end within 30 s and was ended";
  if (row.ends) {
    EXPECT_TRUE(r.ok()) << r.error();
  } else if (row.stopsTheService) {
    EXPECT_EQ(r.error(), ended);
  } else {
    EXPECT_EQ(r.error(), "the process \"" + service.name() + "\" still runs after 30 s; " + ended);
  }
  EXPECT_EQ(control.running(), !row.stopsTheService);
  if (row.trapsTerm) {
    EXPECT_GE(elapsedMs(5000, tickCount()), s.limitMs - s.pollMs + Command::kEndGraceMs)
        << "KILL after the grace";
  }
  EXPECT_LE(elapsedMs(5000, tickCount()), s.limitMs + s.pollMs + Command::kEndGraceMs + 1);
}

INSTANTIATE_TEST_SUITE_P(
    Stops, LingeringStopTest,
    ::testing::Values(LingeringStop{"Hangs", false, false, false},
                      LingeringStop{"HangsIgnoringTerm", false, true, false},
                      LingeringStop{"StopsTheServiceThenHangs", true, false, false},
                      LingeringStop{"StopsTheServiceThenHangsIgnoringTerm", true, true, false},
                      LingeringStop{"StopsTheServiceAndLeavesItsJobRunning", true, false, true}),
    [](const ::testing::TestParamInfo<LingeringStop>& info) { return std::string(info.param.name); });

TEST_F(FakeServiceTest, StartWaitsForTheStartCommand) {
  ProcessServiceControl control(service.settings());
  Result<void> r = control.start();
  EXPECT_TRUE(r.ok()) << r.error();
  EXPECT_TRUE(service.waitUntilRunning(true));
  // Stopped and started again, as the configurator does around its window.
  EXPECT_TRUE(control.stop().ok());
  EXPECT_TRUE(control.start().ok());
  EXPECT_TRUE(service.waitUntilRunning(true));
}

// The start wait has a limit like the stop's: a start command that hangs does not hang the program.
TEST_F(FakeServiceTest, AStartCommandThatNeverEndsIsGivenUpAfterTheLimit) {
  ServiceSettings s = service.settings();
  s.startCommand = service.hangingCommand();
  ProcessServiceControl control(s);
  clock->setRealSlice(0);  // its end never comes: no real time to wait for it
  Result<void> r = control.start();
  EXPECT_EQ(r.error(), "\"" + s.startCommand + "\" did not end within 30 s");
  EXPECT_GE(elapsedMs(5000, tickCount()), 30000u);
  EXPECT_LE(elapsedMs(5000, tickCount()), 30000u + 2 * s.pollMs);
  // It runs on; once it has its name the service's clean-up ends it (else it would outlive the test).
  EXPECT_TRUE(service.waitUntilRunning(true));
}

// An instance whose shell has not reached its name when the test ends (a loaded machine) does not
// outlive the test.
TEST(FakeServiceCleanUpTest, AnInstanceNotYetUnderItsNameEndsWithTheService) {
  std::optional<ProcessWatch> watch;  // taken while the instance is ours: its id is not reused meanwhile
  {
    testing::FakeService service;
    Result<Command> started = Command::start(service.startCommand("sleep 2; "));
    ASSERT_TRUE(started.ok()) << started.error();
    ASSERT_TRUE(started.value().waitForEnd(5000));
    ASSERT_TRUE(service.startedPid().has_value());
    watch.emplace(*service.startedPid());
  }
  const bool ended = watch->waitForEnd(5000);
  EXPECT_TRUE(ended);
  if (!ended) ::kill(watch->pid(), SIGKILL);
}

// The program's display gone while the stop command still runs: the start from within the wait ends all
// of the stop command before its own command runs, so that nothing of it can stop the service afterwards.
TEST_F(FakeServiceTest, AStartFromWithinTheStopsWaitEndsTheStopCommandFirst) {
  ASSERT_TRUE(service.launch());
  testing::TempFolder folder("service_control_test_");
  const std::string alive = (folder.path() / "alive").string();
  ServiceSettings s = service.settings();
  s.stopCommand = service.note() + "; sleep 1000 & " + service.note("$!") + "; exec sleep 1000";
  s.startCommand = service.listNotedRunning(alive) + "; " + s.startCommand;
  ProcessServiceControl control(s);
  std::optional<Result<void>> started;
  control.whileWaiting = [&] {
    if (started) return;
    ASSERT_TRUE(service.waitForNotedPids(2));
    started = control.start();
  };
  (void)control.stop();
  ASSERT_TRUE(started.has_value());
  EXPECT_TRUE(started->ok()) << started->error();
  const std::optional<std::string> left = testing::fileText(alive);
  ASSERT_TRUE(left.has_value()) << "the start command ran";
  EXPECT_EQ(*left, "") << "processes of the stop command ran when the start command ran";
  EXPECT_EQ(processGroupMembers(service.notedPids().at(0)), std::vector<pid_t>{});
  EXPECT_TRUE(service.waitUntilRunning(true));
}

// A start from within the start's own wait runs no second command: it waits for the one under way and
// gives its outcome; the wait it interrupted then ends with the same.
TEST_F(FakeServiceTest, AStartFromWithinTheStartsWaitWaitsForTheCommandUnderWay) {
  testing::TempFolder folder("service_control_test_");
  const std::string runs = (folder.path() / "runs").string();
  const std::string go = (folder.path() / "go").string();
  ServiceSettings s = service.settings();
  s.startCommand = "echo >> " + runs + "; " + testing::waitForFileWords(go) + "; exit 5";
  ProcessServiceControl control(s);
  std::optional<Result<void>> inner;
  std::string waitText;
  control.whileWaiting = [&] {
    if (inner) return;
    waitText = control.startWait();
    std::ofstream{go};
    inner = control.start();
  };
  const Result<void> outer = control.start();
  ASSERT_TRUE(inner.has_value());
  EXPECT_EQ(inner->error(), "\"" + s.startCommand + "\" ended with exit code 5");
  EXPECT_EQ(outer.error(), inner->error());
  EXPECT_EQ(testing::fileText(runs).value_or(""), "\n") << "one start command";
  EXPECT_EQ(waitText, "waiting for \"" + s.startCommand + "\" to end, at most 30 s more");
  EXPECT_EQ(control.startWait(), "") << "no start under way";
}

TEST_F(FakeServiceTest, AFailingStartCommandIsReported) {
  ServiceSettings s = service.settings();
  s.startCommand = "exit 5";
  EXPECT_EQ(ProcessServiceControl(s).start().error(), "\"exit 5\" ended with exit code 5");
}

}  // namespace
}  // namespace sys
