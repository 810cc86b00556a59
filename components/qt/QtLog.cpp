#include "components/qt/QtLog.h"

#include "platform/EventLog.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdio>

namespace components {

namespace {

void LogQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    const QByteArray line = qFormatLogMessage(type, context, text).toUtf8();
    if (type == QtFatalMsg)
        std::fprintf(stderr, "%s\n", line.constData());
    else
        LogEvent(line.constData(), false);
}

} // namespace

void SendQtMessagesToTheLog()
{
    qInstallMessageHandler(LogQtMessage);
}

} // namespace components
