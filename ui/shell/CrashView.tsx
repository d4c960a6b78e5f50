import { useEffect, useState } from "react";
import { formatUserMessage } from "../i18n";
import { pageChannel } from "../services/coreChannel";
import { crashReportText } from "../services/crashReportText";
import { readPendingCrash } from "../services/crashRecord";
import { closeCrashWindow, CRASH_WINDOW_CLOSING_EVENT, quitFromCrashWindow, sendCrashReport } from "../services/crashPage";
import { crashHttpClient } from "../services/crashHttp";
import type { MessageRecord } from "../services/result";
import "./crashView.css";

/**
 * The crash window: what happened, in the report text that would be sent, with Send crash and
 * Close program. Both end the program; a failed send shows its error and keeps the report.
 */
export function CrashView() {
  const [report] = useState(() => {
    const crash = readPendingCrash();
    return crash === null ? null : crashReportText(crash);
  });
  const [sending, setSending] = useState(false);
  const [error, setError] = useState<MessageRecord | null>(null);

  useEffect(() => {
    let unlisten: (() => void) | undefined;
    let gone = false;
    void pageChannel
      .listen(CRASH_WINDOW_CLOSING_EVENT, () => void closeCrashWindow(pageChannel))
      .then((stop) => (gone ? stop() : (unlisten = stop)))
      .catch(() => undefined);
    return () => {
      gone = true;
      unlisten?.();
    };
  }, []);

  const send = async () => {
    setSending(true);
    setError(null);
    const sent = await sendCrashReport(pageChannel, { post: crashHttpClient(pageChannel) });
    if (sent.ok) {
      await quitFromCrashWindow(pageChannel);
      return;
    }
    setError(sent.error);
    setSending(false);
  };

  return (
    <div className="crashReportShell">
      <div className="crashReportCard">
        <h1 className="crashReportTitle">{formatUserMessage("crash.quillframe_encountered_a_problem")}</h1>
        <p className="crashReportCopy">{formatUserMessage("crash.sends_only_technical_crash_details_os_app_versio")}</p>
        <pre className="crashReportStack">{report ?? formatUserMessage("crash.no_crash_details_are_available")}</pre>
        {error !== null && <p className="crashReportError">{formatUserMessage(error)}</p>}
        <div className="crashReportActions">
          <button type="button" className="crashReportSend" disabled={sending || report === null} onClick={() => void send()}>
            {sending ? formatUserMessage("crash.sending") : formatUserMessage("crash.sendCrash")}
          </button>
          <button type="button" className="crashReportClose" disabled={sending} onClick={() => void closeCrashWindow(pageChannel)}>
            {formatUserMessage("crash.close_program")}
          </button>
        </div>
      </div>
    </div>
  );
}
