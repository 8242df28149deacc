#include "mendaro/CMendaroApp.h"

#include <exception>

#include "mendaro/CMendaroDlg.h"
#include "mendaro/MendaroTexts.h"
#include "platform/ui/application.h"
#include "platform/ui/controls.h"
#include "platform/ui/form.h"

namespace mendaro {

CNoticeBox::CNoticeBox(const std::string& message) : ui::Form(nullptr) {
  setName("CNoticeBox");
  setCaption(text::kAppTitle);
  setBorderStyle(ui::BorderStyle::Dialog);
  setBorderIcons(0);
  setPosition(ui::FormPosition::ScreenCenter);
  setBounds(0, 0, 300, 80);
  // The message's line breaks, whichever way round they come, as the label's rows.
  auto* label = ui::make<ui::Label>(this, this, "lMessage", 20, 18, 260, 0);
  label->setWordWrap(true);
  label->setCaption(ui::lineBreaksAsLineFeeds(message));
}

CMendaroApp::CMendaroApp(sys::ServiceControl& service, Reporter report)
    : m_service(service), m_report(std::move(report)) {
  m_service.whileWaiting = [this] { WhileWaiting(); };
}

CMendaroApp::~CMendaroApp() {
  m_service.whileWaiting = nullptr;
}

void CMendaroApp::WhileWaiting() {
  // The notice stays painted while the service is waited for.
  if (!m_bWindowsGone) ui::app().processMessages();
  // An ending (a Ctrl-C, the display gone) is not left unanswered for as long as the start command takes.
  const bool ending = ui::app().terminated() || m_bWindowsGone;
  if (m_restore != Restore::UnderWay || m_bToldStartWait || !ending || !m_report) return;
  const std::string wait = m_service.startWait();
  if (wait.empty()) return;
  m_bToldStartWait = true;
  m_report("the service is being started again: " + wait);
}

void CMendaroApp::WithNotice(const char* message, const std::function<void()>& work) {
  ui::Owned<CNoticeBox> notice(ui::createForm<CNoticeBox>(message));
  notice->show();
  ui::app().processMessages();
  work();
  notice->hide();
}

bool CMendaroApp::InitInstance() {
  m_bServiceRunning = m_service.running();
  if (m_bServiceRunning) {
    WithNotice(text::kTakingOver, [this] {
      sys::Result<void> stopped = m_service.stop();
      if (stopped || !m_report) return;
      // The program ends by that Ctrl-C: no dialog, no boxes to tell of.
      if (m_service.stopInterrupted() != 0) {
        m_report(stopped.error() + "; the service is started again");
      } else if (m_service.running()) {
        // Whatever went wrong, what counts for the dialog is whether the service still holds its boxes.
        m_report("the service did not stop: " + stopped.error() +
                 "; the boxes it holds will answer \"Busy\"");
      } else {
        m_report("the service stopped, but " + stopped.error());
      }
    });
  }
  // Told to end while the service was stopped, or about to be (the stop command's Ctrl-C is on its way to
  // the program): straight to the ending, which starts it again.
  if (ui::app().terminated() || m_service.stopInterrupted() != 0) return true;
  ui::Owned<CMendaroDlg> dialog(ui::createForm<CMendaroDlg>(nullptr));
  // The dialog's log holds the same note.
  if (dialog->Device()) m_sNoBackendNote = dialog->Device()->NoBackendNote();
  if (!m_sNoBackendNote.empty() && m_report) m_report(m_sNoBackendNote);
  dialog->showModal();
  return true;
}

int CMendaroApp::ExitInstance() {
  if (m_bServiceRunning && m_restore == Restore::NotYet)
    WithNotice(text::kRestoring, [this] { RestoreService(); });
  return m_bStartFailed ? kExitServiceNotStarted : 0;
}

void CMendaroApp::RestoreWithoutWindows() {
  m_bWindowsGone = true;
  // Under way, the start is waited for: from within its wait, start() runs no second command.
  if (!m_bServiceRunning || m_restore == Restore::Done) return;
  RestoreService();
}

void CMendaroApp::RestoreService() {
  m_restore = Restore::UnderWay;
  sys::Result<void> started = m_service.start();
  // Waited for from within this wait (the display went away), its outcome has been taken already.
  if (m_restore == Restore::Done) return;
  m_restore = Restore::Done;
  m_bStartFailed = !started;
  if (!started && m_report) m_report("the service did not start again: " + started.error());
}

int CMendaroApp::Run() {
  try {
    InitInstance();
  } catch (...) {
    try {
      (void)ExitInstance();
    } catch (...) {
      // The first exception is the one to tell.
    }
    throw;
  }
  return ExitInstance();
}

int CMendaroApp::RunReportingFailures() {
  try {
    return Run();
  } catch (const std::exception& e) {
    if (m_report) m_report(e.what());
  }
  return m_bStartFailed ? kExitServiceNotStarted : kExitFailed;
}

}  // namespace mendaro
