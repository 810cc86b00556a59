#include "components/qt/QtTranslation.h"

#include <QCoreApplication>
#include <QTranslator>

namespace components {

QTranslator* InstallQtTranslation(QCoreApplication& application, const QString& folder)
{
    auto* translator = new QTranslator(&application);
    if (!translator->load(QStringLiteral("qtbase_ru"), folder) || !QCoreApplication::installTranslator(translator)) {
        delete translator;
        return nullptr;
    }
    return translator;
}

} // namespace components
