// The configurator's application: it takes the USB-DMX boxes over from the sibling DMX service for as
// long as its dialog is open, and hands them back afterwards.
#pragma once

#include <functional>
#include <string>

#include "platform/sys/service_control.h"
#include "platform/ui/form.h"

namespace mendaro {

// The sibling service: the name of its process, and its name for the system's service manager.
inline constexpr const char* kServiceProcess = "Velmont";
inline constexpr const char* kServiceName = "velmont";
// The program's exit code when the service was stopped and could not be started again: the start command
// could not be run, ended with an error or did not end within its limit.
inline constexpr int kExitServiceNotStarted = 4;
// The program's exit code when an exception ended it (the service was started again first).
inline constexpr int kExitFailed = 1;

// A small window without a close box that says what the program waits for.
class CNoticeBox : public ui::Form {
 public:
  explicit CNoticeBox(const std::string& message);
};

// Where the hand-over tells what went wrong (the program prints it on stderr); it goes on regardless.
using Reporter = std::function<void(const std::string&)>;

class CMendaroApp {
 public:
  CMendaroApp(sys::ServiceControl& service, Reporter report);
  ~CMendaroApp();
  CMendaroApp(const CMendaroApp&) = delete;
  CMendaroApp& operator=(const CMendaroApp&) = delete;

  // Stops the service when its process runs (a notice is shown while it waits), then shows the dialog
  // modally until it is closed. A stop that failed is reported, and whether the service's process still
  // runs (its boxes then answer "Busy"); the dialog opens regardless. A stop command interrupted at the
  // terminal (its Ctrl-C ends the program too) is reported as such, and the dialog is skipped. A USB layer
  // without a backend is reported (as the dialog's log says it): no box can be listed then.
  bool InitInstance();
  // Starts the service again when it was running at start (a notice is shown while it waits). Told to end
  // meanwhile (a signal), or with the display gone, the program reports once that it waits for the start
  // command, and at most how long.
  // The exit code: 0, or kExitServiceNotStarted when the service could not be started again.
  int ExitInstance();
  // The program's run: InitInstance, then ExitInstance however the dialog ended, an exception out of it
  // too (passed on once the service has been started again). The application told to end
  // (ui::Application::terminate, on a signal) ends the dialog, or skips it, and ends the same way.
  // ExitInstance's exit code.
  int Run();
  // Run, with an exception out of it reported instead of passed on; its exit code is then
  // kExitServiceNotStarted when the service could not be started again, else kExitFailed.
  int RunReportingFailures();
  // The display went away and the program ends at once: nothing of the stop command is left running, and
  // the service is started again with nothing shown, unless the ending has started it already; from within
  // the wait for the start command, that command is waited for (within its limit), so that
  // ServiceStartFailed() is true to its outcome.
  void RestoreWithoutWindows();

  bool ServiceWasRunning() const { return m_bServiceRunning; }
  // The start command was run and failed: the service the program stopped stays stopped.
  bool ServiceStartFailed() const { return m_bStartFailed; }
  // Why the dialog could list no box, when the USB layer had no backend; else empty.
  const std::string& NoBackendNote() const { return m_sNoBackendNote; }

 private:
  // Shows a notice with the text while work runs.
  void WithNotice(const char* text, const std::function<void()>& work);
  // Runs the start command (once) and reports a failure.
  void RestoreService();
  // On every pass of the service's waits: the windows stay painted while there are any; told to end, or
  // with the display gone, while the start command runs, the program says once what it waits for.
  void WhileWaiting();

  enum class Restore { NotYet, UnderWay, Done };
  sys::ServiceControl& m_service;
  Reporter m_report;
  bool m_bServiceRunning = false;
  Restore m_restore = Restore::NotYet;  // the start command is run once
  bool m_bStartFailed = false;
  bool m_bWindowsGone = false;  // the display went away: nothing can be painted
  bool m_bToldStartWait = false;
  std::string m_sNoBackendNote;
};

}  // namespace mendaro
