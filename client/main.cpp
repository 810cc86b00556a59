// The service tool: one window that connects to one instrument.
#include "client/TfK5T04.h"
#include "components/qt/QtMessageService.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    components::QtMessageService boxes;
    components::SetMessageService(&boxes);
    client::TfK5T04 form;
    QApplication::setApplicationName(form.windowTitle());
    form.show();
    return QApplication::exec();
}
