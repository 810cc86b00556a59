#include "components/qt/QtLog.h"

#include "platform/EventLog.h"
#include "platform/StandardStreams.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace components {

namespace {

void LogQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QByteArray line = qFormatLogMessage(type, context, text).toUtf8();
    if (type != QtFatalMsg) {
        LogEvent(line.constData(), false);
        return;
    }
    // Qt ends the program at once after a fatal message: the lines queued before it go first.
    platform::FlushLog();
    std::fprintf(stderr, "%s\n", line.constData());
}

} // namespace

void SendQtMessagesToTheLog()
{
    qInstallMessageHandler(LogQtMessage);
}

} // namespace components
