#pragma once
// Qt's own warnings in the program's log (platform/EventLog.h), so that they, like the program's
// own lines, never hold the thread that reports them while the log's reader does not read.

namespace components {

// Qt's messages from now on go to the log; a fatal one, after which Qt ends the program at once,
// is written to standard error straight away.
void SendQtMessagesToTheLog();

} // namespace components
